// regexpr/limit_rules.hpp: what a search runs with for any limit a user set, the one
// reading both public objects apply.
#pragma once

#include <algorithm>
#include <cstdint>

#include "regexpr/matcher.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::detail {

struct LimitRules {
    // The stack needs room for at least one entry to try anything.
    static int64_t Backtrack(int64_t entries) { return std::max<int64_t>(entries, 1); }
    // Every negative count means no limit.
    static int64_t Steps(int64_t steps) { return steps < 0 ? NoMatchStepLimit : steps; }
    static int64_t MemoBudget(int64_t bytes) { return std::max<int64_t>(bytes, 0); }
    // Every negative step means the automatic start.
    static int64_t MemoStart(int64_t steps) { return steps < 0 ? AutoMemoStart : steps; }

    static SearchLimits Of(const PatternOptions& options) {
        return {Backtrack(options.BacktrackLimit),
                Steps(options.MatchStepLimit),
                MemoBudget(options.MemoBudget),
                MemoStart(options.MemoStart),
                options.Engine,
                std::max<int64_t>(options.AutomatonBudget, 0)};
    }
};

}  // namespace regexpr::detail
