// cli/program_listing.hpp: reads the engine's public program listing (Pattern::Dump)
// back into nodes, for the graph and JSON forms of `dump`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regexpr::cli {

struct ProgramNode {
    int64_t Offset = 0;
    std::string Opcode;   // "ALTERNATIVE", "LITERAL", ...
    std::string Operand;  // as the listing shows it: "\"ab\"", "{2,3}", "[0-9]", "1"; may be empty
    std::optional<int64_t> Next;  // the link: where the match goes on after this node
    // What the node runs as its operand: the first node of an ALTERNATIVE's branch or
    // of the body of a look-around or an atomic group (the node after it), the node a
    // repeat repeats (listed indented below it).
    std::vector<int64_t> Children;
    bool IsOperand = false;  // listed indented: the operand of the repeat above
};

// The nodes of a listing whose lines are "OFFSET: [indent]OPCODE[ OPERAND][ -> NEXT]",
// in the order listed; lines of another form are skipped.
std::vector<ProgramNode> ReadProgramListing(std::string_view listing);

// The Graphviz graph of the nodes: one box per node labelled with its offset,
// opcode and operand; a plain edge to the link, a "try" edge into an alternative's
// branch and an "else" edge to the next alternative, an "operand" edge into what a
// repeat repeats with a dashed "again" edge back, and back edges (a LOOPBACK)
// dashed and red. A look-around (a hexagon) or an atomic group (a 3-D box) has a
// "body" edge into its body and a dotted "end" edge to the SUBMATCHEND that ends
// it, from which the plain edge goes on. PROGEND is a double octagon.
std::string ProgramDot(const std::vector<ProgramNode>& nodes);

// The nodes as one JSON object {"nodes":[{"offset","opcode","operand","next",
// "children"}...]}, next null where there is no link.
std::string ProgramJson(const std::vector<ProgramNode>& nodes);

}  // namespace regexpr::cli
