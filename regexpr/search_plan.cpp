// regexpr/search_plan.cpp: choosing the search plan from what every match begins with,
// and the plan's scan of the first characters.
#include "regexpr/search_plan.hpp"

#include <algorithm>
#include <bit>

#include "regexpr/byte_frequency.hpp"

namespace regexpr::detail {

namespace {

using program::BitmapHas;
using program::CharSet;
using program::CharSetWords;
using program::MembersInWord;
using program::WordsOf;

// The fewest literals a LiteralSet plan is built for: a lone alternative's literal has
// its own kinds.
constexpr size_t LiteralSetKeysMin = 2;

// The set for an alternation of literals that Pairs does not take, when it tells more
// than the first characters do: a set of single characters finds just what the
// first-character scan finds, only slower.
std::shared_ptr<const LazyLiteralSet> ChooseLiteralSet(const StartFacts& facts,
                                                       const std::array<uint8_t, 256>& flip) {
    if (facts.Keys.size() < LiteralSetKeysMin) return nullptr;
    const bool longer = std::any_of(facts.Keys.begin(), facts.Keys.end(),
                                    [](const LiteralKey& key) { return key.Bytes.size() >= 2; });
    if (!longer) return nullptr;
    return LazyLiteralSet::Make(facts.Keys, flip);
}

// The kind of scan for `map`, plan.FirstChars, and the members it needs. Sets such as
// the digits or the lower-case letters are one range of values, which FindInRange scans
// sixteen bytes at a time; one or two members are found with memchr. The map is read a
// word at a time: most of its words are empty.
void ChooseCharScan(const CharSet& map, SearchPlan& plan) {
    const CharSetWords words = WordsOf(map);
    int count = 0;
    int recorded = 0;
    int low = -1;
    int high = -1;
    for (size_t w = 0; w < words.size(); ++w) {
        if (words[w] == 0) continue;
        const int base = static_cast<int>(w) * 64;
        if (low < 0) low = base + std::countr_zero(words[w]);
        high = base + 63 - std::countl_zero(words[w]);
        count += MembersInWord(words[w]);
        for (uint64_t rest = words[w]; rest != 0 && recorded < 2; rest &= rest - 1)
            plan.Chars[static_cast<size_t>(recorded++)] =
                static_cast<char>(base + std::countr_zero(rest));
    }
    if (count == 0) {
        plan.Scan = CharScan::Nothing;
    } else if (count <= 2) {
        plan.Scan = count == 1 ? CharScan::One : CharScan::Two;
    } else if (count == high - low + 1) {
        plan.Scan = CharScan::Range;
        plan.RangeLow = static_cast<uint8_t>(low);
        plan.RangeHigh = static_cast<uint8_t>(high);
    } else {
        plan.Scan = CharScan::Table;
    }
}

// A scan for bytes at a fixed offset replaces the scan for the first characters (or for
// a one-byte literal) only where the rarest such set stands at least this many times
// less often: below it, the tries it spares do not pay for the slower scan. A digit
// against '-', about seven times rarer, passes; 'a' against 'b', 3.6 times, does not.
constexpr uint32_t OffsetGainMin = 4;

// The frequency of all bytes together (byte_frequency.hpp).
constexpr uint32_t AllBytesFrequency = [] {
    uint32_t sum = 0;
    for (int c = 0; c < 256; ++c) sum += ByteFrequency(static_cast<uint8_t>(c));
    return sum;
}();

// A set tested at each place the scan finds must keep out at least a quarter of the
// places: one that holds nearly every byte would cost a test for nothing.
constexpr uint32_t ConfirmFrequencyMax = AllBytesFrequency / 4 * 3;

using OffsetWeights = std::array<SetWeight, OffsetSetsMax>;

// The offset from 1 on, other than `skip`, whose set has 1 to `membersMax` members and
// the lowest frequency (the first of equals), or 0 when none has. Offset 0 is the first
// characters', which every candidate is tested against anyway.
uint32_t RarestOffset(const OffsetWeights& weights, uint32_t width, uint32_t skip,
                      uint32_t membersMax) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < width; ++i) {
        const SetWeight& weight = weights[i];
        if (i == skip || weight.Members == 0 || weight.Members > membersMax) continue;
        if (best == 0 || weight.Frequency < weights[best].Frequency) best = i;
    }
    return best;
}

