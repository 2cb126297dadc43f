// bench/engine_pattern.cpp: this engine's modern API as a benchmark subject.
// Registers "pattern"; nothing is exported. One Pattern per expression and one
// SearchCache per searcher; every search walks the subject in place, as FindAll does.
#include "engine.hpp"
#include "regexpr/pattern.hpp"

namespace bench {
namespace {

class PatternSearcher : public Searcher {
  public:
    explicit PatternSearcher(const PeerPattern& pattern)
        : Engine(pattern.Text,
                 {.Syntax = regexpr::Dialect::Classic, .IgnoreCase = pattern.Caseless}) {}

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
        return std::make_unique<PatternSearcher>(p);
    },
    .CompileOnly =
        [](const PeerPattern& p) {
            const regexpr::Pattern pattern(
                p.Text, {.Syntax = regexpr::Dialect::Classic, .IgnoreCase = p.Caseless});
        },
    .SurvivesDeepSubjects = true,
});

}  // namespace
}  // namespace bench
