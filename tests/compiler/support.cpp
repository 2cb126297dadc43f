// tests/compiler/support.cpp: the shared helpers of the compiler tests (support.hpp).
// The walker has its own table of node sizes, written from the program format
// rather than taken from the engine, so the two readings check each other.
#include "support.hpp"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace regexpr::testing {

namespace {

// Turns expressions into program bytes shown as hex, builds expected layouts by hand, and checks
// that a program is well formed. CompileHex applies the settings to a new Regex, sets the
// expression and passes the program bytes to Hex. NormalizeHex and OneNodeProgram go through Unhex
// and back through Hex, so their text compares directly with CompileHex output. CheckProgram and
// Opcodes both rest on Walk, which steps over nodes by the sizes ShapeOf implies and checks links
// in a second pass.
constexpr size_t HeaderSize = 5;
constexpr uint8_t Magic = 0xD8;

// The shape decides how Walk finds the next node. Text runs to its NUL, while the others have a
// fixed size. Repeat and Braces also make the following node their operand.
enum class Shape { Invalid, Plain, Text, Repeat, Braces, Small, Bitmap, Group };

// The operand shape of every opcode value.
Shape ShapeOf(uint8_t op) {
    switch (op) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 6:
        case 7:
        case 9:
        case 12:
        case 13:
        case 19:
            return Shape::Plain;
        case 8:
        case 20:
            return Shape::Text;
        case 10:
        case 11:
            return Shape::Repeat;
        case 18:
            return Shape::Braces;
        case 25:
        case 26:
            return Shape::Small;
        case 27:
            return Shape::Bitmap;
        case 28:
        case 29:
            return Shape::Group;
        default:
            break;
    }
    // Values in neither the switch nor these two ranges, such as 4, 30, 45 or 60, are refused as
    // Invalid.
    if ((op >= 31 && op <= 44) || (op >= 46 && op <= 59)) return Shape::Plain;
    return Shape::Invalid;
}

// LITERAL(CI) of one character, ANYCHAR, DIGIT, NONDIGIT, the three set nodes and
// the back-references: the only nodes a simple repeat may hold.
bool IsRepeatable(uint8_t op) {
    // Literals pass here whatever their length; Walk separately requires exactly one character.
    switch (op) {
        case 3:
        case 8:
        case 12:
        case 13:
        case 20:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
            return true;
        default:
            return false;
    }
}

