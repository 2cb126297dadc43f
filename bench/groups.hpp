// bench/groups.hpp: the common face of the engines of the groups table, where every
// match's groups are read as a user's program reads them. Exports GroupSearcher,
// GroupEngine, the registry and ScanGroups, the walk shared by the peers' adapters.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine.hpp"

namespace bench {

// A group that took no part in a match.
inline constexpr Span UnsetGroup{static_cast<size_t>(-1), 0};

// One compiled pattern of one engine, searched globally as Searcher is.
class GroupSearcher {
  public:
    virtual ~GroupSearcher() = default;
    // Groups besides the whole match.
    virtual int Groups() const = 0;
    // Walks every match and reads the span of each of its groups; returns a sum of the
    // positions read, so that no read can be left out.
    virtual size_t ReadAll(std::string_view subject) = 0;
    // Every match as Groups() + 1 spans in a row: the whole match, then each group
    // (UnsetGroup for one that took no part).
    virtual std::vector<Span> FindAll(std::string_view subject) = 0;
};

struct GroupEngine {
    std::string Name;                // as it appears in benchmark names and the report
    int Rank = 0;                    // column order: ours first
    Dialect Syntax = Dialect::Perl;  // which translation of a row it is given
    // Throws Unsupported, or std::runtime_error when the engine rejects the pattern.
    std::unique_ptr<GroupSearcher> (*Make)(const PeerPattern& pattern) = nullptr;
    void (*CompileOnly)(const PeerPattern& pattern) = nullptr;
};

// Registration happens during static initialisation, from the engine_*.cpp files.
bool RegisterGroupEngine(GroupEngine engine);

// The registered engines in rank order.
std::vector<GroupEngine> GroupEngines();

// The engine of the groups table every other is checked and measured against.
inline constexpr std::string_view GroupReference = "pattern";

// Derived classes provide bool Next(std::string_view subject, size_t from,
// std::vector<Span>& groups): the leftmost match at or after from, its Groups() + 1
// spans written to groups; and StepAfterEmpty(subject, at) as in scan.hpp.
template <class Derived>
class ScanGroups : public GroupSearcher {
  public:
    size_t ReadAll(std::string_view subject) override {
        size_t sum = 0;
        Scan(subject, [&](const std::vector<Span>& spans) {
            for (const Span& s : spans) sum += s.Pos + s.Len;
        });
        return sum;
    }

    std::vector<Span> FindAll(std::string_view subject) override {
        std::vector<Span> all;
        Scan(subject, [&](const std::vector<Span>& spans) {
            all.insert(all.end(), spans.begin(), spans.end());
        });
        return all;
    }

  private:
    template <class OnMatch>
    void Scan(std::string_view subject, OnMatch&& onMatch) {
        auto& self = static_cast<Derived&>(*this);
        std::vector<Span> spans(static_cast<size_t>(Groups()) + 1);
        for (size_t from = 0; from <= subject.size();) {
            if (!self.Next(subject, from, spans)) break;
            onMatch(spans);
            const size_t end = spans[0].Pos + spans[0].Len;
            from = end + (spans[0].Len == 0 ? self.StepAfterEmpty(subject, end) : 0);
        }
    }
};

// One byte after an empty match, or one UTF-8 character in UTF-8 mode.
size_t StepOverCharacter(std::string_view subject, size_t at, bool utf8);

}  // namespace bench
