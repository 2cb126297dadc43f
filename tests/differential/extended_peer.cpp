// tests/differential/extended_peer.cpp: PCRE2 and our Pattern on the extended dialect,
// each walked over every match the same way; the PCRE2 handles are owned here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "tests/differential/extended_peer.hpp"

#include <pcre2.h>

#include <sstream>

#include "tests/differential/pcre2_peer.hpp"

namespace differential {

namespace {

// PCRE2 gives up on one search after this many internal steps: far above what the
// generated expressions need on short subjects, so only exponential cases reach it,
// and they are then left out of the comparison.
constexpr uint32_t PeerMatchLimit = 5'000'000;

// Our limit errors: the backtracking stack and the step budget.
constexpr int LimitErrors[] = {1014, 1016};

uint32_t CompileFlags(const DialectOptions& options) {
    // PCRE2 10.42's start-up optimisations misjudge the shortest match of a group that
    // refers to itself ((BBBB|\1?B) finds nothing in "B"), and its auto-possessification
    // makes y* possessive across a possessive optional group that can match nothing
    // (y*(?:_)?+\w?+y finds nothing in "yy"); without them it matches as its own rules
    // say, which is what ours is compared with.
    uint32_t flags = options.Pcre2Shortcuts ? 0 : PCRE2_NO_START_OPTIMIZE | PCRE2_NO_AUTO_POSSESS;
    if (options.Caseless) flags |= PCRE2_CASELESS;
    if (options.Multiline) flags |= PCRE2_MULTILINE;
    if (options.DotAll) flags |= PCRE2_DOTALL;
    if (options.FreeSpacing) flags |= PCRE2_EXTENDED;
    if (options.DollarEndOnly) flags |= PCRE2_DOLLAR_ENDONLY;
    if (options.Utf8) flags |= PCRE2_UTF;
    if (options.Utf8 && options.InvalidUtf) flags |= PCRE2_MATCH_INVALID_UTF;
    if (options.UnicodeClasses) flags |= PCRE2_UCP;
    return flags;
}

bool IsLimit(const regexpr::RegexError& error) {
    for (int code : LimitErrors) {
        if (error.ErrorId == code) return true;
    }
    return false;
}

}  // namespace

struct Pcre2Dialect::Handles {
    pcre2_code* Code = nullptr;
    pcre2_match_data* Data = nullptr;
    pcre2_match_context* Context = nullptr;
    ~Handles() {
        pcre2_match_context_free(Context);
        pcre2_match_data_free(Data);
        pcre2_code_free(Code);
    }
};

Pcre2Dialect::Pcre2Dialect(std::string_view expression, const DialectOptions& options)
    : Pcre(std::make_unique<Handles>()),
      TryEveryStart(!options.Pcre2Shortcuts),
      Utf8(options.Utf8) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    Pcre->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                               CompileFlags(options), &code, &offset, nullptr);
    if (Pcre->Code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        CompileError = reinterpret_cast<const char*>(message);
        CompileError += " at " + std::to_string(offset);
        return;
    }
    // PCRE2 10.42 takes an expression for anchored when a group repeated {0} has a
    // second alternative that starts with ^ or \A ((a|^){0}x finds nothing in "Bx").
    // Where it says anchored, the walk tries every start itself: for an expression
    // that is anchored, the starts after the first find nothing anyway.
    uint32_t overall = 0;
    pcre2_pattern_info(Pcre->Code, PCRE2_INFO_ALLOPTIONS, &overall);
    TryEveryStart = TryEveryStart && (overall & PCRE2_ANCHORED) != 0;
    Pcre->Data = pcre2_match_data_create_from_pattern(Pcre->Code, nullptr);
    Pcre->Context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(Pcre->Context, PeerMatchLimit);
}

Pcre2Dialect::~Pcre2Dialect() = default;

