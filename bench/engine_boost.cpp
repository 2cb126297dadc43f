// bench/engine_boost.cpp: Boost.Regex (perl syntax) as a peer (compiled in only when
// CMake finds it). Registers "boost"; nothing is exported. mod_s makes the dot match a
// line feed; no_mod_m keeps ^ and $ off line boundaries (translated patterns use \A, \z).
#include <boost/regex.hpp>
#include <optional>

#include "engine.hpp"
#include "scan.hpp"

namespace bench {
namespace {

boost::regex CompilePattern(const PeerPattern& pattern) {
    auto flags = boost::regex::perl | boost::regex::mod_s | boost::regex::no_mod_m;
    if (pattern.Caseless) flags |= boost::regex::icase;
    return boost::regex(pattern.Text, flags);
}

class BoostSearcher : public ScanSearcher<BoostSearcher> {
  public:
    explicit BoostSearcher(const PeerPattern& pattern) : Re(CompilePattern(pattern)) {}

    std::optional<Span> Next(std::string_view subject, size_t from) {
        // After the first search the subject goes on before from: \A must not hold there.
        auto flags = boost::match_default;
        if (from > 0) flags |= boost::match_prev_avail | boost::match_not_bob;
        const char* begin = subject.data();
        if (!boost::regex_search(begin + from, begin + subject.size(), Match, Re, flags)) {
            return std::nullopt;
        }
        return Span{static_cast<size_t>(Match[0].first - begin),
                    static_cast<size_t>(Match[0].length())};
    }

  private:
    boost::regex Re;
    boost::cmatch Match;
};

const bool Registered = RegisterEngine({
    .Name = "boost",
    .Rank = 30,
    .Syntax = Dialect::Perl,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<BoostSearcher>(p);
    },
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p); },
    .SurvivesDeepSubjects = true,
});

}  // namespace
}  // namespace bench
