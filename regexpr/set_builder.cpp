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
    // The count and the bits a 64-bit word at a time; the ends from the first and the
    // last byte that holds a member.
    CharSetWords words = WordsOf(Bits);
    const CharSetWords adding = WordsOf(added);
    for (size_t w = 0; w < words.size(); ++w) {
        Count += MembersInWord(adding[w] & ~words[w]);
        words[w] |= adding[w];
    }
    std::memcpy(Bits.data(), words.data(), sizeof words);
    size_t first = 0;
    while (first < added.size() && added[first] == 0) ++first;
    if (first == added.size()) return;
    size_t last = added.size() - 1;
    while (added[last] == 0) --last;
    const auto low = static_cast<int>(first * 8) + std::countr_zero(unsigned{added[first]});
    const auto high = static_cast<int>(last * 8) + 31 - std::countl_zero(unsigned{added[last]});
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
        if (written == 0 && Count > 0) {
            // The members lie between Low and High: only their words are read.
            const CharSetWords words = WordsOf(Bits);
            for (int w = Low / 64; w <= High / 64; ++w) {
                for (uint64_t bits = words[static_cast<size_t>(w)];
                     bits != 0 && written < SmallSetSize; bits &= bits - 1)
                    members[written++] = static_cast<uint8_t>(64 * w + std::countr_zero(bits));
            }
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
