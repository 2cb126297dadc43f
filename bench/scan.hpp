// bench/scan.hpp: the global-search loop shared by the engine adapters. It turns one
// "find the next match from here" function into both Searcher operations, so that
// counting and verifying walk the subject alike.
#pragma once

#include <optional>

#include "engine.hpp"

namespace bench {

// Derived classes provide std::optional<Span> Next(std::string_view subject, size_t from):
// the leftmost match starting at or after from, searching with the whole subject as
// context. After an empty match the next search starts one byte further, which is what
// this engine's ExecNext does, or as far as the derived class's
// size_t StepAfterEmpty(std::string_view subject, size_t at) says where it has one (one
// code point in UTF-8 mode: a search may not start inside a character).
template <class Derived>
class ScanSearcher : public Searcher {
  public:
    size_t CountMatches(std::string_view subject) override {
        size_t count = 0;
        Scan(subject, [&](Span) { ++count; });
        return count;
    }

    std::vector<Span> FindMatches(std::string_view subject) override {
        std::vector<Span> spans;
        Scan(subject, [&](Span s) { spans.push_back(s); });
        return spans;
    }

  private:
    template <class OnMatch>
    void Scan(std::string_view subject, OnMatch&& onMatch) {
        auto& self = static_cast<Derived&>(*this);
        for (size_t from = 0; from <= subject.size();) {
            const std::optional<Span> match = self.Next(subject, from);
            if (!match) break;
            onMatch(*match);
            const size_t end = match->Pos + match->Len;
            size_t step = 0;
            if (match->Len == 0) {
                if constexpr (requires { self.StepAfterEmpty(subject, end); }) {
                    step = self.StepAfterEmpty(subject, end);
                } else {
                    step = 1;
                }
            }
            from = end + step;
        }
    }
};

}  // namespace bench
