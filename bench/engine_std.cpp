// bench/engine_std.cpp: std::regex (ECMAScript grammar) as a peer.
// Registers "std::regex"; nothing is exported. Its matcher recurses once per repetition,
// so it is kept away from the deep subject, where it overflows the stack.
#include <optional>
#include <regex>

#include "engine.hpp"
#include "scan.hpp"

namespace bench {
namespace {

std::regex CompilePattern(const PeerPattern& pattern) {
    auto flags = std::regex::ECMAScript | std::regex::optimize;
    if (pattern.Caseless) flags |= std::regex::icase;
    return std::regex(pattern.Text, flags);
}

class StdSearcher : public ScanSearcher<StdSearcher> {
  public:
    explicit StdSearcher(const PeerPattern& pattern) : Re(CompilePattern(pattern)) {}

    std::optional<Span> Next(std::string_view subject, size_t from) {
        // match_prev_avail: the subject goes on before from, so ^ does not hold there.
        const auto flags =
            from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
        const char* begin = subject.data();
        if (!std::regex_search(begin + from, begin + subject.size(), Match, Re, flags)) {
            return std::nullopt;
        }
        return Span{static_cast<size_t>(Match[0].first - begin),
                    static_cast<size_t>(Match[0].length())};
    }

  private:
    std::regex Re;
    std::cmatch Match;
};

const bool Registered = RegisterEngine({
    .Name = "std::regex",
    .Rank = 40,
    .Syntax = Dialect::Ecma,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<StdSearcher>(p);
    },
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p); },
    .SurvivesDeepSubjects = false,
});

}  // namespace
}  // namespace bench
