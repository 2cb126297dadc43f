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
// this engine's ExecNext does.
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
            from = match->Pos + match->Len + (match->Len == 0 ? 1 : 0);
        }
    }
};

}  // namespace bench
