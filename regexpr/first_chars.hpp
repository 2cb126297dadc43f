// regexpr/first_chars.hpp: which characters a match running from a node can begin with:
// the walk behind both the search's first-character set and the matcher's follow sets,
// on program bytes alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "regexpr/program.hpp"

namespace regexpr::detail::program {

// Marks nodes as visited by their offset. Programs up to InlineSize bytes keep the
// marks on the stack; a new generation clears them without touching the array.
class NodeMarks {
  public:
    explicit NodeMarks(size_t programSize);
    NodeMarks(const NodeMarks&) = delete;
    NodeMarks& operator=(const NodeMarks&) = delete;
    void NextWalk();
    // True the first time an offset is seen in the current walk.
    bool Visit(size_t offset);

  private:
    // Most expressions compile to far less; a compilation then allocates nothing here.
    static constexpr size_t InlineSize = 1024;
    std::array<uint8_t, InlineSize> Inline;
    std::vector<uint8_t> Heap;
    uint8_t* Marks = nullptr;
    size_t Size;
    uint8_t Generation = 0;
};

enum class WalkEnd {
    Complete,  // every path from the start node ended at a character test
    Anything,  // a path may end the match or take any character: the set is all of them
    Corrupt,   // an opcode that no compilation emits
};

struct WalkOptions {
    // PROGEND reached without a character: the first-character set adds nothing there
    // (empty matches are found only where a first character stands); a follow set
    // must then allow any character.
    bool EndMeansAnything = false;
    // Give up with Anything after visiting this many nodes (0: no limit).
    size_t NodeLimit = 0;
};

// Adds to `set` every character at which a path from `start` can consume its first
// character. `flip` is the case flip as a table. Each node is walked once: what a walk
// from a node adds depends on the node alone.
WalkEnd WalkFirstChars(const uint8_t* program, const uint8_t* start,
                       const std::array<uint8_t, 256>& flip, NodeMarks& marks, CharSet& set,
                       WalkOptions options);

// The characters one single-character node (a simple repeat's operand) accepts.
void AddNodeChars(const uint8_t* node, const std::array<uint8_t, 256>& flip, CharSet& set);

}  // namespace regexpr::detail::program
