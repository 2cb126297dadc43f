// bench/engine_re2.cpp: RE2 as a peer (compiled in only when CMake finds RE2).
// Registers "re2"; nothing is exported. Latin-1 mode, so that every byte is one character
// as in this engine; dot_nl on (our dot matches a line feed); no back-references.
#include <re2/re2.h>

#include <optional>

#include "engine.hpp"
#include "scan.hpp"

namespace bench {
namespace {

RE2::Options OptionsFor(const PeerPattern& pattern) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_case_sensitive(!pattern.Caseless);
    options.set_dot_nl(true);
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

}  // namespace
}  // namespace bench