// The members of `set`, up to OffsetProbeBytesMax of them, in ascending order.
OffsetProbe ProbeOf(const CharSet& set, uint32_t offset) {
    OffsetProbe probe;
    probe.Offset = offset;
    for (size_t at = 0; at < set.size() && probe.Count < OffsetProbeBytesMax; at += 8) {
        for (uint64_t bits = MapWord(set, at); bits != 0 && probe.Count < OffsetProbeBytesMax;
             bits &= bits - 1) {
            probe.Bytes[probe.Count++] = static_cast<char>(at * 8 + std::countr_zero(bits));
        }
    }
    return probe;
}

// How often the bytes stand that the plan's scan looks for, for the kinds an offset scan
// may replace: the first-character scan, and a one-byte literal, which memchr finds as
// it would a lone first character. 0 for the others: a literal of two or more bytes,
// a pair or a set of words is rarer than any one byte.
uint32_t ReplaceableFrequency(const SearchPlan& plan) {
    if (plan.Kind == StartKind::FirstChars) return WeighSet(plan.FirstChars).Frequency;
    if (plan.Kind == StartKind::Literal && plan.Literal.size() == 1)
        return ByteFrequency(static_cast<uint8_t>(plan.Literal[0]));
    return 0;
}

}  // namespace

bool OffsetScanMayReplace(const SearchPlan& plan) {
    // Told by the kind alone, as ReplaceableFrequency would tell it: every byte weighs
    // something, so only an empty set of first characters weighs nothing.
    if (plan.MatchesEmpty) return false;
    if (plan.Kind == StartKind::FirstChars) return plan.Scan != CharScan::Nothing;
    return plan.Kind == StartKind::Literal && plan.Literal.size() == 1;
}

void ChooseOffsetBytes(const OffsetSets& offsets, SearchPlan& plan) {
    if (offsets.Width < 2 || !OffsetScanMayReplace(plan)) return;
    const uint32_t scanned = ReplaceableFrequency(plan);
    // Only the offsets from 1 to Width - 1 are weighed, and read.
    OffsetWeights weights;
    // A counted repeat makes runs of equal sets: each run is weighed once, and its weight
    // kept at hand rather than read back from the table just written.
    SetWeight last{};
    for (uint32_t i = 1; i < offsets.Width; ++i) {
        if (i == 1 || offsets.Sets[i] != offsets.Sets[i - 1]) last = WeighSet(offsets.Sets[i]);
        weights[i] = last;
    }
    const uint32_t rare = RarestOffset(weights, offsets.Width, 0, OffsetProbeBytesMax);
    if (rare == 0 || uint64_t{weights[rare].Frequency} * OffsetGainMin > scanned) return;
    plan.Kind = StartKind::OffsetBytes;
    plan.Literal.clear();
    plan.LeadingRun = 0;
    plan.OffsetWidth = offsets.Width;
    plan.Rare = ProbeOf(offsets.Sets[rare], rare);
    const uint32_t second = RarestOffset(weights, offsets.Width, rare, 256);
    if (second == 0) return;
    if (weights[second].Members <= OffsetProbeBytesMax) {
        plan.Second = ProbeOf(offsets.Sets[second], second);
    } else if (weights[second].Frequency <= ConfirmFrequencyMax) {
        plan.ConfirmOffset = second;
        plan.ConfirmSet = offsets.Sets[second];
    }
}

void ChooseSearchPlan(const StartFacts& facts, const std::shared_ptr<const CaseFlips>& flip,
                      SearchPlan& plan) {
    plan.FirstChars = facts.FirstChars;
    plan.MatchesEmpty = facts.MatchesEmpty;
    ChooseCharScan(facts.FirstChars, plan);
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
    } else if (auto set = gated ? nullptr : ChooseLiteralSet(facts, *flip)) {
        // One pass over the subject finds where any branch's literal begins, where
        // trying every first character would try each branch there.
        plan.Kind = StartKind::LiteralSet;
        plan.Literals = std::move(set);
    } else {
        plan.Kind = StartKind::FirstChars;
        plan.LeadingRun = facts.LeadingRun;
    }
}

bool SearchCursor::EndsUnset(bool tried) const {
    // The first-character search closes the gate only at a candidate, where a try
    // would have failed and left the slots unset.
    if (Plan.Kind == StartKind::FirstChars) return GateClosed;
    // The literal, pair and offset scans skip first characters where a try would have
    // failed.
    return !tried && Plan.ScanFirstChars(Start, End) != nullptr;
}

}  // namespace regexpr::detail
