// regexpr/dump.cpp: the program listing, one line per node, in the order the nodes lie
// in the buffer:
//   "  6: LITERAL \"ab\" -> 26"
// the offset, the opcode name, the operand in readable form and the offset the link
// leads to. A simple repeat's operand node follows it, indented. Any byte that is no
// opcode, and any node that runs past the buffer, raises RegexError 1011.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "regexpr/common.hpp"
#include "regexpr/dump.hpp"
#include "regexpr/errors.hpp"
#include "regexpr/program.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr {

using namespace detail::program;

namespace {

// A listing carries no position: the error names the program, not an expression.
[[noreturn]] void Corrupted() {
    throw RegexError::FromCode(CodeOf(ErrorCode::DumpCorruptedOpcode), 0);
}

void AppendEscaped(std::string& out, uint8_t c, std::string_view special) {
    if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    } else {
        if (special.find(static_cast<char>(c)) != std::string_view::npos) out += '\\';
        out += static_cast<char>(c);
    }
}

// Members as ranges, in brackets; a set of more than half the codes is shown
// through the codes it lacks, as [^...].
std::string SetText(const std::vector<bool>& member) {
    int count = 0;
    for (bool m : member) count += m ? 1 : 0;
    const bool negate = count > 128;
    std::string out = negate ? "[^" : "[";
    for (int c = 0; c < 256;) {
        if (member[c] == negate) {
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < 256 && member[last + 1] != negate) ++last;
        AppendEscaped(out, static_cast<uint8_t>(c), "]\\-^");
        if (last - c >= 2) out += '-';
        if (last > c) AppendEscaped(out, static_cast<uint8_t>(last), "]\\-^");
        c = last + 1;
    }
    out += ']';
    return out;
}

// Appends " n". Written piecewise: GCC 12 at -O3 reports a false -Wrestrict on
// `" " + std::to_string(n)`.
void AppendNumber(std::string& text, int n) {
    text += ' ';
    text += std::to_string(n);
}

class Lister {
  public:
    Lister(std::string_view program, Dialect dialect, std::span<const detail::SetSource> sources)
        : Bytes(reinterpret_cast<const uint8_t*>(program.data())),
          Size(program.size()),
          NulIsMember(dialect == Dialect::Extended),
          Sources(sources) {}

    std::string Run() {
        if (Size == 0) return {};
        if (Bytes[0] != ProgramMagic) Corrupted();
        Out += Line(0, "MAGIC 216", 0, 0);
        size_t at = 1;
        while (at < Size) at = Node(at, 0);
        return Out;
    }

  private:
    // Lists the node at `at` and returns the offset after it (after its operand node
    // for a simple repeat).
    size_t Node(size_t at, int depth) {
        Need(at, NodeHeaderSize);
        const uint8_t* node = Bytes + at;
        const uint8_t op = OpOf(node);
        if (!IsEmittable(op)) Corrupted();
        std::string text = OpcodeName(op);
        const Operand kind = OpcodeTable.Entry[op].Kind;
        size_t next = AppendOperand(text, at, op, kind);
        Out += Line(at, text, LinkOf(node), depth);
        if (kind == Operand::Node || kind == Operand::Braces) next = RepeatedNode(next, depth);
        return next;
    }

    // Appends the operand of the node at `at` in readable form and returns the
    // offset after it.
    size_t AppendOperand(std::string& text, size_t at, uint8_t op, Operand kind) {
        const size_t operand = at + NodeHeaderSize;
        switch (kind) {
            case Operand::Text:
                return AppendText(text, operand);
            case Operand::Small:
                return AppendSmallSet(text, operand);
            case Operand::Bitmap:
                return AppendBitmap(text, operand);
            case Operand::Group:
                return AppendBackReference(text, operand);
            case Operand::Number:
                return AppendWideNumber(text, at, op);
            case Operand::Braces:
                return AppendBraces(text, at);
            case Operand::Ranges:
                return AppendRanges(text, at);
            default:
                AppendGroupNumber(text, op);
                return operand;
        }
    }

