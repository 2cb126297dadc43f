// regexpr/analysis.hpp: what the engine derives from a finished program, the last step
// of every compilation.
#pragma once

#include "regexpr/compiled.hpp"

namespace regexpr::detail {

// Fills in everything of `pattern` that follows from its program bytes, flip table and
// group count: the search plan, the offsets of the LOOPBACK nodes and the failure
// memo's rows. The backtracker's own tables wait for its first search
// (CompiledPattern::Backtracking). `topFlags` are the parse flags of the
// whole expression. False when the program holds a byte no compilation emits.
bool AnalyzeProgram(CompiledPattern& pattern, int topFlags);

}  // namespace regexpr::detail
