// regexpr/compiled.hpp: the compiled pattern, what the compiler produces and the
// matcher reads: the program bytes, the settings they were compiled with and the
// tables derived from them. Immutable once built, so any number of searches on any
// number of threads may share one. Tables hold offsets into the program, never
// pointers; the pattern is never copied or moved (what it publishes forbids both).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/common.hpp"
#include "regexpr/dump.hpp"
#include "regexpr/memo_rows.hpp"
#include "regexpr/modifiers.hpp"
#include "regexpr/nfa.hpp"
#include "regexpr/program.hpp"
#include "regexpr/published_once.hpp"
#include "regexpr/search_plan.hpp"
#include "regexpr/small_list.hpp"

namespace regexpr::detail {

using program::CharSet;

// The bit that tells the two cases of an ASCII letter apart, and those of most
// Cyrillic letters of Windows-1251.
inline constexpr uint8_t CaseBit = 0x20;

// The members of a class escape (\s, \w) as a compilation reads them: a copy of the
// caller's text, or a dialect's default, which lives as long as the program and is only
// referred to, so that a compilation with the defaults copies nothing.
class ClassChars {
  public:
    ClassChars() = default;
    ClassChars(std::string text) : Owned(std::move(text)) {}
    ClassChars(std::string_view text) : Owned(text) {}
    ClassChars(const char* text) : Owned(text) {}
    // `text` outlives every compilation.
    static ClassChars Static(std::string_view text) {
        ClassChars chars;
        chars.Fixed = text.data();
        chars.FixedSize = text.size();
        return chars;
    }

    operator std::string_view() const {
        return Fixed != nullptr ? std::string_view(Fixed, FixedSize) : std::string_view(Owned);
    }
    bool operator==(const ClassChars& other) const {
        return std::string_view(*this) == std::string_view(other);
    }

  private:
    std::string Owned;
    const char* Fixed = nullptr;  // the static text, when it is one
    size_t FixedSize = 0;
};

// What a compilation depends on besides the expression.
struct CompileSettings {
    Dialect Syntax = Dialect::Classic;
    int32_t Modifiers = 0;
    ClassChars SpaceChars = ClassChars::Static(DefaultSpaceChars);
    ClassChars WordChars = ClassChars::Static(DefaultWordChars);
    CaseFlipFunction CaseFlip = FlipCase;
    void* CaseFlipContext = nullptr;

    bool operator==(const CompileSettings&) const = default;
};

// What may follow a simple repeat: the characters at which the rest of the program
// can go on after it. A count is tried only where one of them stands.
struct RepeatFollow {
    uint32_t Offset;  // of the repeat node
    bool Possessive;  // no character the operand takes can follow
    CharSet Allowed;
};

// A LOOPBACK node, and where a pass of its loop's body that consumed nothing goes on
// (the extended dialect's rule), or 0 where such a pass fails.
struct LoopNode {
    uint32_t Offset;
    uint32_t Exit;
};

// What the backtracking matcher alone reads of a program: made from the program by the
// first search that backtracks (CompiledPattern::Backtracking), so that a pattern whose
// searches the automata serve never pays for it.
struct BacktrackTables {
    MemoRows Memo;                      // the nodes the failure memo records
    std::vector<RepeatFollow> Follows;  // sorted by offset
    // The offset of the possessive simple repeat of single bytes that every try begins
    // with, inside groups that open at the try's start, or 0. A failed try then tells
    // which starts inside the run it counted would fail the same way (matcher.cpp).
    uint32_t CapturedLeadingRun = 0;
    // The lowest and the highest byte its operand takes, when it takes every byte in
    // between and no other: a try then counts the run sixteen bytes at a time.
    std::optional<std::array<uint8_t, 2>> LeadingRunRange;

    // The index in Follows of the follow set of the repeat node at `offset`, or -1.
    int32_t FindFollow(uint32_t offset) const {
        const auto found = std::lower_bound(
            Follows.begin(), Follows.end(), offset,
            [](const RepeatFollow& entry, uint32_t value) { return entry.Offset < value; });
        if (found == Follows.end() || found->Offset != offset) return -1;
        return static_cast<int32_t>(found - Follows.begin());
    }
};

// The loops a compiled pattern lists in itself (SmallList): few expressions hold more,
// and a compilation then allocates nothing for them.
inline constexpr size_t InlineLoopsMax = 8;

struct CompiledPattern {
    // The program, byte 0 ProgramMagic, in a block of its own: a pattern that also held
    // its program would outgrow the blocks that allocators keep at hand per thread, and
    // cost more to make and to free than both.
    std::unique_ptr<uint8_t[]> ProgramStore;
    int32_t Size = 0;
    // The opcodes the program may hold: every one it holds, and perhaps a few a node
    // held before its form changed.
    program::OpcodeSet Opcodes{};
    int32_t Groups = 0;            // capture groups in the program
    bool EmptyLoopPasses = false;  // a loop body can match the empty string (extended)
    bool Utf8 = false;             // searches step over UTF-8 characters, never into one
    std::vector<std::string>
        GroupNames;  // GroupNames[n] names group n; empty when unnamed (or the whole vector empty)
    // Written whole by the compilation before anything reads it, and so not zeroed first.
    program::CharSet WordSet;  // the members of \w, which \b and \B read
    CompileSettings Settings;
    // Settings.CaseFlip applied to every byte: a dialect's default table, which every
    // pattern shares and none owns, or the pattern's own for a caller's function.
    const CaseFlips& FlipTable() const { return *Flip; }
    std::shared_ptr<const CaseFlips> Flip;

