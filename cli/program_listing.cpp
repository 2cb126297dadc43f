// cli/program_listing.cpp: implements the reading of the program listing and its
// Graphviz and JSON forms.
#include "program_listing.hpp"

#include <algorithm>
#include <cctype>

#include "json_text.hpp"

namespace regexpr::cli {

namespace {

constexpr std::string_view LinkArrow = " -> ";
constexpr std::string_view AlternativeOpcode = "ALTERNATIVE";
constexpr std::string_view EndOpcode = "PROGEND";
constexpr std::string_view HeaderOpcode = "MAGIC";
constexpr std::string_view BodyEndOpcode = "SUBMATCHEND";
constexpr std::string_view AtomicOpcode = "ATOMIC";

// Look-arounds and atomic groups run a body that follows them, as an alternative runs
// its branch; their link is not where the match goes on but the SUBMATCHEND where the
// body ends, and that node's link is.
bool IsLookAround(std::string_view opcode) {
    return opcode == "ASSERTAHEAD" || opcode == "ASSERTNOTAHEAD" || opcode == "ASSERTBEHIND" ||
           opcode == "ASSERTNOTBEHIND";
}

bool RunsBody(std::string_view opcode) {
    return IsLookAround(opcode) || opcode == AtomicOpcode;
}

bool RunsFollowingNode(std::string_view opcode) {
    return opcode == AlternativeOpcode || RunsBody(opcode);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// One line of the listing; none when it is not a node line.
std::optional<ProgramNode> ReadLine(std::string_view line) {
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view offset = line.substr(0, colon);
    offset.remove_prefix(std::min(offset.find_first_not_of(' '), offset.size()));
    if (!AllDigits(offset)) return std::nullopt;
    ProgramNode node;
    node.Offset = std::stoll(std::string(offset));
    std::string_view rest = line.substr(colon + 2);
    node.IsOperand = rest.starts_with(' ');
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    // The link is the last arrow followed by digits only: a quoted operand may hold
    // an arrow of its own, but never at the end, where its closing quote stands.
    if (const size_t arrow = rest.rfind(LinkArrow);
        arrow != std::string_view::npos && AllDigits(rest.substr(arrow + LinkArrow.size()))) {
        node.Next = std::stoll(std::string(rest.substr(arrow + LinkArrow.size())));
        rest = rest.substr(0, arrow);
    }
    const size_t blank = std::min(rest.find(' '), rest.size());
    node.Opcode = std::string(rest.substr(0, blank));
    if (blank < rest.size()) node.Operand = std::string(rest.substr(blank + 1));
    return node;
}

// Graphviz's quoted string: a backslash and a quote are escaped.
std::string DotQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

std::string NodeName(int64_t offset) {
    // Appended, not "n" + ...: GCC's -O3 sees a negative length in that concatenation
    // and warns (-Wrestrict) about a copy that cannot happen.
    std::string name(1, 'n');
    name += std::to_string(offset);
    return name;
}

void AppendEdge(std::string& out, int64_t from, int64_t to, std::string_view attributes) {
    out += "  " + NodeName(from) + " -> " + NodeName(to);
    if (!attributes.empty()) out += " [" + std::string(attributes) + "]";
    out += ";\n";
}

}  // namespace

std::vector<ProgramNode> ReadProgramListing(std::string_view listing) {
    std::vector<ProgramNode> nodes;
    while (!listing.empty()) {
        const size_t end = std::min(listing.find('\n'), listing.size());
        if (auto node = ReadLine(listing.substr(0, end))) {
            // An indented node is the operand of the repeat listed above it.
            if (node->IsOperand && !nodes.empty()) {
                auto owner = std::find_if(nodes.rbegin(), nodes.rend(),
                                          [](const ProgramNode& n) { return !n.IsOperand; });
                if (owner != nodes.rend()) owner->Children.push_back(node->Offset);
            }
            nodes.push_back(std::move(*node));
        }
        listing.remove_prefix(std::min(end + 1, listing.size()));
    }
    // An alternative runs its branch from the node that follows it, a look-around or an
    // atomic group its body.
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
        if (RunsFollowingNode(nodes[k].Opcode)) nodes[k].Children.push_back(nodes[k + 1].Offset);
    }
    return nodes;
}

std::string ProgramDot(const std::vector<ProgramNode>& nodes) {
    std::string out = "digraph program {\n  node [shape=box, fontname=\"monospace\"];\n";
    for (const ProgramNode& node : nodes) {
        std::string label = std::to_string(node.Offset) + ": " + node.Opcode;
        if (!node.Operand.empty()) label += " " + node.Operand;
        std::string shape;
        if (node.Opcode == AlternativeOpcode) shape = ", shape=diamond";
        if (node.Opcode == EndOpcode) shape = ", shape=doubleoctagon";
        if (node.Opcode == HeaderOpcode) shape = ", shape=plaintext";
        if (IsLookAround(node.Opcode)) shape = ", shape=hexagon";
        if (node.Opcode == AtomicOpcode) shape = ", shape=box3d";
        if (node.Opcode == BodyEndOpcode) shape = ", shape=invhouse";
        out += "  " + NodeName(node.Offset) + " [label=" + DotQuoted(label) + shape + "];\n";
    }
    for (size_t k = 0; k < nodes.size(); ++k) {
        const ProgramNode& node = nodes[k];
        // The header is no node of the match: it only shows where the match begins.
        if (node.Opcode == HeaderOpcode && k + 1 < nodes.size()) {
            AppendEdge(out, node.Offset, nodes[k + 1].Offset, "label=\"start\"");
        }
        const bool alternative = node.Opcode == AlternativeOpcode;
        const bool body = RunsBody(node.Opcode);
        for (const int64_t child : node.Children) {
            if (alternative) {
                AppendEdge(out, node.Offset, child, "label=\"try\", color=blue");
            } else if (body) {
                AppendEdge(out, node.Offset, child, "label=\"body\", color=blue");
            } else {
                AppendEdge(out, node.Offset, child, "label=\"operand\", style=bold");
                AppendEdge(out, child, node.Offset,
                           "label=\"again\", style=dashed, color=red, constraint=false");
            }
        }
        if (!node.Next) continue;
        if (*node.Next <= node.Offset) {
            AppendEdge(out, node.Offset, *node.Next,
                       "label=\"loop\", style=dashed, color=red, constraint=false");
        } else if (alternative) {
            AppendEdge(out, node.Offset, *node.Next, "label=\"else\"");
        } else if (body) {
            AppendEdge(out, node.Offset, *node.Next, "label=\"end\", style=dotted");
        } else {
            AppendEdge(out, node.Offset, *node.Next, "");
        }
    }
    return out + "}\n";
}

std::string ProgramJson(const std::vector<ProgramNode>& nodes) {
    std::string out = "{\"nodes\":[";
    for (size_t k = 0; k < nodes.size(); ++k) {
        const ProgramNode& node = nodes[k];
        if (k > 0) out += ',';
        out += "{\"offset\":" + std::to_string(node.Offset) + ',';
        AppendJsonText(out, "opcode", node.Opcode);
        out += ',';
        AppendJsonText(out, "operand", node.Operand);
        out += ",\"next\":" + (node.Next ? std::to_string(*node.Next) : std::string("null"));
        out += ",\"children\":[";
        for (size_t c = 0; c < node.Children.size(); ++c) {
            if (c > 0) out += ',';
            out += std::to_string(node.Children[c]);
        }
        out += "]}";
    }
    return out + "]}\n";
}

}  // namespace regexpr::cli
