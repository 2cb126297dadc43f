// tests/differential/pcre2_peer.cpp: the PCRE2 wrapper and both global searches.
// Exports what pcre2_peer.hpp declares; the PCRE2 handle ownership stays here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "tests/differential/pcre2_peer.hpp"

#include <pcre2.h>

#include <sstream>

namespace differential {

namespace {

// PCRE2 gives up on a single match after this many internal steps. Far above what
// the generated patterns need on short subjects, so only exponential cases reach
// it, and they are then left out of the comparison.
constexpr uint32_t PeerMatchLimit = 5'000'000;

// The RegexError ids that Collect turns into an empty result; an error with another id is thrown
// on and fails the test.
constexpr int LimitErrors[] = {1014, 1016};

}  // namespace

// Sole owner of the three PCRE2 objects. The PCRE2 free functions accept null, so a pattern that
// failed to compile, with Data and Context still null, is destroyed the same way.
struct Pcre2Pattern::Handles {
    pcre2_code* Code = nullptr;
    pcre2_match_data* Data = nullptr;
    pcre2_match_context* Context = nullptr;
    ~Handles() {
        pcre2_match_context_free(Context);
        pcre2_match_data_free(Data);
        pcre2_code_free(Code);
    }
};

Pcre2Pattern::Pcre2Pattern(std::string_view pattern, bool caseless)
    : Pcre(std::make_unique<Handles>()) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    Pcre->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               caseless ? PCRE2_CASELESS : 0, &code, &offset, nullptr);
    // This path leaves Data and Context null, so MatchesEmpty and FindAll may be called only when
    // Error() is empty. The offset counts bytes into the pattern.
    if (Pcre->Code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        CompileError = reinterpret_cast<const char*>(message);
        CompileError += " at " + std::to_string(offset);
        return;
    }
    // Sized from the compiled pattern: one pair for the whole match and one for each group, so a
    // match always has room for all its spans.
    Pcre->Data = pcre2_match_data_create_from_pattern(Pcre->Code, nullptr);
    Pcre->Context = pcre2_match_context_create(nullptr);
    // Past the limit pcre2_match returns a negative code other than PCRE2_ERROR_NOMATCH, which
    // FindAll reports as having given up.
    pcre2_set_match_limit(Pcre->Context, PeerMatchLimit);
}

// Defined here because unique_ptr needs the complete Handles type to delete it, and the header
// only declares it.
Pcre2Pattern::~Pcre2Pattern() = default;

// Any negative result counts as false, an error as well as a plain mismatch.
bool Pcre2Pattern::MatchesEmpty() const {
    const char empty[1] = {0};
    return pcre2_match(Pcre->Code, reinterpret_cast<PCRE2_SPTR>(empty), 0, 0, 0, Pcre->Data,
                       Pcre->Context) >= 0;
}

SearchResult Pcre2Pattern::FindAll(std::string_view subject) const {
    std::vector<MatchRecord> matches;
    PCRE2_SIZE offset = 0;
    while (offset <= subject.size()) {
        // The whole subject is passed with an offset, not a shortened view, so look-behinds, \b
        // and ^ still see the text before the search start. Each call overwrites the spans in
        // Data, hence the copy into a record below.
        const int rc = pcre2_match(Pcre->Code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), offset, 0, Pcre->Data, Pcre->Context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return std::nullopt;  // a limit: not comparable
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(Pcre->Data);
        const uint32_t pairs = pcre2_get_ovector_count(Pcre->Data);
        MatchRecord record;
        // Zero would read as a real offset. Slots the pattern does not have stay -1, as do groups
        // that took no part in the match.
        record.Start.fill(-1);
        record.End.fill(-1);
        for (uint32_t n = 0; n < pairs && n < regexpr::NSUBEXP; ++n) {
            if (vector[2 * n] == PCRE2_UNSET) continue;
            record.Start[n] = static_cast<int>(vector[2 * n]);
            record.End[n] = static_cast<int>(vector[2 * n + 1]);
        }
        matches.push_back(record);
        // Matches are never empty here, so the next search starts at the end.
        if (vector[1] == vector[0]) break;
        // For ab on "abab" the offset goes 0, 2, 4; the search at 4 finds nothing and ends the
        // loop.
        offset = vector[1];
    }
    return matches;
}

namespace {

// Runs `walk`, which appends the matches; nothing when a limit stopped it.
template <typename Walk>
SearchResult Collect(Walk&& walk) {
    std::vector<MatchRecord> matches;
    try {
        walk(matches);
    } catch (const regexpr::RegexError& error) {
        // A limit discards the matches collected so far, since a partial list cannot be compared.
        for (int code : LimitErrors) {
            if (error.ErrorId == code) return std::nullopt;
        }
        throw;
    }
    return matches;
}

}  // namespace

SearchResult FindAll(regexpr::Regex& regex, std::string_view subject) {
    // Set before Exec so that the limit covers the whole sequence.
    regex.SetMatchStepLimit(OurStepLimit);
    return Collect([&](std::vector<MatchRecord>& matches) {
        for (bool found = regex.Exec(subject); found; found = regex.ExecNext()) {
            MatchRecord record;
            for (int n = 0; n < regexpr::NSUBEXP; ++n) {
                const int position = regex.MatchPosition(n);
                // MatchPosition counts from 1: position 3 with length 2 becomes [2, 4).
                record.Start[n] = position < 0 ? -1 : position - 1;
                record.End[n] = position < 0 ? -1 : position - 1 + regex.MatchLength(n);
            }
            matches.push_back(record);
        }
    });
}

SearchResult FindAll(const regexpr::Pattern& pattern, std::string_view subject) {
    return Collect([&](std::vector<MatchRecord>& matches) {
        for (const regexpr::Match& match : pattern.FindAll(subject)) {
            MatchRecord record;
            for (int n = 0; n < regexpr::NSUBEXP; ++n) {
                // Spans here already count from 0 and carry their end, so they are copied
                // unchanged.
                const std::optional<regexpr::Span> span = match.GroupSpan(n);
                record.Start[n] = span ? static_cast<int>(span->Start) : -1;
                record.End[n] = span ? static_cast<int>(span->End) : -1;
            }
            matches.push_back(record);
        }
    });
}

std::string Describe(const SearchResult& result) {
    if (!result) return "(gave up)";
    std::ostringstream out;
    if (result->empty()) out << "no match";
    for (const MatchRecord& match : *result) {
        // Comparing addresses finds the first match, which gets no blank before its bracket.
        out << (&match == &result->front() ? "[" : " [");
        for (int n = 0; n < regexpr::NSUBEXP; ++n) {
            if (match.Start[n] < 0) continue;
            out << (n == 0 ? "" : " ") << n << ":" << match.Start[n] << "-" << match.End[n];
        }
        out << "]";
    }
    return out.str();
}

}  // namespace differential
