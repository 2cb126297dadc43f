// regexpr/nfa_listing.cpp: a readable listing of an automaton, one instruction per
// line, for tests and for reading what a program became.
#include <string>

#include "regexpr/nfa.hpp"

namespace regexpr::detail::nfa {

namespace {

std::string ByteName(int c) {
    if (c > ' ' && c < 0x7F && c != '-' && c != '\\' && c != ']')
        return std::string(1, static_cast<char>(c));
    static constexpr char Digits[] = "0123456789ABCDEF";
    return std::string("\\x") + Digits[c >> 4] + Digits[c & 15];
}

// The members of a byte test as ranges, in brackets.
std::string BytesName(const Instruction& instruction, const std::vector<program::CharSet>& sets) {
    std::string out = "[";
    for (int c = 0; c < 256;) {
        if (!instruction.Takes(static_cast<uint8_t>(c), sets)) {
            ++c;
            continue;
        }
        int last = c;
        while (last < 255 && instruction.Takes(static_cast<uint8_t>(last + 1), sets)) ++last;
        out += ByteName(c);
        if (last > c) out += "-" + ByteName(last);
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
    return "?";
}

}  // namespace

std::string ListAutomaton(const Automaton& automaton) {
    if (!automaton.Built) return "(no automaton)\n";
    std::string out = "start " + std::to_string(automaton.Start) + "\n";
    for (size_t pc = 0; pc < automaton.Code.size(); ++pc) {
        const Instruction& instruction = automaton.Code[pc];
        out += std::to_string(pc) + ": ";
        const std::string next = std::to_string(instruction.Next);
        switch (instruction.Kind) {
            case Op::Bytes:
                out += "bytes " + BytesName(instruction, automaton.Sets) + " -> " + next;
                break;
            case Op::Split:
                out += "split -> " + next + ", " + std::to_string(instruction.Alt);
                break;
            case Op::Jump:
                out += "jump -> " + next;
                break;
            case Op::Save:
                out += "save " + std::to_string(instruction.Alt) + " -> " + next;
                break;
            case Op::Assert:
                out += std::string("assert ") + ConditionName(instruction.Test);
                if (instruction.Test == Condition::NotFollowedBy) {
                    Instruction members = instruction;
                    members.Kind = Op::Bytes;
                    out += " " + BytesName(members, automaton.Sets);
                }
                out += " -> " + next;
                break;
            case Op::Loop:
                out += "loop " + std::to_string(instruction.Set) + " -> " + next + ", empty -> " +
                       std::to_string(instruction.Alt);
                break;
            case Op::Match:
                out += "match";
                break;
            case Op::Fail:
                out += "fail";
                break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace regexpr::detail::nfa
