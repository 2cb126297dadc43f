// cli/searcher.cpp: implements Searcher on the engine object.
#include "searcher.hpp"

#include <algorithm>

namespace regexpr::cli {

namespace {

// The number of capture groups in the compiled program: every group has one
// "GROUPOPEN n" line in the listing.
int CountGroups(const Regex& regex) {
    constexpr std::string_view Marker = "GROUPOPEN ";
    const std::string listing = regex.Dump();
    int count = 0;
    for (size_t at = listing.find(Marker); at != std::string::npos;
         at = listing.find(Marker, at + 1)) {
        int number = 0;
        for (size_t i = at + Marker.size();
             i < listing.size() && listing[i] >= '0' && listing[i] <= '9'; ++i) {
            number = number * 10 + (listing[i] - '0');
        }
        count = std::max(count, number);
    }
    return count;
}

}  // namespace

Searcher::Searcher(const EngineSettings& settings, LineRules /*rules*/) {
    ConfigureRegex(Engine, settings);
    Groups = CountGroups(Engine);
}

Span Searcher::SpanOf(int n) const {
    const auto start = static_cast<size_t>(Engine.MatchPosition(n) - 1);
    return {start, start + static_cast<size_t>(Engine.MatchLength(n))};
}

void Searcher::FindAll(std::string_view line, std::vector<Found>& found) {
    found.clear();
    for (bool more = Engine.Exec(line); more; more = Engine.ExecNext()) {
        Found match{SpanOf(0), {}};
        for (int n = 1; n <= Groups; ++n) {
            if (Engine.MatchPosition(n) > 0) {
                match.Groups.emplace_back(SpanOf(n));
            } else {
                match.Groups.emplace_back();
            }
        }
        found.push_back(std::move(match));
    }
}

void Searcher::Replace(std::string_view line, std::string_view replacement, std::string& out) {
    Engine.ReplaceAll(line, replacement, out);
}

}  // namespace regexpr::cli
