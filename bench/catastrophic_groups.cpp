// bench/catastrophic_groups.cpp: implements catastrophic_groups.hpp.
// Private: the subjects, the group readers of each engine, and the table of cases.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "catastrophic_groups.hpp"

#include <pcre2.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "child_search.hpp"
#include "regexpr/pattern.hpp"

#if REGEXPR_BENCH_RE2
#include <re2/re2.h>
#endif

namespace bench {
namespace {

constexpr size_t MiB = 1024 * 1024;

// The body of a JSON string value: words, escaped quotes and backslashes, an escaped
// line feed; every escape is one of the two-byte alternatives of the expression.
constexpr std::string_view JsonChunk = R"(log line \"quoted\" at C:\\data\\file.txt\n )";

// The string value alone, quotes included, of about bytes bytes: the whole subject is
// then the one match, and group 1 its body.
std::string JsonValue(size_t bytes) {
    std::string s = "\"";
    while (s.size() + JsonChunk.size() + 1 <= bytes) s += JsonChunk;
    return s += '"';
}

// "abcd" repeated to about bytes bytes, then "x": one match of (ab|cd)*x over it all.
std::string GroupLoop(size_t bytes) {
    std::string s;
    s.reserve(bytes + 1);
    while (s.size() + 4 <= bytes) s += "abcd";
    return s += 'x';
}

struct GroupCase {
    const char* Name;
    const char* Expression;  // PCRE2's syntax, which RE2 reads alike
    std::string (*Make)(size_t bytes);
    size_t Bytes;
    bool Huge;  // run only with --huge
};

constexpr GroupCase GroupCases[] = {
    {"json-string-4MiB", R"re("(([^"\\]|\\.)*)")re", JsonValue, 4 * MiB, false},
    {"group-loop-4MiB", "(ab|cd)*x", GroupLoop, 4 * MiB, false},
    {"json-string-256MiB", R"re("(([^"\\]|\\.)*)")re", JsonValue, 256 * MiB, true},
    {"group-loop-200MiB", "(ab|cd)*x", GroupLoop, 200 * MiB, true},
};

std::string SpanText(bool set, size_t start, size_t end) {
    if (!set) return "unset";
    return "[" + std::to_string(start) + "," + std::to_string(end) + ")";
}

// "match" and the groups, 0 first, separated by spaces.
std::string Described(const std::vector<std::string>& groups) {
    std::string out = "match";
    for (const std::string& g : groups) out += " " + g;
    return out;
}

std::string RunPattern(const GroupCase& c, const std::string& subject) {
    try {
        const regexpr::Pattern pattern(c.Expression);
        const auto match = pattern.Search(subject);
        if (!match) return "no match";
        std::vector<std::string> groups;
        for (int g = 0; g <= match->GroupCount(); ++g) {
            const auto span = match->GroupSpan(g);
            groups.push_back(
                SpanText(span.has_value(), span ? span->Start : 0, span ? span->End : 0));
        }
        return Described(groups);
    } catch (const regexpr::RegexError& error) {
        return std::string("error: ") + error.what();
    }
}

// PCRE2's interpreter with its default limits, as a user meets it.
std::string RunPcre2(const GroupCase& c, const std::string& subject) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.Expression),
                                   PCRE2_ZERO_TERMINATED, PCRE2_UTF, &code, &offset, nullptr);
    if (re == nullptr) return "error: does not compile";
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(re, nullptr);
    const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                               0, data, nullptr);
    std::string outcome;
    if (rc >= 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        std::vector<std::string> groups;
        for (uint32_t g = 0; g < pcre2_get_ovector_count(data); ++g) {
            groups.push_back(
                SpanText(ovector[2 * g] != PCRE2_UNSET, ovector[2 * g], ovector[2 * g + 1]));
        }
        uint32_t count = 0;
        pcre2_pattern_info(re, PCRE2_INFO_CAPTURECOUNT, &count);
        groups.resize(count + 1);
        outcome = Described(groups);
    } else if (rc == PCRE2_ERROR_NOMATCH) {
        outcome = "no match";
    } else {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        outcome = std::string("error: ") + reinterpret_cast<const char*>(message);
    }
    pcre2_match_data_free(data);
    pcre2_code_free(re);
    return outcome;
}

#if REGEXPR_BENCH_RE2
std::string RunRe2(const GroupCase& c, const std::string& subject) {
    RE2::Options options;
    options.set_log_errors(false);
    const RE2 re(c.Expression, options);
    if (!re.ok()) return "error: does not compile";
    std::vector<re2::StringPiece> pieces(static_cast<size_t>(re.NumberOfCapturingGroups()) + 1);
    if (!re.Match(subject, 0, subject.size(), RE2::UNANCHORED, pieces.data(),
                  static_cast<int>(pieces.size()))) {
        return "no match";
    }
    std::vector<std::string> groups;
    for (const re2::StringPiece& p : pieces) {
        const size_t start = p.data() ? static_cast<size_t>(p.data() - subject.data()) : 0;
        groups.push_back(SpanText(p.data() != nullptr, start, start + p.size()));
    }
    return Described(groups);
}
#endif

void PrintLine(const GroupCase& c, std::string_view engine, size_t bytes, const Outcome& o) {
    // The outcome's first word says how the search ended, the rest are the groups.
    const size_t space = o.Text.find(' ');
    const bool matched = o.Text.starts_with("match");
    const std::string outcome = matched ? "match" : o.Text;
    const std::string groups =
        matched && space != std::string::npos ? o.Text.substr(space + 1) : std::string();
    std::printf(
        "{\"table\": \"groups\", \"case\": %s, \"dialect\": \"extended\", \"expression\": %s, "
        "\"engine\": %s, \"bytes\": %zu, \"seconds\": %.6f, \"outcome\": %s, \"groups\": %s}\n",
        Quoted(c.Name).c_str(), Quoted(c.Expression).c_str(), Quoted(engine).c_str(), bytes,
        o.Seconds, Quoted(outcome).c_str(), Quoted(groups).c_str());
    std::fflush(stdout);
}

}  // namespace

void RunGroupCases(std::string_view filter, double timeout, bool huge) {
    for (const GroupCase& c : GroupCases) {
        if (c.Huge && !huge) continue;
        if (!filter.empty() && std::string_view(c.Name).find(filter) == std::string_view::npos) {
            continue;
        }
        const std::string subject = c.Make(c.Bytes);
        const std::pair<const char*, Search> engines[] = {
            {"regexpr", [&](const std::string& s) { return RunPattern(c, s); }},
            {"pcre2", [&](const std::string& s) { return RunPcre2(c, s); }},
#if REGEXPR_BENCH_RE2
            {"re2", [&](const std::string& s) { return RunRe2(c, s); }},
#endif
        };
        for (const auto& [engine, search] : engines) {
            PrintLine(c, engine, subject.size(), Measure(search, subject, timeout));
        }
    }
}

}  // namespace bench