    SearchPlan Plan;  // where a search tries positions
    // The LOOPBACK nodes, sorted by offset.
    SmallList<LoopNode, InlineLoopsMax> Loops;
    // No back-reference and no loop body that can match the empty string: the failure
    // memo may record the program (memo_rows.hpp), and no loop needs to remember where
    // its last pass ended.
    bool Memoizable = false;
    // How far before a try's start its look-behinds may read: the widths of all of them
    // together, which bounds any nesting.
    int64_t LookBehindReach = 0;
    // Sorted offsets of the look-arounds and atomic groups whose body holds a group.
    std::vector<uint32_t> CapturingSubmatches;
    // How the expression wrote each UTFSET, for the listing.
    std::vector<SetSource> SetSources;
    // The program as an automaton for the DFA and the Pike VM (Built when it can be
    // one), made by the first search that asks for it, so that a compilation pays
    // nothing for it; any number of threads may ask at once (published_once.hpp).
    // Inline: every search asks for it.
    const nfa::Automaton& Automata() const {
        if (const nfa::Automaton* built = BuiltAutomaton.Get()) return *built;
        return BuildAutomata();
    }
    const nfa::Automaton& BuildAutomata() const;
    PublishedOnce<nfa::Automaton> BuiltAutomaton;
    // The backtracker's tables, made and published the same way by the first search
    // that backtracks.
    const BacktrackTables& Backtracking() const {
        if (const BacktrackTables* built = BuiltTables.Get()) return *built;
        return PublishBacktracking(MakeBacktrackTables());
    }
    BacktrackTables MakeBacktrackTables() const;
    // Publishes `tables` unless a search published its own first; the tables in use.
    // Tests publish tables of their own making before any search.
    const BacktrackTables& PublishBacktracking(BacktrackTables tables) const {
        return BuiltTables.Publish(std::move(tables));
    }
    PublishedOnce<BacktrackTables> BuiltTables;
    // Tells the compiled patterns apart for the caches of the DFA, which a scratch
    // keeps for the last pattern it searched with.
    uint64_t Identity = 0;

    const uint8_t* Program() const { return ProgramStore.get(); }
    const uint8_t* At(uint32_t offset) const { return Program() + offset; }
    uint32_t OffsetOf(const uint8_t* node) const { return static_cast<uint32_t>(node - Program()); }
    std::string_view ProgramBytes() const {
        return {reinterpret_cast<const char*>(Program()), static_cast<size_t>(Size)};
    }
    // Whether a pass of a loop can consume nothing, so that the matcher must remember
    // where each loop's last pass ended: a back-reference to an empty capture can, and
    // in the extended dialect a body that can match the empty string (memo_rows.hpp).
    bool LoopPassMayBeEmpty() const { return !Memoizable; }

    // Whether the body of the submatch node `node` holds a capture group.
    bool Captures(const uint8_t* node) const {
        return std::binary_search(CapturingSubmatches.begin(), CapturingSubmatches.end(),
                                  OffsetOf(node));
    }

    // The index in Loops of a LOOPBACK node.
    size_t LoopIndex(const uint8_t* node) const {
        const std::span<const LoopNode> loops = Loops.Items();
        const auto found = std::lower_bound(
            loops.begin(), loops.end(), OffsetOf(node),
            [](const LoopNode& loop, uint32_t offset) { return loop.Offset < offset; });
        return static_cast<size_t>(found - loops.begin());
    }
    // The first node of the program's only top-level alternative, or null when it has
    // two or more. The extended dialect's leading flag groups, (?i) and the like, match
    // nothing and are passed; the classic dialect's hints read the first node as it stands.
    const uint8_t* OnlyAlternativeStart() const {
        const uint8_t* top = Program() + 1;
        const uint8_t* afterTop = program::Successor(top);
        if (afterTop == nullptr || program::OpOf(afterTop) != program::PROGEND) return nullptr;
        const uint8_t* first = program::OperandOf(top);
        if (Settings.Syntax == Dialect::Extended) {
            while (program::OpOf(first) == program::REMARK && program::Successor(first) != nullptr)
                first = program::Successor(first);
        }
        return first;
    }

    // The public view of the plan.
    SearchHints Hints() const {
        SearchHints hints;
        hints.FirstChars = Plan.FirstChars;
        hints.StartChar =
            Plan.Kind == StartKind::Literal ? static_cast<unsigned char>(Plan.Literal[0]) : 0;
        hints.Anchored = Plan.Kind == StartKind::Anchored;
        hints.MustLiteral = Plan.MustLiteral;
        hints.Candidates = CandidateFinder(std::make_shared<const SearchPlan>(Plan));
        hints.Automata = Automata().Built;
        return hints;
    }
};

}  // namespace regexpr::detail
