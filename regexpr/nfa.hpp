// regexpr/nfa.hpp: the compiled program as a Thompson automaton over bytes, which the
// lazy DFA and the Pike VM run: every item becomes byte tests, every quantifier and
// alternation a prioritized split, so that the order of the splits is the order in which
// the backtracking matcher tries its paths. Built once per compiled pattern, immutable.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "regexpr/one_pass.hpp"
#include "regexpr/program.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

struct CompiledPattern;

namespace nfa {

// An automaton larger than this is not built: the DFA's states are sets of its
// instructions, and beyond a few tens of thousands each new state costs more than the
// backtracking matcher's whole try. Braces with large counts reach it first.
inline constexpr size_t InstructionsMax = 20000;

// Loops whose passes may take nothing are told apart by a bit each on a path.
inline constexpr size_t EmptyPassLoopsMax = 31;

enum class Op : uint8_t {
    Bytes,   // one byte in [Low, High], or in Sets[Set] when Set is not 0; then Next
    Split,   // Next first, Alt when Next's paths fail
    Jump,    // Next
    Save,    // capture slot Slot takes the position; then Next
    Assert,  // Next when the condition holds at the position
    Loop,    // the end of loop Set's pass: back to Next, or on to Alt when it took nothing
    Match,   // the whole program matched
    Fail,    // never matches
};

// The zero-width tests, each read from the bytes on both sides of a position.
enum class Condition : uint8_t {
    TextBegin,     // the start of the subject
    TextEnd,       // the end of the subject
    WordBoundary,  // a word byte on one side only (the pattern's \w)
    NotWordBoundary,
    EndBeforeNewline,     // the end, or before a line feed that ends the subject
    LineBegin,            // the start, or after a line feed that does not end the subject
    LineEnd,              // the end, or before a line feed
    UnicodeWordBoundary,  // over UTF-8 characters: only the Pike VM reads these
    UnicodeNotWordBoundary,
    NotFollowedBy,  // the end, or a byte out of Sets[Set]: the Pike VM alone reads it
};

// What a position's neighbours say, as bits: the DFA keeps the side it has read in its
// state and learns the other from the next symbol.
enum ContextBit : uint8_t {
    AtBegin = 1,
    AtEnd = 2,
    WordBefore = 4,
    WordAfter = 8,
    NewlineBefore = 16,
    NewlineAfter = 32,
    FinalNewlineAfter = 64,  // the byte after is a line feed, the subject's last byte
};
inline constexpr uint8_t BeforeBits = AtBegin | WordBefore | NewlineBefore;
inline constexpr uint8_t AfterBits = AtEnd | WordAfter | NewlineAfter | FinalNewlineAfter;

constexpr bool Holds(Condition condition, uint8_t context) {
    switch (condition) {
        case Condition::TextBegin:
            return context & AtBegin;
        case Condition::TextEnd:
            return context & AtEnd;
        case Condition::WordBoundary:
            return !(context & WordBefore) != !(context & WordAfter);
        case Condition::NotWordBoundary:
            return !(context & WordBefore) == !(context & WordAfter);
        case Condition::EndBeforeNewline:
            return context & (AtEnd | FinalNewlineAfter);
        case Condition::LineBegin:
            return (context & AtBegin) || ((context & NewlineBefore) && !(context & AtEnd));
        case Condition::LineEnd:
            return context & (AtEnd | NewlineAfter);
        default:
            return false;
    }
}

struct Instruction {
    Op Kind = Op::Fail;
    Condition Test = Condition::TextBegin;  // Assert
    uint8_t Low = 0;                        // Bytes
    uint8_t High = 0;
    uint16_t Set = 0;   // Bytes: an index into Sets, 0 for the range; Loop: the loop
    uint32_t Next = 0;  // Bytes, Split, Jump, Save, Assert
    uint32_t Alt = 0;   // Split: the later way; Save: the slot