WalkResult Pcre2Dialect::WalkAll(std::string_view subject) const {
    std::vector<GroupSpans> matches;
    uint32_t groups = 0;
    pcre2_pattern_info(Pcre->Code, PCRE2_INFO_CAPTURECOUNT, &groups);
    const auto step = [&](PCRE2_SIZE at) { return Utf8 ? Utf8Step(subject, at) : 1; };
    PCRE2_SIZE offset = 0;
    while (offset <= subject.size()) {
        const int rc = pcre2_match(Pcre->Code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), offset, 0, Pcre->Data, Pcre->Context);
        if (rc == PCRE2_ERROR_NOMATCH && TryEveryStart) {
            offset += step(offset);
            continue;
        }
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return std::nullopt;  // a limit: not comparable
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(Pcre->Data);
        GroupSpans spans;
        for (uint32_t n = 0; n <= groups; ++n) {
            // Groups beyond the highest one set (rc - 1) are unset whatever the
            // vector holds from an earlier search.
            const bool set = static_cast<int>(n) < rc && vector[2 * n] != PCRE2_UNSET;
            spans.emplace_back(set ? static_cast<int>(vector[2 * n]) : -1,
                               set ? static_cast<int>(vector[2 * n + 1]) : -1);
        }
        matches.push_back(std::move(spans));
        offset = vector[1] + (vector[1] == vector[0] ? step(vector[1]) : 0);
    }
    return matches;
}

regexpr::PatternOptions ExtendedPatternOptions(const DialectOptions& options) {
    return regexpr::PatternOptions{.Syntax = regexpr::Dialect::Extended,
                                   .IgnoreCase = options.Caseless,
                                   .DotMatchesNewline = options.DotAll,
                                   .Multiline = options.Multiline,
                                   .FreeSpacing = options.FreeSpacing,
                                   .Utf8 = options.Utf8,
                                   .UnicodeClasses = options.UnicodeClasses,
                                   .MatchStepLimit = OurStepLimit};
}

std::string CompileOurs(std::string_view expression, const DialectOptions& options,
                        std::optional<regexpr::Pattern>& out) {
    try {
        out.emplace(expression, ExtendedPatternOptions(options));
    } catch (const regexpr::RegexError& error) {
        return error.what();
    }
    return {};
}

WalkResult WalkAll(const regexpr::Pattern& pattern, std::string_view subject) {
    std::vector<GroupSpans> matches;
    try {
        for (const regexpr::Match& match : pattern.FindAll(subject)) {
            GroupSpans spans;
            for (int n = 0; n <= pattern.GroupCount(); ++n) {
                const std::optional<regexpr::Span> span = match.GroupSpan(n);
                spans.emplace_back(span ? static_cast<int>(span->Start) : -1,
                                   span ? static_cast<int>(span->End) : -1);
            }
            matches.push_back(std::move(spans));
        }
    } catch (const regexpr::RegexError& error) {
        if (IsLimit(error)) return std::nullopt;
        throw;
    }
    return matches;
}

size_t Utf8Step(std::string_view text, size_t at) {
    if (at >= text.size()) return 1;
    const auto byte = [&](size_t n) {
        return at + n < text.size() ? static_cast<unsigned char>(text[at + n]) : 0;
    };
    const auto continuation = [&](size_t n) { return (byte(n) & 0xC0) == 0x80; };
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    if (first < 0xC2) return 1;  // a continuation byte, or the overlong C0 and C1
    if (first < 0xE0) return continuation(1) ? 2 : 1;
    if (first < 0xF0) {
        const bool overlong = first == 0xE0 && byte(1) < 0xA0;
        const bool surrogate = first == 0xED && byte(1) >= 0xA0;
        return continuation(1) && continuation(2) && !overlong && !surrogate ? 3 : 1;
    }
    const bool overlong = first == 0xF0 && byte(1) < 0x90;
    const bool tooHigh = first > 0xF4 || (first == 0xF4 && byte(1) >= 0x90);
    return continuation(1) && continuation(2) && continuation(3) && !overlong && !tooHigh ? 4 : 1;
}

std::string DescribeWalk(const WalkResult& result) {
    if (!result) return "(gave up)";
    std::ostringstream out;
    if (result->empty()) out << "no match";
    for (const GroupSpans& match : *result) {
        out << (&match == &result->front() ? "[" : " [");
        for (size_t n = 0; n < match.size(); ++n) {
            if (match[n].first < 0) continue;
            out << (n == 0 ? "" : " ") << n << ":" << match[n].first << "-" << match[n].second;
        }
        out << "]";
    }
    return out.str();
}

std::string Printable(std::string_view text) {
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += Digits[c >> 4];
            out += Digits[c & 15];
        }
    }
    return out;
}

}  // namespace differential
