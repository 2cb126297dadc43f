// regexpr/search_plan.cpp: choosing the search plan from what every match begins with,
// and the plan's scan of the first characters.
#include "regexpr/search_plan.hpp"

#include <algorithm>
#include <bit>

namespace regexpr::detail {

namespace {

// The fewest literals a LiteralSet plan is built for: a lone alternative's literal has
// its own kinds.
constexpr size_t LiteralSetKeysMin = 2;

// The set for an alternation of literals that Pairs does not take, when it tells more
// than the first characters do: a set of single characters finds just what the
// first-character scan finds, only slower.
std::shared_ptr<const LiteralSet> ChooseLiteralSet(const StartFacts& facts,
                                                   const std::array<uint8_t, 256>& flip) {
    if (facts.Keys.size() < LiteralSetKeysMin) return nullptr;
    const bool longer = std::any_of(facts.Keys.begin(), facts.Keys.end(),
                                    [](const LiteralKey& key) { return key.Bytes.size() >= 2; });
    if (!longer) return nullptr;
    std::optional<LiteralSet> set = LiteralSet::Build(facts.Keys, flip);
    if (!set) return nullptr;
    return std::make_shared<const LiteralSet>(std::move(*set));
}

// The kind of scan for plan.FirstChars, and the members it needs. Sets such as the
// digits or the lower-case letters are one range of values, which FindInRange scans
// sixteen bytes at a time; one or two members are found with memchr.
void ChooseCharScan(SearchPlan& plan) {
    int count = 0;
    int low = -1;
    int high = -1;
    bool oneRange = true;
    // Only the members are visited: a map is mostly empty, or mostly full of runs.
    for (size_t byte = 0; byte < plan.FirstChars.size(); ++byte) {
        for (unsigned bits = plan.FirstChars[byte]; bits != 0; bits &= bits - 1) {
            const int c = static_cast<int>(byte * 8) + std::countr_zero(bits);
            plan.FirstCharTable[static_cast<size_t>(c)] = true;
            if (count < 2) plan.Chars[static_cast<size_t>(count)] = static_cast<char>(c);
            ++count;
            if (low < 0) low = c;
            if (high >= 0 && high != c - 1) oneRange = false;
            high = c;
        }
    }
    if (count == 0) {
        plan.Scan = CharScan::Nothing;
    } else if (count <= 2) {
        plan.Scan = count == 1 ? CharScan::One : CharScan::Two;
    } else if (oneRange) {
        plan.Scan = CharScan::Range;
        plan.RangeLow = static_cast<uint8_t>(low);
        plan.RangeHigh = static_cast<uint8_t>(high);
    } else {
        plan.Scan = CharScan::Table;
    }
}

}  // namespace

SearchPlan ChooseSearchPlan(const StartFacts& facts, const std::array<uint8_t, 256>& flip) {
    SearchPlan plan;
    plan.FirstChars = facts.FirstChars;
    plan.MatchesEmpty = facts.MatchesEmpty;
    ChooseCharScan(plan);
    plan.MustLiteral.assign(facts.MustLiteral);
    const bool gated = !facts.MustLiteral.empty();
    if (facts.Anchored) {
        plan.Kind = StartKind::Anchored;
    } else if (!facts.Literal.empty()) {
        // One search for the whole literal finds the candidates a first-character scan
        // would find and the literal's first test would keep.
        plan.Kind = StartKind::Literal;
        plan.Literal.assign(facts.Literal);
    } else if (!facts.CaselessLiteral.empty() && !gated) {
        plan.Kind = StartKind::CaselessLiteral;
        plan.Literal.assign(facts.CaselessLiteral);
        plan.Flip = flip;
    } else if (!facts.Pairs.empty() && facts.Pairs.size() <= FindPairMax && !gated) {
        // A position is tried only where the first two characters of a branch stand,
        // not at every first character of one.
        plan.Kind = StartKind::Pairs;
        plan.Pairs = facts.Pairs;
        plan.PairsFold = facts.PairsFold;
    } else if (auto set = gated ? nullptr : ChooseLiteralSet(facts, flip)) {
        // One pass over the subject finds where any branch's literal begins, where
        // trying every first character would try each branch there.
        plan.Kind = StartKind::LiteralSet;
        plan.Literals = std::move(set);
    } else {
        plan.Kind = StartKind::FirstChars;
        plan.LeadingRun = facts.LeadingRun;
    }
    return plan;
}

bool SearchCursor::EndsUnset(bool tried) const {
    // The first-character search closes the gate only at a candidate, where a try
    // would have failed and left the slots unset.
    if (Plan.Kind == StartKind::FirstChars) return GateClosed;
    // The literal and pair scans skip first characters where a try would have failed.
    return !tried && Plan.ScanFirstChars(Start, End) != nullptr;
}

}  // namespace regexpr::detail
