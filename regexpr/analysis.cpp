// regexpr/analysis.cpp: the analysis of a finished program (analysis.hpp): how every match
// begins, which the search plan is chosen from, where the LOOPBACK nodes are and the
// memo's rows. One function per thing derived; none needs the compiler.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "regexpr/analysis.hpp"
#include "regexpr/first_chars.hpp"
#include "regexpr/fixed_prefix.hpp"
#include "regexpr/program.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// The characters a match can begin with; false on a byte no compilation emits. The
// classic dialect tries a program only where one of them stands, even one that can
// match the empty string; the extended dialect tries such a program everywhere.
bool FindFirstChars(const CompiledPattern& pattern, StartFacts& facts) {
    NodeMarks marks(static_cast<size_t>(pattern.Size));
    const uint8_t* program = pattern.Program();
    const WalkOptions options{.EndMeansAnything = pattern.Settings.Syntax == Dialect::Extended};
    const WalkEnd end =
        WalkFirstChars(program, program + 1, pattern.FlipTable(), marks, facts.FirstChars, options);
    if (end == WalkEnd::Anything) {
        facts.FirstChars.fill(0xFF);
        facts.MatchesEmpty = true;
    }
    return end != WalkEnd::Corrupt;
}

// The distinct pairs of characters that begin the branches of the alternation whose
// chain starts at `chain`, folded when a branch ignores case (see SearchPlan::Pairs);
// none when a branch does not begin with a literal of two or more characters, or when
// the case flip of one of those characters changes more than CaseBit.
void FindPairsOfChain(const uint8_t* chain, const std::array<uint8_t, 256>& flip,
                      StartFacts& facts) {
    std::vector<std::array<char, 2>> pairs;
    bool folded = false;
    for (const uint8_t* alternative = chain; alternative != nullptr;
         alternative = NextInChain(alternative)) {
        const uint8_t* branch = OperandOf(alternative);
        if (OpOf(branch) != LITERAL && OpOf(branch) != LITERALCI) return;
        const uint8_t* text = TextOf(branch);
        if (text[0] == 0 || text[1] == 0) return;
        if (OpOf(branch) == LITERALCI) {
            for (const uint8_t c : {text[0], text[1]}) {
                if (((c ^ flip[c]) & ~CaseBit) != 0) return;
            }
            folded = true;
        }
        pairs.push_back({static_cast<char>(text[0]), static_cast<char>(text[1])});
    }
    // An exact pair folded is still found where it stands, with a few more tries.
    if (folded) {
        for (auto& pair : pairs) {
            for (char& c : pair) c = static_cast<char>(static_cast<uint8_t>(c) | CaseBit);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    facts.Pairs = std::move(pairs);
    facts.PairsFold = folded ? CaseBit : 0;
}

// How deep the search for branch keys follows an alternation nested at the start of a
// branch; deeper ones give the set up, as a program that nests further is rare.
constexpr int KeyChainDepthMax = 8;

bool AddKeysOfChain(const uint8_t* chain, int depth, std::vector<LiteralKey>& keys);

// Adds the literal every match of the branch that begins at `node` begins with, or
// the keys of the alternation it begins with; false when it begins otherwise. Groups
// that open, remarks and empty nodes consume nothing and are passed.
bool AddKeysOfBranch(const uint8_t* node, int depth, std::vector<LiteralKey>& keys) {
    while (node != nullptr) {
        const uint8_t op = OpOf(node);
        if (op == LITERAL || op == LITERALCI) {
            keys.push_back({TextView(node), op == LITERALCI});
            return true;
        }
        if (op == ALTERNATIVE) {
            if (NextInChain(node) != nullptr) return AddKeysOfChain(node, depth + 1, keys);
            node = OperandOf(node);
        } else if (IsGroupOpen(op) || op == REMARK || op == EMPTY) {
            node = Successor(node);
        } else {
            return false;
        }
    }
    return false;
}

bool AddKeysOfChain(const uint8_t* chain, int depth, std::vector<LiteralKey>& keys) {
    if (depth > KeyChainDepthMax) return false;
    for (const uint8_t* alternative = chain; alternative != nullptr;
         alternative = NextInChain(alternative)) {
        if (!AddKeysOfBranch(OperandOf(alternative), depth, keys)) return false;
    }
    return true;
}

// The literals the branches of the alternation whose chain starts at `chain` begin
// with (see StartFacts::Keys); none when a branch begins otherwise.
void FindKeysOfChain(const uint8_t* chain, StartFacts& facts) {
    std::vector<LiteralKey> keys;
    if (AddKeysOfChain(chain, 0, keys)) facts.Keys = std::move(keys);
}

// Every match begins as one of the alternatives of the first chain of two or more
// that the program reaches through nothing but single alternatives and groups that
// open, none of which consumes a character. (A quantifier would stand before such a
// group, and one alternative that begins with a literal has its start literal.)
void FindStartPairs(const CompiledPattern& pattern, StartFacts& facts) {
    for (const uint8_t* node = pattern.Program() + 1; node != nullptr;) {
        if (OpOf(node) == ALTERNATIVE) {
            if (NextInChain(node) != nullptr) {
                FindKeysOfChain(node, facts);
                return FindPairsOfChain(node, pattern.FlipTable(), facts);
            }
            node = OperandOf(node);
        } else if (IsGroupOpen(OpOf(node))) {
            node = Successor(node);
        } else {
            return;
        }
    }
}

// A program that begins with an unbounded repeat of one character: the offset of the
// repeat's operand (see SearchPlan::LeadingRun), or 0.
uint32_t LeadingRunOperand(const CompiledPattern& pattern, const uint8_t* first) {
    const uint8_t op = OpOf(first);
    if (!IsSimpleRepeat(op) || (op == BRACES && BracesMax(first) != BracesOpenMax)) return 0;
    const uint8_t* operand = RepeatOperand(first);
    return IsBackReference(OpOf(operand)) ? 0 : pattern.OffsetOf(operand);
}

// The longest literal piece of the alternative that begins at `first`, which every
// match holds at or after its start. The walk meets only the literal pieces outside
// every group, loop and option; of equally long ones the last wins.
std::string_view RequiredLiteral(const uint8_t* first) {
    std::string_view best;
    for (const uint8_t* node = first; node != nullptr; node = Successor(node)) {
        if (OpOf(node) != LITERAL) continue;
        const std::string_view text = TextView(node);
        if (text.size() >= best.size()) best = text;
    }
    return best;
}

// What the only alternative, which begins at `first`, tells of every match.
void FindStartOfOnlyAlternative(const CompiledPattern& pattern, const uint8_t* first, int topFlags,
                                StartFacts& facts) {
    facts.Anchored = OpOf(first) == LINEBEGIN;
    if (OpOf(first) == LITERAL) facts.Literal = TextView(first);
    // A caseless literal of one character is found as well by the first-character scan.
    if (OpOf(first) == LITERALCI && TextView(first).size() >= 2)
        facts.CaselessLiteral = TextView(first);
    facts.LeadingRun = LeadingRunOperand(pattern, first);
    // Only where the alternative begins with a repeat, whose first characters say
    // little, is a search for the literal worth its cost.
    if ((topFlags & STARSTART) && HoldsOpcode(pattern.Opcodes, LITERAL))
        facts.MustLiteral = RequiredLiteral(first);
}

// The longest UTF-8 character, in bytes.
constexpr int64_t Utf8CharBytesMax = 4;

// A loop's choice in the extended dialect: a chain of two alternatives, one of which
// leads out through a lone EMPTY while the other is the LOOPBACK itself (X+ and X+?)
// or holds the body whose LOOPBACK leads back to the chain (X* and X*?). A pass of the
// loop's body that consumed nothing goes on at the EMPTY, as PCRE2 does.
struct LoopChoice {
    uint32_t Head;  // the chain's first ALTERNATIVE
    uint32_t Stay;  // the operand of the alternative that stays in the loop
    uint32_t Exit;  // the EMPTY
};

// The choice whose chain begins at `head`, if it is one.
std::optional<LoopChoice> LoopChoiceAt(const CompiledPattern& pattern, const uint8_t* head) {
    const uint8_t* second = OpOf(head) == ALTERNATIVE ? NextInChain(head) : nullptr;
    if (second == nullptr || NextInChain(second) != nullptr) return std::nullopt;
    const bool firstLeaves = OpOf(OperandOf(head)) == EMPTY;
    const uint8_t* leave = OperandOf(firstLeaves ? head : second);
    const uint8_t* stay = OperandOf(firstLeaves ? second : head);
    if (OpOf(leave) != EMPTY) return std::nullopt;
    return LoopChoice{pattern.OffsetOf(head), pattern.OffsetOf(stay), pattern.OffsetOf(leave)};
}

// The loop choices a census keeps in itself: a program with a loop or two has a choice
// or two per loop.
constexpr size_t InlineChoicesMax = 16;

// What one linear scan of the program finds: nodes lie one after another, each operand
// inside its node, so the scan meets every node once.
struct NodeCensus {
    int64_t LookBehindReach = 0;  // the sum of every look-behind alternative's width
    bool HasSubmatch = false;     // a look-around or atomic group
    bool HasBackReference = false;
    // The extended dialect's loop choices, in program order.
    SmallList<LoopChoice, InlineChoicesMax> Choices;
};

// What the census notes of each opcode, by one lookup per node rather than a test for
// each kind.
enum class CensusClass : uint8_t { Other, Loop, StepBack, Utf8StepBack, Submatch, BackReference };
constexpr auto CensusClasses = [] {
    std::array<CensusClass, 256> classes{};
    for (int op = 0; op < 256; ++op) {
        const auto code = static_cast<uint8_t>(op);
        if (code == LOOPBACK) classes[code] = CensusClass::Loop;
        if (code == STEPBACK) classes[code] = CensusClass::StepBack;
        if (code == UTFSTEPBACK) classes[code] = CensusClass::Utf8StepBack;
        if (IsSubmatch(code)) classes[code] = CensusClass::Submatch;
        if (IsBackReference(code)) classes[code] = CensusClass::BackReference;
    }
    return classes;
}();

// The opcodes the census looks for: a program that holds none needs no scan.
constexpr OpcodeSet CensusOpcodes = [] {
    OpcodeSet set{};
    for (int op = 0; op < 256; ++op) {
        if (CensusClasses[static_cast<size_t>(op)] != CensusClass::Other)
            AddOpcode(set, static_cast<uint8_t>(op));
    }
    return set;
}();

// Lists the loops in the pattern, with no exit yet, as it goes.
NodeCensus TakeCensus(CompiledPattern& pattern) {
    NodeCensus census;
    pattern.Loops.clear();
    if (!SharesOpcode(pattern.Opcodes, CensusOpcodes)) return census;
    const bool choices =
        pattern.Settings.Syntax == Dialect::Extended && HoldsOpcode(pattern.Opcodes, LOOPBACK);
    for (int32_t at = 1; at < pattern.Size;) {
        const uint8_t* node = pattern.At(static_cast<uint32_t>(at));
        if (choices && OpOf(node) == ALTERNATIVE) {
            if (const auto choice = LoopChoiceAt(pattern, node)) census.Choices.push_back(*choice);
        }
        switch (CensusClasses[OpOf(node)]) {
            case CensusClass::Other:
                break;
            case CensusClass::Loop:
                pattern.Loops.push_back({static_cast<uint32_t>(at), 0});
                break;
            case CensusClass::StepBack:
                census.LookBehindReach += StepBackLength(node);
                break;
            case CensusClass::Utf8StepBack:
                census.LookBehindReach += Utf8CharBytesMax * StepBackLength(node);
                break;
            case CensusClass::Submatch:
                census.HasSubmatch = true;
                break;
            case CensusClass::BackReference:
                census.HasBackReference = true;
                break;
        }
        at += NodeSpan(node);
    }
    return census;
}

// The submatch nodes whose body holds a group. A body lies between its node and its end
// node, which the node links to.
std::vector<uint32_t> FindCapturingSubmatches(const CompiledPattern& pattern) {
    std::vector<uint32_t> offsets;
    for (int32_t at = 1; at < pattern.Size;) {
        const uint8_t* node = pattern.At(static_cast<uint32_t>(at));
        at += NodeSpan(node);
        if (!IsSubmatch(OpOf(node))) continue;
        const uint8_t* end = Successor(node);
        for (const uint8_t* inner = OperandOf(node); inner < end; inner += NodeSpan(inner)) {
            if (IsGroupOpen(OpOf(inner))) {
                offsets.push_back(pattern.OffsetOf(node));
                break;
            }
        }
    }
    return offsets;
}

// Gives each loop the exit of its choice (LoopChoice): the chain it leads back to, or
// the chain it stands in. Choices are taken in program order, a later one overriding.
// 0 where a loop has none, and everywhere in the classic dialect, whose rule is that
// such a pass fails. Up to this many loops are matched against each choice one by one;
// beyond, by the node they lead back to, sorted: braces over a group make tens of
// thousands of both.
constexpr size_t FewLoops = InlineLoopsMax;

void ExitLoops(CompiledPattern& pattern, std::span<const LoopChoice> choices) {
    const std::span<LoopNode> loops = pattern.Loops.Items();
    const auto target = [&pattern](const LoopNode& loop) {
        return pattern.OffsetOf(Successor(pattern.At(loop.Offset)));
    };
    if (loops.size() <= FewLoops) {
        std::array<uint32_t, FewLoops> targets{};
        for (size_t i = 0; i < loops.size(); ++i) targets[i] = target(loops[i]);
        for (const LoopChoice& choice : choices) {
            for (size_t i = 0; i < loops.size(); ++i) {
                if (loops[i].Offset == choice.Stay) loops[i].Exit = choice.Exit;
            }
            for (size_t i = 0; i < loops.size(); ++i) {
                if (targets[i] == choice.Head) loops[i].Exit = choice.Exit;
            }
        }
        return;
    }
    std::vector<std::pair<uint32_t, size_t>> byTarget;
    byTarget.reserve(loops.size());
    for (size_t i = 0; i < loops.size(); ++i) byTarget.emplace_back(target(loops[i]), i);
    std::sort(byTarget.begin(), byTarget.end());
    for (const LoopChoice& choice : choices) {
        if (const size_t own = pattern.LoopIndex(pattern.At(choice.Stay));
            own < loops.size() && loops[own].Offset == choice.Stay)
            loops[own].Exit = choice.Exit;
        const auto key = std::pair{choice.Head, size_t{0}};
        for (auto loop = std::lower_bound(byTarget.begin(), byTarget.end(), key);
             loop != byTarget.end() && loop->first == choice.Head; ++loop) {
            loops[loop->second].Exit = choice.Exit;
        }
    }
}

}  // namespace

bool AnalyzeProgram(CompiledPattern& pattern, int topFlags) {
    StartFacts facts;
    if (!FindFirstChars(pattern, facts)) return false;
    FindStartPairs(pattern, facts);
    if (const uint8_t* first = pattern.OnlyAlternativeStart())
        FindStartOfOnlyAlternative(pattern, first, topFlags, facts);
    ChooseSearchPlan(facts, pattern.Flip, pattern.Plan);
    // Only some plans may become an offset scan; the walk is spared for the others.
    if (OffsetScanMayReplace(pattern.Plan)) {
        FindOffsetSets(pattern, facts.Offsets);
        ChooseOffsetBytes(facts.Offsets, pattern.Plan);
    }
    NodeCensus census = TakeCensus(pattern);
    pattern.Memoizable = !census.HasBackReference && !pattern.EmptyLoopPasses;
    if (!pattern.Loops.empty() && pattern.Settings.Syntax == Dialect::Extended)
        ExitLoops(pattern, census.Choices.Items());
    pattern.LookBehindReach = census.LookBehindReach;
    if (census.HasSubmatch) pattern.CapturingSubmatches = FindCapturingSubmatches(pattern);
    return true;
}

}  // namespace regexpr::detail
