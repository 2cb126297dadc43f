// bench/engine_re2.cpp: RE2 as a peer (compiled in only when CMake finds RE2).
// Registers "re2", for whole matches and for the groups table; nothing is exported.
// Latin-1 mode, so that every byte is one character as in this engine, and dot_nl on
// (our dot matches a line feed), except for the groups table's UTF-8 rows, which run
// in UTF-8 mode with the dot stopping at a line feed; no back-references.
#include <re2/re2.h>

#include <optional>

#include "engine.hpp"
#include "groups.hpp"
#include "scan.hpp"

namespace bench {
namespace {

RE2::Options OptionsFor(const PeerPattern& pattern) {
    RE2::Options options;
    options.set_encoding(pattern.Utf8 ? RE2::Options::EncodingUTF8 : RE2::Options::EncodingLatin1);
    options.set_case_sensitive(!pattern.Caseless);
    options.set_dot_nl(pattern.DotAll);
    options.set_log_errors(false);
    return options;
}

std::unique_ptr<RE2> CompilePattern(const PeerPattern& pattern) {
    auto re = std::make_unique<RE2>(pattern.Text, OptionsFor(pattern));
    if (!re->ok()) throw std::runtime_error("RE2: " + re->error());
    return re;
}

class Re2Searcher : public ScanSearcher<Re2Searcher> {
  public:
    explicit Re2Searcher(const PeerPattern& pattern) : Re(CompilePattern(pattern)) {}

    std::optional<Span> Next(std::string_view subject, size_t from) {
        const re2::StringPiece text(subject.data(), subject.size());
        re2::StringPiece match;
        if (!Re->Match(text, from, text.size(), RE2::UNANCHORED, &match, 1)) return std::nullopt;
        return Span{static_cast<size_t>(match.data() - subject.data()), match.size()};
    }

  private:
    std::unique_ptr<RE2> Re;
};

const bool Registered = RegisterEngine({
    .Name = "re2",
    .Rank = 20,
    .Syntax = Dialect::Re2,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<Re2Searcher>(p);
    },
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p); },
    .SurvivesDeepSubjects = true,
});

// The groups table's RE2: every group asked for, as a program that reads them does,
// which sends RE2 from its DFA to one of its submatch engines for each match.
class Re2GroupSearcher : public ScanGroups<Re2GroupSearcher> {
  public:
    explicit Re2GroupSearcher(const PeerPattern& pattern)
        : Re(CompilePattern(pattern)),
          Utf8(pattern.Utf8),
          Pieces(static_cast<size_t>(Re->NumberOfCapturingGroups()) + 1) {}

    int Groups() const override { return Re->NumberOfCapturingGroups(); }

    bool Next(std::string_view subject, size_t from, std::vector<Span>& groups) {
        const re2::StringPiece text(subject.data(), subject.size());
        if (!Re->Match(text, from, text.size(), RE2::UNANCHORED, Pieces.data(),
                       static_cast<int>(Pieces.size()))) {
            return false;
        }
        for (size_t g = 0; g < Pieces.size(); ++g) {
            const re2::StringPiece& piece = Pieces[g];
            groups[g] =
                piece.data() == nullptr
                    ? UnsetGroup
                    : Span{static_cast<size_t>(piece.data() - subject.data()), piece.size()};
        }
        return true;
    }

    size_t StepAfterEmpty(std::string_view subject, size_t at) const {
        return StepOverCharacter(subject, at, Utf8);
    }

  private:
    std::unique_ptr<RE2> Re;
    bool Utf8;
    std::vector<re2::StringPiece> Pieces;
};

const bool RegisteredGroups = RegisterGroupEngine({
    .Name = "re2",
    .Rank = 20,
    .Syntax = Dialect::Re2,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<GroupSearcher> {
        return std::make_unique<Re2GroupSearcher>(p);
    },
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p); },
});

}  // namespace
}  // namespace bench
