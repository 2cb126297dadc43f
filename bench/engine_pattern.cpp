// bench/engine_pattern.cpp: this engine's modern API as a benchmark subject. Registers
// "pattern", the classic dialect on the expression as written, and "pattern-extended",
// the extended dialect on the expression as PCRE2 is given it, its groups made
// non-capturing; nothing is exported. One
// Pattern per expression and one SearchCache per searcher; every search walks the
// subject in place, as FindAll does.
#include <string>

#include "engine.hpp"
#include "groups.hpp"
#include "regexpr/pattern.hpp"

namespace bench {
namespace {

class PatternSearcher : public Searcher {
  public:
    PatternSearcher(const PeerPattern& pattern, regexpr::Dialect syntax)
        : Engine(TextFor(pattern, syntax), OptionsOf(pattern, syntax)) {}

    // Whether `text` refers back to a group: a backslash that no backslash escapes,
    // followed by a digit from 1 to 9.
    static bool RefersBack(std::string_view text) {
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '\\') continue;
            if (text[i + 1] >= '1' && text[i + 1] <= '9') return true;
            ++i;  // the escaped character
        }
        return false;
    }

    // The extended dialect gets the expression with its groups non-capturing: the
    // form someone who writes PCRE2 would give it when only the match counts. The
    // compile rows time it with the compilation, so it is a plain scan.
    static std::string TextFor(const PeerPattern& pattern, regexpr::Dialect syntax) {
        // An expression with back-references keeps its groups.
        if (syntax != regexpr::Dialect::Extended || RefersBack(pattern.Text)) return pattern.Text;
        std::string out;
        bool inBrackets = false;
        for (size_t i = 0; i < pattern.Text.size(); ++i) {
            const char c = pattern.Text[i];
            out += c;
            if (c == '\\' && i + 1 < pattern.Text.size()) {
                out += pattern.Text[++i];
            } else if (c == '[' && !inBrackets) {
                inBrackets = true;
                if (i + 1 < pattern.Text.size() && pattern.Text[i + 1] == '^')
                    out += pattern.Text[++i];
                if (i + 1 < pattern.Text.size() && pattern.Text[i + 1] == ']')
                    out += pattern.Text[++i];
            } else if (c == ']' && inBrackets) {
                inBrackets = false;
            } else if (c == '(' && !inBrackets &&
                       // (?...) is no capture, and (*UCP) or (*atomic: no group to change.
                       (i + 1 == pattern.Text.size() ||
                        (pattern.Text[i + 1] != '?' && pattern.Text[i + 1] != '*'))) {
                out += "?:";
            }
        }
        return out;
    }

    // The Perl translation is compiled with the dot taking line feed, as PCRE2 is.
    static regexpr::PatternOptions OptionsOf(const PeerPattern& pattern, regexpr::Dialect syntax) {
        regexpr::PatternOptions options{.Syntax = syntax, .IgnoreCase = pattern.Caseless};
        if (syntax == regexpr::Dialect::Extended) {
            options.DotMatchesNewline = pattern.DotAll;
            // Said in full either way: the translated rows are compared with PCRE2
            // without UTF, while the extended dialect's own default is UTF-8 mode.
            options.Utf8 = pattern.Utf8;
        }
        return options;
    }

    // NextSearchStart steps one byte after an empty match, as FindAll does (which in
    // UTF-8 mode steps a code point); no UTF-8 row matches the empty string.
    size_t CountMatches(std::string_view subject) override {
        size_t count = 0;
        for (auto match = Engine.Search(subject, 0, Cache); match;
             match = Engine.Search(subject, match->NextSearchStart(), Cache)) {
            ++count;
        }
        return count;
    }

    std::vector<Span> FindMatches(std::string_view subject) override {
        std::vector<Span> spans;
        for (auto match = Engine.Search(subject, 0, Cache); match;
             match = Engine.Search(subject, match->NextSearchStart(), Cache)) {
            spans.push_back({match->Start(), match->Length()});
        }
        return spans;
    }

  private:
    regexpr::Pattern Engine;
    regexpr::SearchCache Cache;
};

const bool Registered = RegisterEngine({
    .Name = "pattern",
    .Rank = 1,
    .Syntax = Dialect::Native,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<PatternSearcher>(p, regexpr::Dialect::Classic);
    },
    .CompileOnly =
        [](const PeerPattern& p) {
            const regexpr::Pattern pattern(
                p.Text, PatternSearcher::OptionsOf(p, regexpr::Dialect::Classic));
        },
    .SurvivesDeepSubjects = true,
});

const bool RegisteredExtended = RegisterEngine({
    .Name = "pattern-extended",
    .Rank = 2,
    .Syntax = Dialect::Perl,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<PatternSearcher>(p, regexpr::Dialect::Extended);
    },
    .CompileOnly =
        [](const PeerPattern& p) {
            const regexpr::Pattern pattern(
                PatternSearcher::TextFor(p, regexpr::Dialect::Extended),
                PatternSearcher::OptionsOf(p, regexpr::Dialect::Extended));
        },
    .SurvivesDeepSubjects = true,
});

// The extended dialect as a new user gives it an expression: groups kept, every
// group of every match read; UTF-8 mode and the dot as the row says.
class PatternGroupSearcher : public GroupSearcher {
  public:
    explicit PatternGroupSearcher(const PeerPattern& pattern)
        : Engine(pattern.Text, OptionsOf(pattern)) {}

    static regexpr::PatternOptions OptionsOf(const PeerPattern& pattern) {
        return {.Syntax = regexpr::Dialect::Extended,
                .IgnoreCase = pattern.Caseless,
                .DotMatchesNewline = pattern.DotAll,
                .Utf8 = pattern.Utf8};
    }

    int Groups() const override { return Engine.GroupCount(); }

    size_t ReadAll(std::string_view subject) override {
        size_t sum = 0;
        Walk(subject, [&](const regexpr::Match& m) {
            for (int g = 0; g <= m.GroupCount(); ++g) {
                if (const auto span = m.GroupSpan(g)) sum += span->End;
            }
        });
        return sum;
    }

    std::vector<Span> FindAll(std::string_view subject) override {
        std::vector<Span> all;
        Walk(subject, [&](const regexpr::Match& m) {
            for (int g = 0; g <= Groups(); ++g) {
                const auto span = m.GroupSpan(g);
                all.push_back(span ? Span{span->Start, span->Length()} : UnsetGroup);
            }
        });
        return all;
    }

  private:
    template <class OnMatch>
    void Walk(std::string_view subject, OnMatch&& onMatch) {
        for (auto match = Engine.Search(subject, 0, Cache); match;
             match = Engine.Search(subject, match->NextSearchStart(), Cache)) {
            onMatch(*match);
        }
    }

    regexpr::Pattern Engine;
    regexpr::SearchCache Cache;
};

const bool RegisteredGroups = RegisterGroupEngine({
    .Name = std::string(GroupReference),
    .Rank = 0,
    .Syntax = Dialect::Perl,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<GroupSearcher> {
        return std::make_unique<PatternGroupSearcher>(p);
    },
    .CompileOnly =
        [](const PeerPattern& p) {
            const regexpr::Pattern pattern(p.Text, PatternGroupSearcher::OptionsOf(p));
        },
});

}  // namespace
}  // namespace bench