    // The characters up to the 0 byte, quoted.
    size_t AppendText(std::string& text, size_t operand) {
        const uint8_t* first = Bytes + operand;
        const void* nul = std::memchr(first, 0, Size - operand);
        if (nul == nullptr) Corrupted();
        const auto length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - first);
        text += " \"";
        for (size_t i = 0; i < length; ++i) AppendEscaped(text, first[i], "\"\\");
        text += '"';
        return operand + length + 1;
    }

    // A SMALLSETOUT lists the characters it excludes, as a SMALLSETIN those it holds.
    size_t AppendSmallSet(std::string& text, size_t operand) {
        Need(operand, SmallSetSize);
        std::vector<bool> member(256, false);
        for (int i = 0; i < SmallSetSize; ++i) {
            const uint8_t c = Bytes[operand + i];
            if (c != 0 || NulIsMember) member[c] = true;
        }
        text += ' ';
        text += SetText(member);
        return operand + SmallSetSize;
    }

    size_t AppendBitmap(std::string& text, size_t operand) {
        Need(operand, BitmapSize);
        std::vector<bool> member(256, false);
        for (int c = 0; c < 256; ++c)
            member[c] = BitmapHas(Bytes + operand, static_cast<uint8_t>(c));
        text += ' ';
        text += SetText(member);
        return operand + BitmapSize;
    }

    // A UTFSET: its ASCII members as a byte set would list them, then its ranges of
    // code points, the first RangesListedMax of them.
    size_t AppendRanges(std::string& text, size_t at) {
        Need(at + NodeHeaderSize, AsciiMapSize + RangeCountSize);
        const uint8_t* node = Bytes + at;
        const auto count = static_cast<size_t>(RangeCount(node));
        Need(at + NodeHeaderSize + AsciiMapSize + RangeCountSize, count * RangeSize);
        const auto source = std::lower_bound(
            Sources.begin(), Sources.end(), at,
            [](const detail::SetSource& s, size_t offset) { return s.Offset < offset; });
        if (source != Sources.end() && source->Offset == at) AppendSource(text, source->Text);
        std::vector<bool> member(256, false);
        bool ascii = false;
        for (int c = 0; c < 0x80; ++c) {
            member[c] = BitmapHas(AsciiMapOf(node), static_cast<uint8_t>(c));
            ascii = ascii || member[c];
        }
        if (ascii) {
            text += ' ';
            text += SetText(member);
        }
        for (size_t i = 0; i < count && i < RangesListedMax; ++i) {
            const uint8_t* range = RangesOf(node) + i * RangeSize;
            const char32_t first = ReadCodePoint(range);
            const char32_t last = ReadCodePoint(range + CodePointSize);
            text += ' ';
            AppendCodePoint(text, first);
            if (last != first) {
                text += '-';
                AppendCodePoint(text, last);
            }
        }
        if (count > RangesListedMax) text += " (" + std::to_string(count) + " ranges)";
        return at + static_cast<size_t>(NodeSpan(node));
    }

    // How the expression wrote the set, quoted: its UTF-8 characters as they are, other
    // bytes as a literal lists them, the first SourceListedMax bytes of a long one.
    static void AppendSource(std::string& text, std::string_view written) {
        text += " '";
        const std::string_view shown = written.substr(0, SourceListedMax);
        for (size_t i = 0; i < shown.size();) {
            char32_t c = 0;
            const int length =
                detail::utf8::Decode(shown.data() + i, shown.data() + shown.size(), c);
            if (length > 1) {
                text.append(shown.substr(i, static_cast<size_t>(length)));
                i += static_cast<size_t>(length);
            } else {
                AppendEscaped(text, static_cast<uint8_t>(shown[i++]), "'");
            }
        }
        text += written.size() > SourceListedMax ? "...'" : "'";
    }

    static void AppendCodePoint(std::string& text, char32_t c) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        text += name;
    }

    size_t AppendBackReference(std::string& text, size_t operand) {
        Need(operand, 1);
        text += " \\";
        text += std::to_string(Bytes[operand]);
        return operand + 1;
    }

    // The bounds as {min,max}, an open maximum as "inf"; the operand node follows them.
    size_t AppendBraces(std::string& text, size_t at) {
        Need(at, BracesOperandOffset);
        const uint8_t* node = Bytes + at;
        const int32_t max = BracesMax(node);
        text += " {";
        text += std::to_string(BracesMin(node));
        text += ',';
        text += max == BracesOpenMax ? std::string("inf") : std::to_string(max);
        text += '}';
        return at + BracesOperandOffset;
    }

    static void AppendGroupNumber(std::string& text, uint8_t op) {
        if (IsGroupOpen(op)) AppendNumber(text, op - GROUPOPEN);
        if (IsGroupClose(op)) AppendNumber(text, op - GROUPCLOSE);
    }

    // A wide group node's number, or a wide back-reference as \n.
    size_t AppendWideNumber(std::string& text, size_t at, uint8_t op) {
        Need(at + NodeHeaderSize, NumberSize);
        const int n = NumberOf(Bytes + at);
        if (IsBackReference(op)) {
            text += " \\";
            text += std::to_string(n);
        } else {
            AppendNumber(text, n);
        }
        return at + NodeHeaderSize + NumberSize;
    }

    // Lists a simple repeat's operand node, one level deeper, and returns the offset
    // after it.
    size_t RepeatedNode(size_t at, int depth) {
        // Anything else under a repeat, a nested repeat above all, comes from no
        // compilation; refusing it also keeps this recursion one level deep.
        if (at >= Size || !IsRepeatOperand(Bytes[at])) Corrupted();
        return Node(at, depth + 1);
    }

    std::string Line(size_t at, const std::string& text, int32_t link, int depth) {
        char offset[24];
        std::snprintf(offset, sizeof offset, "%4zu: ", at);
        std::string line = offset;
        line.append(static_cast<size_t>(2 * depth), ' ');
        line += text;
        if (link != 0) line += " -> " + std::to_string(static_cast<int64_t>(at) + link);
        line += '\n';
        return line;
    }

    void Need(size_t at, size_t bytes) {
        if (at + bytes > Size) Corrupted();
    }

    // A listing names this many ranges of a UTFSET: a property has hundreds.
    static constexpr size_t RangesListedMax = 8;
    // And this many bytes of how the expression wrote it: a bracket may be long.
    static constexpr size_t SourceListedMax = 40;

    const uint8_t* Bytes;
    size_t Size;
    bool NulIsMember;
    std::span<const detail::SetSource> Sources;
    std::string Out;
};

}  // namespace

std::string DumpProgram(std::string_view program) {
    return Lister(program, Dialect::Classic, {}).Run();
}

std::string detail::ListProgram(std::string_view program, Dialect dialect,
                                std::span<const detail::SetSource> sources) {
    return Lister(program, dialect, sources).Run();
}

}  // namespace regexpr