int32_t ReadLink(const uint8_t* node) {
    uint32_t v = 0;
    // The link is little-endian after the opcode byte, so the loop starts at the highest byte: F8
    // FF FF FF gives -8.
    for (int i = 3; i >= 0; --i) v = (v << 8) | node[1 + i];
    return static_cast<int32_t>(v);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void Apply(Regex& regex, const Settings& settings) {
    const auto on = [&settings](char letter) {
        return settings.Modifiers.find(letter) != std::string_view::npos;
    };
    // Each modifier is set on or off explicitly, so an empty Modifiers string also turns off the
    // defaults.
    regex.SetModifier(ModifierI, on('i'));
    regex.SetModifier(ModifierR, on('r'));
    regex.SetModifier(ModifierS, on('s'));
    // An unset optional keeps the engine's own set, while a present but empty one is still passed
    // on.
    if (settings.SpaceChars) regex.SetSpaceChars(*settings.SpaceChars);
    if (settings.WordChars) regex.SetWordChars(*settings.WordChars);
    if (settings.Flip) regex.SetCaseFlipFunction(settings.Flip);
}

std::string Hex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would index before Digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

std::string Unhex(std::string_view hex) {
    std::string bytes;
    // -1 means no digit is pending, since 0 is a valid digit. The pending digit survives
    // separators, so "4 1" still gives the byte 0x41.
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '|') continue;
        const int value = HexValue(c);
        if (value < 0) throw std::invalid_argument("not a hex digit in a test layout");
        if (high < 0) {
            high = value;
        } else {
            bytes += static_cast<char>(high * 16 + value);
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits in a test layout");
    return bytes;
}

std::string NormalizeHex(std::string_view hex) {
    return Hex(Unhex(hex));
}

std::string CompileHex(std::string_view expression, const Settings& settings) {
    Regex regex;
    Apply(regex, settings);
    regex.SetExpression(expression);
    return Hex(regex.ProgramBytes());
}

std::string OneNodeProgram(std::string_view opcodeAndOperandHex) {
    const std::string node = Unhex(opcodeAndOperandHex);
    // Only the low link byte is written, so the opcode and operand may take at most 246 bytes
    // together. "08 61 00" gives 7 here and 12 for the ALTERNATIVE link; from offsets 6 and 1,
    // both lead to PROGEND at 13.
    const auto nodeSize = static_cast<uint8_t>(node.size() + 4);  // the link is not given
    std::string program;
    program += static_cast<char>(Magic);
    program +=
        std::string("\x06", 1) + static_cast<char>(HeaderSize + nodeSize) + std::string(3, '\0');
    program +=
        node.substr(0, 1) + static_cast<char>(nodeSize) + std::string(3, '\0') + node.substr(1);
    program += std::string(HeaderSize, '\0');
    return Hex(program);
}

namespace {

// The walk behind CheckProgram; `order` receives every node's offset in buffer order.
std::string Walk(std::string_view program, std::vector<size_t>& order) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(program.data());
    const size_t size = program.size();
    if (size == 0 || bytes[0] != Magic) return "no magic byte";
    std::vector<bool> starts(size, false);
    std::vector<size_t> linked;  // nodes whose link must be checked
    size_t at = 1;
    size_t last = 0;
    bool inRepeat = false;  // the node at `at` is a simple repeat's operand
    while (at < size) {
        // Keeps the opcode and link reads below inside the buffer.
        if (at + HeaderSize > size) return "node header past the end at " + std::to_string(at);
        const uint8_t op = bytes[at];
        const Shape shape = ShapeOf(op);
        if (shape == Shape::Invalid) return "invalid opcode at " + std::to_string(at);
        starts[at] = true;
        order.push_back(at);
        const bool operandOfRepeat = inRepeat;
        if (operandOfRepeat) {
            if (!IsRepeatable(op)) return "unrepeatable operand at " + std::to_string(at);
            if (ReadLink(bytes + at) != 0) return "linked repeat operand at " + std::to_string(at);
        } else {
            linked.push_back(at);
        }
        // Applies to the next node only. Repeat opcodes are not repeatable themselves, so a repeat
        // directly inside a repeat is refused.
        inRepeat = shape == Shape::Repeat || shape == Shape::Braces;
        size_t next = at + HeaderSize;
        switch (shape) {
            case Shape::Text: {
                const void* nul = std::memchr(bytes + next, 0, size - next);
                if (nul == nullptr) return "unterminated literal at " + std::to_string(at);
                const size_t length = static_cast<const uint8_t*>(nul) - (bytes + next);
                if (operandOfRepeat && length != 1) {
                    return "repeated literal of " + std::to_string(length) + " characters";
                }
                next += length + 1;
                break;
            }
            case Shape::Braces:
                // Counted from the node's start: 5 header bytes and 8 of operand.
                next = at + 13;
                break;
            case Shape::Small:
                next += 3;
                break;
            case Shape::Bitmap:
                next += 32;
                break;
            case Shape::Group:
                next += 1;
                break;
            default:
                break;
        }
        // Fixed-size operands are bounded only here, before the walk moves on.
        if (next > size) return "operand past the end at " + std::to_string(at);
        last = at;
        at = next;
    }
    if (inRepeat) return "simple repeat without its operand";
    // With only the magic byte, last is still 0 and the opcode test fails first, so no link is
    // read past the end.
    if (bytes[last] != 0 || ReadLink(bytes + last) != 0) return "the last node is no PROGEND";
    // Links wait until the walk is over, because a forward target is not yet marked in starts when
    // its source is visited.
    for (size_t node : linked) {
        const int32_t link = ReadLink(bytes + node);
        if (bytes[node] == 7 && link >= 0)
            return "LOOPBACK not linked back at " + std::to_string(node);
        // Zero means no link, which every opcode but LOOPBACK may have.
        if (link == 0) continue;
        if (link < 0 && bytes[node] != 7) return "backward link at " + std::to_string(node);
        // Widened so that adding the link cannot overflow. The range test must come before starts
        // is indexed, and offset 0 is the magic byte, never a node.
        const int64_t target = static_cast<int64_t>(node) + link;
        if (target < 1 || target >= static_cast<int64_t>(size) ||
            !starts[static_cast<size_t>(target)]) {
            return "link from " + std::to_string(node) + " leads to no node";
        }
    }
    return {};
}

}  // namespace

std::string CheckProgram(std::string_view program) {
    std::vector<size_t> order;
    return Walk(program, order);
}

std::vector<uint8_t> Opcodes(std::string_view program) {
    std::vector<size_t> order;
    // Walk may have filled order before meeting a fault, so a partial list is dropped.
    if (!Walk(program, order).empty()) return {};
    std::vector<uint8_t> opcodes;
    for (size_t at : order) opcodes.push_back(static_cast<uint8_t>(program[at]));
    return opcodes;
}

}  // namespace regexpr::testing
