// regexpr/set_builder.cpp: collects one character set and writes it in the smaller form.
// A set of at most three members becomes a three-byte list (SMALLSETIN/SMALLSETOUT),
// a larger one a 32-byte bitmap (BITSET, complemented when negated).
#include "regexpr/set_builder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "regexpr/pattern.hpp"

namespace regexpr::detail {

using namespace program;

namespace {
constexpr int32_t SmallSetMembersMax = 3;

// The member strings of the class escapes with their maps made once: a set of \\w adds
// its 63 members at once, not one after another.
struct KnownMembers {
    std::string_view Text;
    CharSet Map;
};
constexpr std::array<KnownMembers, 5> KnownMaps{{
    {ExtendedWordChars, MapOfText(ExtendedWordChars)},
    {ExtendedSpaceChars, MapOfText(ExtendedSpaceChars)},
    {DefaultWordChars, MapOfText(DefaultWordChars)},
    {DefaultSpaceChars, MapOfText(DefaultSpaceChars)},
    {"0123456789", MapOfText("0123456789")},
}};

// Whether `map` has more than `count` members: counts no further than that.
bool MoreMembersThan(const CharSet& map, int32_t count) {
    for (uint64_t word : WordsOf(map)) {
        for (; word != 0; word &= word - 1) {
            if (--count < 0) return true;
        }
    }
    return false;
}
}  // namespace

CharSet MapOfMembers(std::string_view text) {
    for (const KnownMembers& known : KnownMaps) {
        // The defaults are passed as the very views compared here, seldom as copies.
        if (text.size() == known.Text.size() &&
            (text.data() == known.Text.data() || text == known.Text))
            return known.Map;
    }
    return MapOfText(text);
}

Node SetBuilder::Begin(Emitter& emitter, uint8_t kind) {
    Negated = kind == SETOUT || kind == SETOUTCI;
    Caseless = kind == SETINCI || kind == SETOUTCI;
    SetNode = emitter.AppendNode(Negated ? SMALLSETOUT : SMALLSETIN);
    Bits = {};
    Count = 0;
    Low = 255;
    High = 0;
    RangeFirst = 0;
    OpenRange = false;
    return SetNode;
}

void SetBuilder::AddItem(uint8_t c) {
    RangeFirst = c;
    AddChar(c);
    OpenRange = true;
}

void SetBuilder::AddString(std::string_view s) {
    if (Caseless) {
        for (char c : s) AddChar(static_cast<uint8_t>(c));
        return;
    }
    AddMap(MapOfMembers(s));
}

int32_t MarkRange(program::CharSet& map, int first, int last) {
    int32_t added = 0;
    for (auto c = static_cast<unsigned>(first); c <= static_cast<unsigned>(last);) {
        const unsigned base = c & ~63u;
        const unsigned to = std::min(static_cast<unsigned>(last), base + 63);
        const uint64_t mask = (~uint64_t{0} >> (63 - (to - base))) & (~uint64_t{0} << (c - base));
        uint64_t word = 0;
        std::memcpy(&word, map.data() + base / 8, sizeof word);
        added += MembersInWord(mask & ~word);
        word |= mask;
        std::memcpy(map.data() + base / 8, &word, sizeof word);
        c = to + 1;
    }
    return added;
}

// AddChar for each character, a word of the map at a time unless each also brings its
// flipped case.
void SetBuilder::AddRange(uint8_t first, uint8_t last) {
    OpenRange = false;
    const int low = std::max<int>(first, NulIsMember ? 0 : 1);
    if (low > last) return;
    if (Caseless) {
        for (int c = low; c <= last; ++c) AddChar(static_cast<uint8_t>(c));
        return;
    }
    Count += MarkRange(Bits, low, last);
    Low = std::min(Low, static_cast<uint8_t>(low));
    High = std::max(High, last);
}

void SetBuilder::AddMap(const program::CharSet& map) {
    OpenRange = false;
    program::CharSet added = map;
    if (!NulIsMember) added[0] = static_cast<uint8_t>(added[0] & ~1u);
    if (Caseless) {
        for (size_t byte = 0; byte < added.size(); ++byte) {
            const int base = static_cast<int>(byte * 8);
            for (unsigned bits = added[byte]; bits != 0; bits &= bits - 1)
                AddChar(static_cast<uint8_t>(base + std::countr_zero(bits)));
        }
        return;
    }
    // The count, the bits and the ends a 64-bit word at a time.
    CharSetWords words = WordsOf(Bits);
    const CharSetWords adding = WordsOf(added);
    int low = -1;
    int high = -1;
    for (size_t w = 0; w < words.size(); ++w) {
        const uint64_t bits = adding[w];
        if (bits == 0) continue;
        Count += MembersInWord(bits & ~words[w]);
        words[w] |= bits;
        const int base = static_cast<int>(64 * w);
        if (low < 0) low = base + std::countr_zero(bits);
        high = base + 63 - std::countl_zero(bits);
    }
    if (low < 0) return;
    std::memcpy(Bits.data(), words.data(), sizeof words);
    Low = std::min(Low, static_cast<uint8_t>(low));
    High = std::max(High, static_cast<uint8_t>(high));
}

void SetBuilder::Finish(Emitter& emitter) {
    OpenRange = false;
    // An empty list would read as the member 0: where 0 can be a member, the empty set
    // is a map.
    if (Count <= SmallSetMembersMax && (Count > 0 || !NulIsMember)) {
        // The members in order, the last repeated to fill the list; an empty set repeats
        // High, which is then 0.
        static_assert(SmallSetMembersMax == 3 && SmallSetSize == 3);
        const uint8_t first = Count > 0 ? Low : High;
        const uint8_t second = Count == SmallSetMembersMax ? MemberAfter(Low) : High;
        emitter.AppendBytes(std::array<uint8_t, SmallSetSize>{first, second, High});
        return;
    }
    if (Negated && !emitter.IsSizing()) {
        for (uint8_t& byte : Bits) byte = static_cast<uint8_t>(~byte);
    }
    emitter.SetOpcode(SetNode, BITSET);
    emitter.AppendBytes(Bits);
}

// A map of more members than a list holds is written as it stands, with no members
// collected; the rest take the common way, which alone knows how to list and fold them.
uint8_t SetBuilder::MemberAfter(uint8_t c) const {
    const CharSetWords words = WordsOf(Bits);
    size_t w = c / 64;
    uint64_t bits = words[w] & (~uint64_t{1} << (c % 64));  // the members above c
    while (bits == 0) bits = words[++w];
    return static_cast<uint8_t>(64 * w + static_cast<size_t>(std::countr_zero(bits)));
}

Node SetBuilder::EmitMap(Emitter& emitter, uint8_t kind, const program::CharSet& map) {
    CharSet members = map;
    if (!NulIsMember) members[0] = static_cast<uint8_t>(members[0] & ~1u);
    const bool negated = kind == SETOUT || kind == SETOUTCI;
    const bool caseless = kind == SETINCI || kind == SETOUTCI;
    if (caseless || !MoreMembersThan(members, SmallSetMembersMax)) {
        const Node node = Begin(emitter, kind);
        AddMap(members);
        Finish(emitter);
        return node;
    }
    const Node node = emitter.AppendNode(BITSET);
    if (negated) {
        for (uint8_t& byte : members) byte = static_cast<uint8_t>(~byte);
    }
    emitter.AppendBytes(members);
    return node;
}

}  // namespace regexpr::detail
