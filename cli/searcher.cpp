// cli/searcher.cpp: implements Searcher on Pattern.
#include "searcher.hpp"

namespace regexpr::cli {

namespace {

// grep's word constituents: letters, digits and '_'; bytes of UTF-8 letters too,
// so that -w does not cut a word at an accented letter.
bool IsWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte >= 0x80;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// -w: no word constituent touches the match on either side.
bool StandsAsWord(std::string_view subject, const Match& match) {
    const bool before = match.Start() > 0 && IsWordByte(subject[match.Start() - 1]);
    const bool after = match.End() < subject.size() && IsWordByte(subject[match.End()]);
    return !before && !after;
}

}  // namespace

Searcher::Searcher(const EngineSettings& settings, LineRules rules)
    : Engine(settings.Expression, PatternOptionsOf(settings)),
      WholeWords(settings.WholeWords),
      HiddenGroups(settings.HiddenGroups),
      Rules(rules) {}

std::optional<Match> Searcher::Next(std::string_view subject, size_t from) {
    while (from <= subject.size()) {
        std::optional<Match> match = Engine.Search(subject, from, Cache);
        if (!match || !WholeWords || StandsAsWord(subject, *match)) return match;
        // A match that is part of a longer word: look again from the next character.
        // A byte 0x80-0xBF after another above 127 is inside a UTF-8 character, and
        // in byte mode no match -w takes starts there either: a word byte precedes it.
        from = match->Start() + 1;
        while (from < subject.size() && IsContinuationByte(subject[from]) &&
               static_cast<unsigned char>(subject[from - 1]) >= 0x80) {
            ++from;
        }
    }
    return std::nullopt;
}

std::string_view Searcher::Subject(std::string_view line) const {
    return Rules == LineRules::Template ? line.substr(0, line.find('\0')) : line;
}

void Searcher::FindAll(std::string_view line, std::vector<Found>& found) {
    found.clear();
    ForEachMatch(line, [&found](const Found& match) { found.push_back(match); });
}

bool Searcher::Contains(std::string_view line) {
    return Next(Subject(line), 0).has_value();
}

void Searcher::ForEachMatch(std::string_view line, const std::function<void(const Found&)>& use) {
    const std::string_view subject = Subject(line);
    Found next;
    for (std::optional<Match> match = Next(subject, 0); match;
         match = Next(subject, match->NextSearchStart())) {
        next.Whole = {match->Start(), match->End()};
        next.Groups.clear();
        for (int n = 1 + HiddenGroups; n <= Engine.GroupCount(); ++n) {
            next.Groups.push_back(match->GroupSpan(n));
        }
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
