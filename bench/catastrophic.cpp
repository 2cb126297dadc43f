// bench/catastrophic.cpp: regexpr_catastrophic, the classic runaway expressions on
// subjects of 1 KB to 1 MB, for this engine, the PCRE2 interpreter, std::regex and RE2
// (when it is built in), in the classic dialect (through Regex) and in the extended one
// (through Pattern). Then the large subjects (catastrophic_groups.hpp). Every
// search runs in a child process with a deadline, so that an engine that overflows its
// stack or runs for ages is reported as such ("crash (signal 11)", "timeout") instead of
// ending the run; an engine is not run on larger subjects once it has failed that way.
// Writes one JSON object per line:
//   {"case": ..., "dialect": "classic" | "extended", "expression": ..., "engine": ...,
//    "bytes": N, "seconds": S,
//    "outcome": "match" | "no match" | "error: ..." | "timeout" | "crash (signal N)"}
// and for the large subjects also "table": "groups" and "groups": "[s,e) [s,e) unset ...".
//
//   regexpr_catastrophic [--timeout=SECONDS] [--max-bytes=N] [--filter=TEXT]
//                        [--group-timeout=SECONDS] [--huge] > results.jsonl
// --huge adds the large subjects of hundreds of megabytes (full runs).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#if REGEXPR_BENCH_RE2
#include <re2/re2.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "catastrophic_groups.hpp"
#include "child_search.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"
#include "translate.hpp"

