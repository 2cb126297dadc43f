// regexpr/program.hpp: the compiled program format, the bottom layer of the engine: the
// opcode list, the node layout, the parse flags, and the accessors that read and write
// links and operands at any (unaligned) offset. No other file computes a field offset
// inside a node by hand.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "regexpr/common.hpp"

namespace regexpr::detail::program {

// First byte of every compiled program.
inline constexpr uint8_t ProgramMagic = 216;

// A node is an opcode byte, a 4-byte little-endian signed link to the next node
// (0: none), then its operand.
inline constexpr int32_t NodeHeaderSize = 5;

// {min,} stores this max: one below INT32_MAX, out of reach of 8-digit bounds.
inline constexpr int32_t BracesOpenMax = 2147483646;

// The largest count a star or plus repeat may reach.
inline constexpr int32_t RepeatMax = 2147483647;

// Brace bounds have at most this many decimal digits, so they stay below BracesOpenMax.
inline constexpr int BraceDigitsMax = BraceBoundDigitsMax;
static_assert(BraceDigitsMax < 10, "an open bound must stay out of reach of written ones");

// Capture groups 1 to GroupMax; slot 0 is the whole match and has no group nodes.
inline constexpr int GroupMax = CaptureGroupsMax;

// Links are 32-bit signed offsets, so a program must stay below 2 GiB.
inline constexpr int64_t ProgramSizeMax = 0x7FFFFFF0;

// What follows a node's header.
enum class Operand : uint8_t {
    None,     // nothing: the node is 5 bytes
    Branch,   // ALTERNATIVE: the branch's first node follows at offset 5
    Text,     // characters, then one 0 byte
    Node,     // one operand node at offset 5 (simple repeats)
    Braces,   // min (4 bytes), max (4 bytes), then one operand node at offset 13
    Small,    // 3 member bytes
    Bitmap,   // 32-byte map of the 256 character codes
    Group,    // one byte: a back-reference's group number
    Number,   // two bytes, little-endian: a group number of the extended dialect
    Kind,     // a set kind of the set builder; never stored in a program
    Ranges,   // code points: a 16-byte map of ASCII, a 2-byte count, 6-byte ranges
    Invalid,  // never emitted
};

// The one opcode list: number, name, operand and meaning. The enum, the names and
// the node sizes below are all generated from it.
#define REGEXPR_OPCODES(X)                                                               \
    X(PROGEND, 0, None, "end of the whole program: a match is complete here")            \
    X(LINEBEGIN, 1, None, "^: only at the start of the input")                           \
    X(LINEEND, 2, None, "$: only at the end of the input")                               \
    X(ANYCHAR, 3, None, ". while modifier s is on: any one character")                   \
    X(SETIN, 4, Kind, "set kind: plain set")                                             \
    X(SETOUT, 5, Kind, "set kind: negated set")                                          \
    X(ALTERNATIVE, 6, Branch, "one alternative of an alternation")                       \
    X(LOOPBACK, 7, None, "end of a * or + loop body over a complex item; links back")    \
    X(LITERAL, 8, Text, "a run of characters, compared exactly")                         \
    X(EMPTY, 9, None, "matches the empty string")                                        \
    X(STARSIMPLE, 10, Node, "* over a single-character item")                            \
    X(PLUSSIMPLE, 11, Node, "+ over a single-character item")                            \
    X(DIGIT, 12, None, "\\d: one character 0 to 9")                                      \
    X(NONDIGIT, 13, None, "\\D: one character that is not a digit")                      \
    X(WORDBOUNDARY, 14, None, "\\b: a word character on one side only")                  \
    X(NOTWORDBOUNDARY, 15, None, "\\B: a word character on both sides or neither")       \
    X(ENDBEFORENEWLINE, 16, None, "\\Z: at the end, or before a line feed that ends it") \
    X(MULTILINEBEGIN, 17, None, "^ under m: at the start or after an inner line feed")   \
    X(BRACES, 18, Braces, "{min,max} over a single-character item")                      \
    X(REMARK, 19, None, "a comment or modifier group; matches the empty string")         \
    X(LITERALCI, 20, Text, "a run of characters compared without regard to case")        \
    X(SETINCI, 21, Kind, "set kind: plain set under modifier i")                         \
    X(SETOUTCI, 22, Kind, "set kind: negated set under modifier i")                      \
    X(MULTILINEEND, 23, None, "$ under m: before a line feed or at the end")             \
    X(NOMATCH, 24, None, "never matches: an item repeated zero times")                   \
    X(SMALLSETIN, 25, Small, "one character out of at most three")                       \
    X(SMALLSETOUT, 26, Small, "one character other than at most three excluded ones")    \
    X(BITSET, 27, Bitmap, "one character out of a 256-bit map")                          \
    X(BACKREF, 28, Group, "\\1 to \\9: the text last captured by that group, exactly")   \
    X(BACKREFCI, 29, Group, "the same, without regard to case")                          \
    X(GROUPOPEN, 30, None, "start of capture group n: opcode 30 + n, n = 1 to 14")       \
    X(GROUPCLOSE, 45, None, "end of capture group n: opcode 45 + n, n = 1 to 14")        \
    X(GROUPOPENWIDE, 60, Number, "start of capture group n, any n (extended dialect)")   \
    X(GROUPCLOSEWIDE, 61, Number, "end of capture group n, any n (extended dialect)")    \
    X(BACKREFWIDE, 62, Number, "the text group n last captured (extended dialect)")      \
    X(BACKREFWIDECI, 63, Number, "the same, without regard to ASCII case")               \
    X(ASSERTAHEAD, 64, Branch, "(?=...): the body must match here; links to its end")    \
    X(ASSERTNOTAHEAD, 65, Branch, "(?!...): the body must not match here")               \
    X(ASSERTBEHIND, 66, Branch, "(?<=...): the body must match, ending here")            \
    X(ASSERTNOTBEHIND, 67, Branch, "(?<!...): the body must not match, ending here")     \
    X(ATOMIC, 68, Branch, "(?>...): the body's first match, never revisited")            \
    X(SUBMATCHEND, 69, None, "end of a look-around's or atomic group's body")            \
    X(STEPBACK, 70, Number, "look-behind: n characters back, before an alternative")     \
    X(UTFANY, 71, None, "one whole UTF-8 character, whichever (UTF-8 mode)")             \
    X(UTFSET, 72, Ranges, "one UTF-8 character out of ranges of code points")            \
    X(UTFSTEPBACK, 73, Number, "look-behind: n UTF-8 characters back")                   \
    X(UTFWORDBOUNDARY, 74, None, "\\b over Unicode word characters")                     \
    X(UTFNOTWORDBOUNDARY, 75, None, "\\B over Unicode word characters")                  \
    X(BACKREFFOLD, 76, Number, "group n's text again, by Unicode simple case folding")

enum Opcode : uint8_t {
#define REGEXPR_OPCODE_ENUM(name, number, operand, meaning) name = number,
    REGEXPR_OPCODES(REGEXPR_OPCODE_ENUM)
#undef REGEXPR_OPCODE_ENUM
};

// The group opcodes take one number per capture group each.
static_assert(GROUPCLOSE == GROUPOPEN + GroupMax + 1, "group opcode ranges must not overlap");

struct OpcodeInfo {
    const char* Name;
    Operand Kind;
};

// Per-byte table: the name and operand kind of every opcode value; GROUPOPEN n and
// GROUPCLOSE n fill 31-44 and 46-59, every other unlisted value is Invalid.
inline constexpr auto OpcodeTable = [] {
    struct Table {
        OpcodeInfo Entry[256];
    } table{};
    for (auto& entry : table.Entry) entry = {nullptr, Operand::Invalid};
#define REGEXPR_OPCODE_INFO(name, number, operand, meaning) \
    table.Entry[number] = {#name, Operand::operand};
    REGEXPR_OPCODES(REGEXPR_OPCODE_INFO)
#undef REGEXPR_OPCODE_INFO
    for (int n = 1; n <= GroupMax; ++n) {
        table.Entry[GROUPOPEN + n] = {"GROUPOPEN", Operand::None};
        table.Entry[GROUPCLOSE + n] = {"GROUPCLOSE", Operand::None};
    }
    // Group 0 has no nodes: slot 0 is the whole match.
    table.Entry[GROUPOPEN] = {"GROUPOPEN", Operand::Invalid};
    table.Entry[GROUPCLOSE] = {"GROUPCLOSE", Operand::Invalid};
    return table;
}();

constexpr bool IsEmittable(uint8_t op) {
    const Operand kind = OpcodeTable.Entry[op].Kind;
    return kind != Operand::Invalid && kind != Operand::Kind;
}
constexpr const char* OpcodeName(uint8_t op) {
    return OpcodeTable.Entry[op].Name;
}
constexpr bool IsGroupOpen(uint8_t op) {
    return (op > GROUPOPEN && op <= GROUPOPEN + GroupMax) || op == GROUPOPENWIDE;
}
constexpr bool IsGroupClose(uint8_t op) {
    return (op > GROUPCLOSE && op <= GROUPCLOSE + GroupMax) || op == GROUPCLOSEWIDE;
}
// The nodes a simple repeat (STARSIMPLE, PLUSSIMPLE, BRACES) can hold: one unit the
// repeat counter steps over.
constexpr bool IsRepeatOperand(uint8_t op) {
    switch (op) {
        case LITERAL:
        case LITERALCI:
        case ANYCHAR:
        case DIGIT:
        case NONDIGIT:
        case SMALLSETIN:
        case SMALLSETOUT:
        case BITSET:
        case UTFANY:
        case UTFSET:
        case BACKREF:
        case BACKREFCI:
        case BACKREFWIDE:
        case BACKREFWIDECI:
            return true;
        default:
            return false;
    }
}
// The one-character items whose character may take more than one byte.
constexpr bool IsCodePointItem(uint8_t op) {
    return op == UTFANY || op == UTFSET;
}
constexpr bool IsBackReference(uint8_t op) {
    return op == BACKREF || op == BACKREFCI || op == BACKREFWIDE || op == BACKREFWIDECI ||
           op == BACKREFFOLD;
}
constexpr bool IsCaselessBackReference(uint8_t op) {
    return op == BACKREFCI || op == BACKREFWIDECI;
}
// Zero-width tests of the subject around the cursor.
constexpr bool IsAssertion(uint8_t op) {
    switch (op) {
        case LINEBEGIN:
        case LINEEND:
        case WORDBOUNDARY:
        case NOTWORDBOUNDARY:
        case ENDBEFORENEWLINE:
        case MULTILINEBEGIN:
        case MULTILINEEND:
        case UTFWORDBOUNDARY:
        case UTFNOTWORDBOUNDARY:
            return true;
        default:
            return false;
    }
}
constexpr bool IsStepBack(uint8_t op) {
    return op == STEPBACK || op == UTFSTEPBACK;
}
// Nodes whose body runs as a match of its own, ended by the body's SUBMATCHEND: the
// look-arounds and the atomic group.
constexpr bool IsSubmatch(uint8_t op) {
    return op >= ASSERTAHEAD && op <= ATOMIC;
}
constexpr bool IsLookBehind(uint8_t op) {
    return op == ASSERTBEHIND || op == ASSERTNOTBEHIND;
}
constexpr bool IsNegativeLookAround(uint8_t op) {
    return op == ASSERTNOTAHEAD || op == ASSERTNOTBEHIND;
}
constexpr bool IsSimpleRepeat(uint8_t op) {
    return op == STARSIMPLE || op == PLUSSIMPLE || op == BRACES;
}

// The characters \d stands for (DIGIT), wherever the engine reads digits.
constexpr bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The largest group number of the extended dialect, whose group nodes and
// back-references carry it in two bytes.
inline constexpr int WideGroupMax = 65535;
inline constexpr int32_t NumberSize = 2;

// Parse flags reported by every parse routine.
inline constexpr int NONEMPTY = 1;      // never matches the empty string
inline constexpr int SINGLECHAR = 2;    // one unit the simple loops can repeat
inline constexpr int STARSTART = 4;     // begins with a piece quantified by *, + or braces
inline constexpr int UNREPEATABLE = 8;  // an assertion, a flag group or a comment (extended)
inline constexpr int LOOKAROUND = 16;   // a look-around: a quantifier takes it at most once

// A set of characters: bit c % 8 of byte c / 8 marks character c.
using CharSet = std::array<uint8_t, 32>;

// A set of opcodes, opcode 64w + b at bit b of word w.
using OpcodeSet = std::array<uint64_t, 4>;
constexpr void AddOpcode(OpcodeSet& set, uint8_t op) {
    set[op >> 6] |= uint64_t{1} << (op & 63);
}
constexpr bool HoldsOpcode(const OpcodeSet& set, uint8_t op) {
    return ((set[op >> 6] >> (op & 63)) & 1) != 0;
}
constexpr bool SharesOpcode(const OpcodeSet& a, const OpcodeSet& b) {
    return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

// A set as four words, character 64w + b at bit b of word w on the little-endian
// targets this builds for, so that sets are joined, compared and counted a word at a
// time rather than a character at a time.
using CharSetWords = std::array<uint64_t, 4>;
inline CharSetWords WordsOf(const CharSet& set) {
    CharSetWords words;
    std::memcpy(words.data(), set.data(), sizeof words);
    return words;
}

// The members in a word of a set, by halves, nibbles and bytes summed in place:
// std::popcount is a library call on the baseline x86 target.
constexpr int32_t MembersInWord(uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int32_t>((word * 0x0101010101010101u) >> 56);
}
static_assert(MembersInWord(~uint64_t{0}) == 64 && MembersInWord(0x8000000000000001u) == 2);

// Set operand sizes.
inline constexpr int32_t SmallSetSize = 3;
inline constexpr int32_t BitmapSize = 32;

// A UTFSET operand: a map of the ASCII members (bit c % 8 of byte c / 8), the number of
// ranges of members from U+0080 on, then each range as two 3-byte little-endian code
// points, first and last.
inline constexpr int32_t AsciiMapSize = 16;
inline constexpr int32_t RangeCountSize = 2;
inline constexpr int32_t CodePointSize = 3;
inline constexpr int32_t RangeSize = 2 * CodePointSize;
// The ranges one UTFSET holds: the count has two bytes. The largest property needs
// fewer than 1,000; a union of many may be cut into a chain of sets.
inline constexpr int32_t UtfSetRangesMax = 65535;

// Offsets inside a BRACES node.
inline constexpr int32_t BracesMinOffset = 5;
inline constexpr int32_t BracesMaxOffset = 9;
inline constexpr int32_t BracesOperandOffset = 13;

// Unaligned little-endian 32-bit access.
inline int32_t ReadInt32(const uint8_t* p) {
    uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return static_cast<int32_t>(v);
}
inline void WriteInt32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Node accessors.
inline uint8_t OpOf(const uint8_t* node) {
    return node[0];
}
inline int32_t LinkOf(const uint8_t* node) {
    return ReadInt32(node + 1);
}
inline void SetLink(uint8_t* node, int32_t link) {
    WriteInt32(node + 1, link);
}
template <typename Byte>
inline Byte* OperandOf(Byte* node) {
    return node + NodeHeaderSize;
}
// The successor, or null when the link is 0.
template <typename Byte>
inline Byte* Successor(Byte* node) {
    const int32_t link = LinkOf(node);
    return link == 0 ? nullptr : node + link;
}
inline int32_t BracesMin(const uint8_t* node) {
    return ReadInt32(node + BracesMinOffset);
}
inline int32_t BracesMax(const uint8_t* node) {
    return ReadInt32(node + BracesMaxOffset);
}
inline void SetBracesBounds(uint8_t* node, int32_t min, int32_t max) {
    WriteInt32(node + BracesMinOffset, min);
    WriteInt32(node + BracesMaxOffset, max);
}
// The fewest repetitions a simple repeat accepts.
inline int32_t RepeatMin(const uint8_t* node) {
    return OpOf(node) == STARSIMPLE ? 0 : OpOf(node) == PLUSSIMPLE ? 1 : BracesMin(node);
}
// The next ALTERNATIVE of a chain, or null after its last.
inline const uint8_t* NextInChain(const uint8_t* alternative) {
    const uint8_t* next = Successor(alternative);
    return next != nullptr && OpOf(next) == ALTERNATIVE ? next : nullptr;
}
// The operand node inside STARSIMPLE, PLUSSIMPLE and BRACES.
template <typename Byte>
inline Byte* RepeatOperand(Byte* node) {
    return node + (OpOf(node) == BRACES ? BracesOperandOffset : NodeHeaderSize);
}
// Text operands of LITERAL and LITERALCI.
inline const uint8_t* TextOf(const uint8_t* node) {
    return node + NodeHeaderSize;
}
inline std::string_view TextView(const uint8_t* node) {
    return std::string_view(reinterpret_cast<const char*>(TextOf(node)));
}
// The span of a node of every opcode whose operand has one size (see NodeSpan); 0 for
// a text or a UTFSET's ranges, whose bytes tell their span. A scan over the nodes reads
// one entry and takes a branch that seldom goes the other way, where a switch on the
// operand kind would be an indirect jump per node.
inline constexpr auto FixedNodeSpans = [] {
    std::array<uint8_t, 256> spans{};
    for (size_t op = 0; op < spans.size(); ++op) {
        int32_t span = NodeHeaderSize;
        switch (OpcodeTable.Entry[op].Kind) {
            case Operand::Text:
            case Operand::Ranges:
                span = 0;
                break;
            case Operand::Braces:
                span = BracesOperandOffset;
                break;
            case Operand::Small:
                span = NodeHeaderSize + SmallSetSize;
                break;
            case Operand::Bitmap:
                span = NodeHeaderSize + BitmapSize;
                break;
            case Operand::Group:
                span = NodeHeaderSize + 1;
                break;
            case Operand::Number:
                span = NodeHeaderSize + NumberSize;
                break;
            default:
                break;
        }
        spans[op] = static_cast<uint8_t>(span);
    }
    return spans;
}();

// NodeSpan of a text or a UTFSET.
inline int32_t VariableNodeSpan(const uint8_t* node) {
    if (OpcodeTable.Entry[OpOf(node)].Kind == Operand::Text) {
        return NodeHeaderSize +
               static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(TextOf(node)))) + 1;
    }
    return NodeHeaderSize + AsciiMapSize + RangeCountSize +
           RangeSize * (OperandOf(node)[AsciiMapSize] | OperandOf(node)[AsciiMapSize + 1] << 8);
}

// Bytes from a node's start to the next node in buffer order: the header and the
// operand bytes, but not a simple repeat's operand node, which follows as a node.
inline int32_t NodeSpan(const uint8_t* node) {
    if (const int32_t fixed = FixedNodeSpans[OpOf(node)]; fixed != 0) return fixed;
    return VariableNodeSpan(node);
}
// A UTFSET's ASCII map, its count of ranges, and range i's ends.
inline const uint8_t* AsciiMapOf(const uint8_t* node) {
    return OperandOf(node);
}
inline int32_t RangeCount(const uint8_t* node) {
    return OperandOf(node)[AsciiMapSize] | OperandOf(node)[AsciiMapSize + 1] << 8;
}
inline const uint8_t* RangesOf(const uint8_t* node) {
    return OperandOf(node) + AsciiMapSize + RangeCountSize;
}
inline char32_t ReadCodePoint(const uint8_t* p) {
    return char32_t{p[0]} | char32_t{p[1]} << 8 | char32_t{p[2]} << 16;
}
inline void WriteCodePoint(uint8_t* p, char32_t c) {
    p[0] = static_cast<uint8_t>(c);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c >> 16);
}
// Whether the UTFSET `node` holds the code point c (from U+0080 on): a binary search
// of its ranges.
inline bool UtfSetHas(const uint8_t* node, char32_t c) {
    const uint8_t* ranges = RangesOf(node);
    int32_t low = 0;
    int32_t high = RangeCount(node);
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        const uint8_t* range = ranges + middle * RangeSize;
        if (c < ReadCodePoint(range)) {
            high = middle;
        } else if (c > ReadCodePoint(range + CodePointSize)) {
            low = middle + 1;
        } else {
            return true;
        }
    }
    return false;
}
// The two-byte operand of the extended dialect's group nodes and back-references.
inline int NumberOf(const uint8_t* node) {
    return OperandOf(node)[0] | OperandOf(node)[1] << 8;
}
// The group a GROUPOPEN or GROUPCLOSE node (narrow or wide) opens or closes.
inline int GroupNumberOf(const uint8_t* node) {
    const uint8_t op = OpOf(node);
    if (op == GROUPOPENWIDE || op == GROUPCLOSEWIDE) return NumberOf(node);
    return IsGroupOpen(op) ? op - GROUPOPEN : op - GROUPCLOSE;
}
// The characters a STEPBACK moves back.
inline int StepBackLength(const uint8_t* node) {
    return NumberOf(node);
}
// The group a back-reference (narrow or wide) refers to.
inline int BackReferenceGroup(const uint8_t* node) {
    const uint8_t op = OpOf(node);
    return (op == BACKREFWIDE || op == BACKREFWIDECI) ? NumberOf(node) : OperandOf(node)[0];
}
inline bool BitmapHas(const uint8_t* bitmap, uint8_t c) {
    return (bitmap[c >> 3] >> (c & 7)) & 1;
}
inline void BitmapSet(uint8_t* bitmap, uint8_t c) {
    bitmap[c >> 3] = static_cast<uint8_t>(bitmap[c >> 3] | (1u << (c & 7)));
}

}  // namespace regexpr::detail::program
