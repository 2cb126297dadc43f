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
constexpr CharSet MapOfText(std::string_view text) {
    CharSet map{};
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        map[byte >> 3] = static_cast<uint8_t>(map[byte >> 3] | (1u << (byte & 7)));
    }
    return map;
}
constexpr std::array<KnownMembers, 5> KnownMaps{{
    {ExtendedWordChars, MapOfText(ExtendedWordChars)},
    {ExtendedSpaceChars, MapOfText(ExtendedSpaceChars)},
    {DefaultWordChars, MapOfText(DefaultWordChars)},
    {DefaultSpaceChars, MapOfText(DefaultSpaceChars)},
    {"0123456789", MapOfText("0123456789")},
}};

CharSet MapOfMembers(std::string_view text) {
    for (const KnownMembers& known : KnownMaps) {
        if (text == known.Text) return known.Map;
    }
    return MapOfText(text);
}
}  // namespace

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

void SetBuilder::Mark(uint8_t c) {
    if (BitmapHas(Bits.data(), c)) return;
    ++Count;
    Low = std::min(Low, c);
    High = std::max(High, c);
    BitmapSet(Bits.data(), c);
}

void SetBuilder::AddChar(uint8_t c) {
    OpenRange = false;
    if (c == 0 && !NulIsMember) return;
    Mark(c);
    if (Caseless) Mark(FlipTable[c]);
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

// AddChar for each character, a byte of the map at a time unless each also brings
// its flipped case.
void SetBuilder::AddRange(uint8_t first, uint8_t last) {
    OpenRange = false;
    const int low = std::max<int>(first, NulIsMember ? 0 : 1);
    if (low > last) return;
    if (Caseless) {
        for (int c = low; c <= last; ++c) AddChar(static_cast<uint8_t>(c));
        return;
    }
    for (int byte = low >> 3; byte <= last >> 3; ++byte) {
        const int from = std::max(low, byte * 8) - byte * 8;
        const int to = std::min<int>(last, byte * 8 + 7) - byte * 8;
        const auto mask = static_cast<uint8_t>((0xFFu >> (7 - to)) & (0xFFu << from));
        Count += MembersInWord(mask & ~Bits[byte] & 0xFFu);
        Bits[byte] = static_cast<uint8_t>(Bits[byte] | mask);
    }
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
        Count += MembersInWord(adding[w] & ~words[w]);
        words[w] |= adding[w];
        if (adding[w] == 0) continue;
        const int base = static_cast<int>(w) * 64;
        if (low < 0) low = base + std::countr_zero(adding[w]);
        high = base + 63 - std::countl_zero(adding[w]);
    }
    std::memcpy(Bits.data(), words.data(), sizeof words);
    if (low < 0) return;
    Low = std::min(Low, static_cast<uint8_t>(low));
    High = std::max(High, static_cast<uint8_t>(high));
}

void SetBuilder::Finish(Emitter& emitter) {
    OpenRange = false;
    // An empty list would read as the member 0: where 0 can be a member, the empty set
    // is a map.
    if (Count <= SmallSetMembersMax && (Count > 0 || !NulIsMember)) {
        std::array<uint8_t, SmallSetSize> members{};
        int written = emitter.IsSizing() ? SmallSetSize : 0;  // the sizing pass only counts
        const CharSetWords words = WordsOf(Bits);
        for (size_t w = 0; w < words.size() && written < SmallSetSize; ++w) {
            for (uint64_t bits = words[w]; bits != 0 && written < SmallSetSize; bits &= bits - 1)
                members[written++] = static_cast<uint8_t>(64 * w + std::countr_zero(bits));
        }
        while (written < SmallSetSize) members[written++] = High;
        emitter.AppendBytes(members);
        return;
    }
    if (Negated && !emitter.IsSizing()) {
        for (uint8_t& byte : Bits) byte = static_cast<uint8_t>(~byte);
    }
    emitter.SetOpcode(SetNode, BITSET);
    emitter.AppendBytes(Bits);
}

}  // namespace regexpr::detail