namespace {

using bench::Measure;
using bench::Outcome;
using bench::Quoted;
using bench::Search;

// Whether RE2 is built in (CMake defines REGEXPR_BENCH_RE2 when it finds RE2).
constexpr bool HaveRe2 = REGEXPR_BENCH_RE2;

struct Case {
    const char* Name;
    // Classic: compiled by Regex and translated for the peers. Extended: compiled by
    // Pattern and given as it is to the peers, whose syntax it is.
    regexpr::Dialect Syntax;
    const char* Expression;
    char Fill;         // the subject is this character repeated...
    const char* Tail;  // ...then this, which is what every path fails on
};

constexpr regexpr::Dialect Classic = regexpr::Dialect::Classic;
constexpr regexpr::Dialect Extended = regexpr::Dialect::Extended;

// The classic catastrophic expressions, then two of ours: a polynomial one (four
// adjacent stars over the same class) and a back-reference, which the failure memo
// cannot serve and the default step limit ends. Then the extended dialect's forms: lazy
// quantifiers, braces over groups, \b inside loops, non-capturing and named groups in
// nested loops, and lazy fields counted by braces. Last, look-around and atomic groups:
// an assertion or an atomic group as one of two ways through a loop step doubles the
// paths just as a plain alternative does, and the body of an assertion or of an atomic
// group backtracks freely until it first matches, so the memo has to serve both. A
// look-ahead that scans to the end fails from every start position, which only a memo
// that outlives one start keeps from growing with the square of the subject. A
// possessive run, or a possessive loop, matches its whole run again from every start
// and only what follows it fails: there is no failure inside it for the memo to keep,
// so these two show whether a search reuses what a body matched or matches it again.
constexpr Case Cases[] = {
    {"alternation-loop", Classic, "(a|aa)*b", 'a', "!b"},
    {"nested-plus", Classic, "(a+)+b", 'a', "!b"},
    {"double-plus-loop", Classic, "(x+x+)+y", 'x', "!y"},
    {"words-to-end", Classic, "(\\w+\\s?)*$", 'a', "!"},
    {"capitalised-tail", Classic, "^(([a-z])+.)+[A-Z]([a-z])+$", 'a', "!"},
    {"e-mail", Classic, "^([a-zA-Z0-9]+[._-]?)*[a-zA-Z0-9]+@([a-zA-Z0-9]+\\.)+[a-z]{2,}$", 'a',
     "!"},
    {"four-stars", Classic, "\\w*\\w*\\w*\\w*\\d", 'a', "!"},
    {"back-reference", Classic, "(a|aa)+\\1c", 'a', "bc"},
    {"lazy-alternation-loop", Extended, "(a|aa)*?b", 'a', "!b"},
    {"lazy-nested-plus", Extended, "(?:a+?)+?b", 'a', "!b"},
    {"braces-over-group", Extended, "(?:a|aa){1,1000}b", 'a', "!b"},
    {"lazy-braces-over-group", Extended, "(?:a|aa){2,}?b", 'a', "!b"},
    {"boundary-in-loop", Extended, "(?:\\b\\w+\\b\\s?)*$", 'a', "!"},
    {"non-capturing-nested", Extended, "(?:(?:x+x+)+)+y", 'x', "!y"},
    {"named-words-to-end", Extended, "(?<word>\\w+\\s?)*\\z", 'a', "!"},
    {"lazy-fields", Extended, "^(?:[^\\n]*?,){11}P", ',', "!"},
    {"look-ahead-in-loop", Extended, "(?:a|(?=a)a)*b", 'a', "!b"},
    {"negative-look-ahead-in-loop", Extended, "(?:(?!x)a|aa)*c", 'a', "!c"},
    {"look-behind-in-loop", Extended, "(?:(?<=a)a|a)*b", 'a', "!b"},
    {"negative-look-behind-in-loop", Extended, "(?:(?<!ab|c)a|a)*b", 'a', "!b"},
    {"look-ahead-body", Extended, "(?=(?:a|aa)*b)", 'a', "!b"},
    {"atomic-in-loop", Extended, "(?:(?>a|aa)|a)*b", 'a', "!b"},
    {"atomic-body", Extended, "(?>(?:a|aa)*b)", 'a', "!b"},
    {"possessive-in-loop", Extended, "(?:a{1,2}+|a)*b", 'a', "!b"},
    {"possessive-run", Extended, "a*+b", 'a', "!b"},
    {"possessive-group-loop", Extended, "(?:a|aa)*+b", 'a', "!b"},
    {"guarded-words-to-end", Extended, "(?:(?=\\w)\\w+\\s?)*\\z", 'a', "!"},
    {"look-ahead-scan", Extended, "(?=\\w*\\d)\\w+", 'a', "!"},
};

constexpr size_t Sizes[] = {1'000, 10'000, 100'000, 1'000'000};

// The default deadline per search: long enough to show growth, short enough that the
// whole table takes minutes.
constexpr double DefaultTimeoutSeconds = 10;

std::string Subject(const Case& c, size_t bytes) {
    const size_t tail = std::strlen(c.Tail);
    return std::string(bytes - tail, c.Fill) + c.Tail;
}

std::string RunOurs(const Case& c, const std::string& subject) {
    try {
        if (c.Syntax == Extended) {
            const regexpr::Pattern pattern(c.Expression);
            return pattern.Search(subject) ? "match" : "no match";
        }
        regexpr::Regex regex;
        regex.SetExpression(c.Expression);
        return regex.Exec(subject) ? "match" : "no match";
    } catch (const regexpr::RegexError& error) {
        return std::string("error: ") + error.what();
    }
}

// The classic expressions run with the dot taking line feeds, as Regex's does; the
// extended ones with PCRE2's defaults, which are the extended dialect's.
std::string RunPcre2(const std::string& pattern, uint32_t options, const std::string& subject) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &code, &offset, nullptr);
    if (re == nullptr) return "error: does not compile";
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(re, nullptr);
    const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                               0, data, nullptr);
    std::string outcome = rc >= 0 ? "match" : rc == PCRE2_ERROR_NOMATCH ? "no match" : "";
    if (outcome.empty()) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        outcome = std::string("error: ") + reinterpret_cast<const char*>(message);
    }
    pcre2_match_data_free(data);
    pcre2_code_free(re);
    return outcome;
}

#if REGEXPR_BENCH_RE2
// Classic expressions are translated and run in Latin-1 with the dot taking line feeds,
// as Regex's does; extended ones in RE2's defaults (UTF-8, the dot stopping at a line
// feed), which are the extended dialect's. RE2 refuses what it has no linear way to
// run (back-references, look-around, atomic groups): "error: does not compile".
std::string RunRe2(const std::string& pattern, bool classic, const std::string& subject) {
    RE2::Options options;
    options.set_log_errors(false);
    if (classic) {
        options.set_encoding(RE2::Options::EncodingLatin1);
        options.set_dot_nl(true);
    }
    const RE2 re(pattern, options);
    if (!re.ok()) return "error: does not compile";
    return RE2::PartialMatch(subject, re) ? "match" : "no match";
}
#endif

