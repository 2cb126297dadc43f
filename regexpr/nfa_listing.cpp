// regexpr/nfa_listing.cpp: a readable listing of an automaton, one instruction per
// line, for tests and for reading what a program became.
#include <initializer_list>
#include <string>
#include <string_view>

#include "regexpr/nfa.hpp"

namespace regexpr::detail::nfa {

namespace {

// A byte as itself when printable and not a bracket's own character, else as \xHH.
void AppendByte(std::string& out, int c) {
    // Space and 0x7F fall outside the range, so they are escaped along with control and high
    // bytes. Escaping '-', '\\' and ']' keeps a literal byte distinct from a range dash, an escape
    // or the closing bracket.
    if (c > ' ' && c < 0x7F && c != '-' && c != '\\' && c != ']') {
        out += static_cast<char>(c);
        return;
    }
    static constexpr std::string_view Digits = "0123456789ABCDEF";
    out += "\\x";
    // The high nibble goes first, then the low one: '-' is 0x2D, giving digits 2 and 13, hence
    // \x2D. The value must lie in 0..255 for this index to stay within the 16 digits.
    out += Digits[static_cast<size_t>(c >> 4)];
    out += Digits[static_cast<size_t>(c & 15)];
}

// The members of a byte test as ranges, in brackets.
std::string BytesName(const Instruction& instruction, const std::vector<program::CharSet>& sets) {
    // Members are found by probing Takes byte by byte, so the output is in ascending order with
    // adjacent members merged: a, b, c and x give [a-cx]. An instruction that takes no byte gives
    // [].
    std::string out = "[";
    // The counter is an int because a uint8_t would wrap at 255 and never reach 256.
    for (int c = 0; c < 256;) {
        if (!instruction.Takes(static_cast<uint8_t>(c), sets)) {
            ++c;
            continue;
        }
        // Extends the run while the next byte is also taken. The bound of 255 stops last + 1 from
        // becoming 256, which the cast would turn into byte 0.
        int last = c;
        while (last < 255 && instruction.Takes(static_cast<uint8_t>(last + 1), sets)) ++last;
        AppendByte(out, c);
        if (last > c) {
            out += '-';
            AppendByte(out, last);
        }
        c = last + 1;
    }
    return out + "]";
}

constexpr const char* ConditionName(Condition condition) {
    switch (condition) {
        case Condition::TextBegin:
            return "text-begin";
        case Condition::TextEnd:
            return "text-end";
        case Condition::WordBoundary:
            return "word-boundary";
        case Condition::NotWordBoundary:
            return "not-word-boundary";
        case Condition::EndBeforeNewline:
            return "end-before-newline";
        case Condition::LineBegin:
            return "line-begin";
        case Condition::LineEnd:
            return "line-end";
        case Condition::UnicodeWordBoundary:
            return "unicode-word-boundary";
        case Condition::UnicodeNotWordBoundary:
            return "unicode-not-word-boundary";
        case Condition::NotFollowedBy:
            return "not-followed-by";
    }
    // Reached only by a value that matches none of the cases, so a listing still comes out.
    return "?";
}

}  // namespace

std::string ListAutomaton(const Automaton& automaton) {
    if (!automaton.Built) return "(no automaton)\n";
    std::string out;
    // Pieces appended one by one: GCC's -Wrestrict misreads chains of operator+.
    const auto put = [&out](std::initializer_list<std::string_view> pieces) {
        // The views may point into temporary strings from to_string or BytesName; those live until
        // the end of the calling statement, so each piece must be copied into out here and no view
        // kept.
        for (const std::string_view piece : pieces) out += piece;
    };
    put({"start ", std::to_string(automaton.Start), "\n"});
    // Walks the code in index order rather than following jumps, so unreachable instructions are
    // listed too. The printed index is what the arrow targets refer to.
    for (size_t pc = 0; pc < automaton.Code.size(); ++pc) {
        const Instruction& instruction = automaton.Code[pc];
        const std::string next = std::to_string(instruction.Next);
        const std::string alt = std::to_string(instruction.Alt);
        put({std::to_string(pc), ": "});
        switch (instruction.Kind) {
            case Op::Bytes:
                put({"bytes ", BytesName(instruction, automaton.Sets), " -> ", next});
                break;
            case Op::Split:
                put({"split -> ", next, ", ", alt});
                break;
            case Op::Jump:
                put({"jump -> ", next});
                break;
            case Op::Save:
                // Here Alt is printed as the operand of the save, not as a second target.
                put({"save ", alt, " -> ", next});
                break;
            case Op::Assert:
                put({"assert ", ConditionName(instruction.Test)});
                if (instruction.Test == Condition::NotFollowedBy) {
                    // The automaton is const, so a copy is relabelled as a byte test before
                    // BytesName probes it; the set of bytes that must not follow is then printed
                    // like an ordinary one.
                    Instruction members = instruction;
                    members.Kind = Op::Bytes;
                    put({" ", BytesName(members, automaton.Sets)});
                }
                put({" -> ", next});
                break;
            case Op::Loop:
                // Set is printed as a plain number here, not expanded into bytes, and Alt is the
                // target labelled empty.
                put({"loop ", std::to_string(instruction.Set), " -> ", next, ", empty -> ", alt});
                break;
            case Op::Match:
                put({"match"});
                break;
            case Op::Fail:
                put({"fail"});
                break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace regexpr::detail::nfa
