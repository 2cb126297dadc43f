// bench/engine_regexpr.cpp: this engine as a benchmark subject.
// Registers "regexpr"; nothing is exported. One Regex per pattern: the expression is
// compiled once, then every search is Exec over the whole subject followed by ExecNext
// until it fails, exactly as ReplaceAll walks a subject.
#include "engine.hpp"
#include "regexpr/regex.hpp"

namespace bench {
namespace {

class RegexprSearcher : public Searcher {
  public:
    explicit RegexprSearcher(const PeerPattern& pattern) {
        if (pattern.Caseless) Engine.SetModifier(regexpr::ModifierI, true);
        Engine.SetExpression(pattern.Text);
    }

    size_t CountMatches(std::string_view subject) override {
        size_t count = 0;
        for (bool found = Engine.Exec(subject); found; found = Engine.ExecNext()) ++count;
        return count;
    }

    std::vector<Span> FindMatches(std::string_view subject) override {
        std::vector<Span> spans;
        for (bool found = Engine.Exec(subject); found; found = Engine.ExecNext()) {
            spans.push_back({static_cast<size_t>(Engine.MatchPosition(0) - 1),
                             static_cast<size_t>(Engine.MatchLength(0))});
        }
        return spans;
    }

  private:
    regexpr::Regex Engine;
};

void CompileOnly(const PeerPattern& pattern) {
    regexpr::Regex engine;
    if (pattern.Caseless) engine.SetModifier(regexpr::ModifierI, true);
    engine.SetExpression(pattern.Text);
}

const bool Registered = RegisterEngine({
    .Name = std::string(ReferenceEngine),
    .Rank = 0,
    .Syntax = Dialect::Native,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<RegexprSearcher>(p);
    },
    .CompileOnly = CompileOnly,
    .SurvivesDeepSubjects = true,
});

}  // namespace
}  // namespace bench
