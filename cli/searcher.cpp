// cli/searcher.cpp: implements Searcher on Pattern.
#include "searcher.hpp"

namespace regexpr::cli {

Searcher::Searcher(const EngineSettings& settings, LineRules rules)
    : Engine(settings.Expression, PatternOptionsOf(settings)), Rules(rules) {}

std::string_view Searcher::Subject(std::string_view line) const {
    return Rules == LineRules::Template ? line.substr(0, line.find('\0')) : line;
}

void Searcher::FindAll(std::string_view line, std::vector<Found>& found) const {
    found.clear();
    for (const Match& match : Engine.FindAll(Subject(line))) {
        Found& next = found.emplace_back();
        next.Whole = {match.Start(), match.End()};
        for (int n = 1; n <= Engine.GroupCount(); ++n) next.Groups.push_back(match.GroupSpan(n));
    }
}

bool Searcher::Contains(std::string_view line) {
    return Engine.Search(Subject(line), 0, Cache).has_value();
}

void Searcher::ForEachMatch(std::string_view line,
                            const std::function<void(const Found&)>& use) const {
    Found next;
    for (const Match& match : Engine.FindAll(Subject(line))) {
        next.Whole = {match.Start(), match.End()};
        next.Groups.clear();
        for (int n = 1; n <= Engine.GroupCount(); ++n) next.Groups.push_back(match.GroupSpan(n));
        use(next);
    }
}

void Searcher::CheckReplacement(std::string_view replacement, ReplaceMode mode) const {
    // The references are read before any search, so an empty text checks them alone.
    if (mode == ReplaceMode::References) Engine.Substitute({}, replacement);
}

void Searcher::Replace(std::string_view line, std::string_view replacement, ReplaceMode mode,
                       std::string& out) {
    const std::string_view subject = Subject(line);
    if (mode == ReplaceMode::Literal) {
        Engine.ReplaceAll(subject, replacement, out, Cache);
    } else {
        out = Engine.Substitute(subject, replacement);
    }
    out.append(line.substr(subject.size()));
}

}  // namespace regexpr::cli