std::string RunStd(const std::string& pattern, const std::string& subject) {
    try {
        const std::regex re(pattern, std::regex::ECMAScript);
        return std::regex_search(subject, re) ? "match" : "no match";
    } catch (const std::regex_error& error) {
        return std::string("error: ") + error.what();
    }
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = DefaultTimeoutSeconds;
    size_t maxBytes = Sizes[std::size(Sizes) - 1];
    std::string filter;
    double groupTimeout = bench::DefaultGroupTimeoutSeconds;
    bool huge = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--timeout=")) {
            timeout = std::strtod(argv[i] + 10, nullptr);
        } else if (arg.starts_with("--max-bytes=")) {
            maxBytes = std::strtoull(argv[i] + 12, nullptr, 10);
        } else if (arg.starts_with("--filter=")) {
            filter = arg.substr(9);
        } else if (arg.starts_with("--group-timeout=")) {
            groupTimeout = std::strtod(argv[i] + 16, nullptr);
        } else if (arg == "--huge") {
            huge = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--timeout=S] [--max-bytes=N] [--filter=TEXT] "
                         "[--group-timeout=S] [--huge]\n",
                         argv[0]);
            return 2;
        }
    }
    for (const Case& c : Cases) {
        if (!filter.empty() && std::string_view(c.Name).find(filter) == std::string_view::npos) {
            continue;
        }
        const bool classic = c.Syntax == Classic;
        const std::string perl =
            classic ? bench::Translate(c.Expression, false, bench::Dialect::Perl).Text
                    : c.Expression;
        const std::string ecma =
            classic ? bench::Translate(c.Expression, false, bench::Dialect::Ecma).Text
                    : c.Expression;
        // RE2 has no back-references; the one case with them is not run there.
        std::string re2 = c.Expression;
        if (classic && HaveRe2) {
            try {
                re2 = bench::Translate(c.Expression, false, bench::Dialect::Re2).Text;
            } catch (const bench::Unsupported&) {
                re2.clear();
            }
        }
        const uint32_t pcreOptions = classic ? PCRE2_DOTALL : PCRE2_DOLLAR_ENDONLY;
        const std::pair<const char*, Search> engines[] = {
            {"regexpr", [&](const std::string& s) { return RunOurs(c, s); }},
            {"pcre2", [&](const std::string& s) { return RunPcre2(perl, pcreOptions, s); }},
            {"std::regex", [&](const std::string& s) { return RunStd(ecma, s); }},
#if REGEXPR_BENCH_RE2
            {"re2", [&](const std::string& s) { return RunRe2(re2, classic, s); }},
#endif
        };
        for (const auto& [engine, search] : engines) {
            if (std::string_view(engine) == "re2" && re2.empty()) continue;
            bool gaveUp = false;
            for (const size_t bytes : Sizes) {
                if (bytes > maxBytes) break;
                Outcome outcome{"skipped", 0};
                if (!gaveUp) outcome = Measure(search, Subject(c, bytes), timeout);
                gaveUp = gaveUp || outcome.Text == "timeout" || outcome.Text.starts_with("crash");
                std::printf(
                    "{\"case\": %s, \"dialect\": %s, \"expression\": %s, \"engine\": %s, "
                    "\"bytes\": %zu, \"seconds\": %.6f, \"outcome\": %s}\n",
                    Quoted(c.Name).c_str(), classic ? "\"classic\"" : "\"extended\"",
                    Quoted(c.Expression).c_str(), Quoted(engine).c_str(), bytes, outcome.Seconds,
                    Quoted(outcome.Text).c_str());
                std::fflush(stdout);
            }
        }
    }
    bench::RunGroupCases(filter, groupTimeout, huge);
    return 0;
}