    bool Takes(uint8_t c, const std::vector<program::CharSet>& sets) const {
        return Set != 0 ? program::BitmapHas(sets[Set].data(), c)
                        : static_cast<uint8_t>(c - Low) <= static_cast<uint8_t>(High - Low);
    }
};

// Where a search may begin a match of its own accord, besides the start of an
// anchored search: anywhere (the end included), anywhere but on a byte that continues a
// UTF-8 character, or (the classic dialect) only where a first character stands, never
// at the end.
enum class StartRule : uint8_t { Anywhere, NotContinuation, FirstChars };

struct Automaton {
    // Whether the automaton stands for the program: false for a program with
    // back-references, look-arounds, atomic groups or loop passes that may be empty,
    // which the backtracking matcher alone reads, and for one past InstructionsMax.
    bool Built = false;
    // Whether the DFA can run it: false when it tests Unicode word boundaries or what
    // follows a possessive repeat.
    bool ForDfa = false;
    std::vector<Instruction> Code;
    std::vector<program::CharSet> Sets{1};  // Sets[0] is never read
    uint32_t Start = 0;
    uint32_t Slots = 2;  // two per group and two for the whole match
    StartRule Starts = StartRule::Anywhere;
    bool Anchored = false;          // a search tries its start alone (the program begins with ^)
    program::CharSet FirstChars{};  // for StartRule::FirstChars
    program::CharSet WordSet{};  // what WordBefore and WordAfter read; empty when none tests them
    bool TestsLines = false;     // whether a condition reads NewlineBefore or NewlineAfter

    // Bytes that every instruction and condition treats alike share a class, so that a
    // DFA state needs one transition per class; classes are numbered from 0.
    std::array<uint8_t, 256> ByteClass{};
    uint32_t ByteClasses = 1;
    std::array<uint8_t, 256> Representative{};  // the first byte of each class

    // The edges backwards, for the DFA that finds where a match starts: for each
    // instruction, those that lead to it without a byte (Jump, Split, Save, Assert) and
    // those that lead to it by taking one (Bytes), as ranges of From into the lists.
    std::vector<uint32_t> EmptyFrom;
    std::vector<uint32_t> EmptyPredecessors;
    std::vector<uint32_t> ByteFrom;
    std::vector<uint32_t> BytePredecessors;
    std::vector<uint32_t> Matches;  // the Match instructions
    // The bytes every match takes when all take as many, else -1: then a match's start
    // lies that far before its end, and the DFA need not look for it.
    int64_t MatchLength = -1;
    // Every match ends at the end of the subject ($ in the classic dialect, \z): a
    // search then looks backward from there alone.
    bool EndAnchored = false;
    bool Conditions = false;  // whether any instruction is an Assert
    // Every match is the search plan's literal and nothing else: where it stands, it is
    // the match.
    bool MatchIsLiteral = false;

    // The one-pass table that reads the groups of a match, when the program has groups
    // and every byte leaves a match one way to go on.
    OnePass Captures;

    // The context bits a byte gives the position after it, and the one before it (the
    // last byte of the subject, when a line feed, also FinalNewlineAfter).
    uint8_t ContextBefore(uint8_t byte) const {
        return static_cast<uint8_t>((program::BitmapHas(WordSet.data(), byte) ? WordBefore : 0) |
                                    (byte == '\n' && TestsLines ? NewlineBefore : 0));
    }
    uint8_t ContextAfter(uint8_t byte, bool last) const {
        return static_cast<uint8_t>((program::BitmapHas(WordSet.data(), byte) ? WordAfter : 0) |
                                    (byte == '\n' && TestsLines ? NewlineAfter : 0) |
                                    (byte == '\n' && last ? FinalNewlineAfter : 0));
    }
    // Whether the start rule lets a search that is not anchored begin a match before
    // `next`, a byte or EndOfSubject.
    static constexpr int EndOfSubject = -1;
    bool MayStartBefore(int next) const {
        switch (Starts) {
            case StartRule::Anywhere:
                return true;
            case StartRule::NotContinuation:
                return next == EndOfSubject || !utf8::IsContinuation(static_cast<uint8_t>(next));
            case StartRule::FirstChars:
                return next != EndOfSubject &&
                       program::BitmapHas(FirstChars.data(), static_cast<uint8_t>(next));
        }
        return false;
    }
};

// The automaton of a finished program and plan; one not Built when the program holds
// what the automaton cannot express.
Automaton BuildAutomaton(const CompiledPattern& pattern);

// nfa_listing.cpp: one line per instruction, "pc: kind operands -> next".
std::string ListAutomaton(const Automaton& automaton);

}  // namespace nfa
}  // namespace regexpr::detail
