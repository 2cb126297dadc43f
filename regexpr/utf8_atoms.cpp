// regexpr/utf8_atoms.cpp: the items of the extended dialect in UTF-8 mode: characters
// read as code points, literal runs cut where case folding needs a set, class escapes
// and POSIX classes over code points, \p{...}, and bracket expressions built as
// code-point sets, or as byte maps where every member is ASCII. An ASCII set still
// becomes a byte set, so ASCII expressions compile to what byte mode makes of them.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

using namespace program;
using unicode::Range;

namespace {

// \h and \v in UTF-8 mode, as PCRE2 has them.
constexpr std::array<Range, 9> HorizontalSpaceRanges{{
    {0x09, 0x09},
    {0x20, 0x20},
    {0xA0, 0xA0},
    {0x1680, 0x1680},
    {0x180E, 0x180E},
    {0x2000, 0x200A},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};
constexpr std::array<Range, 3> VerticalSpaceRanges{{{0x0A, 0x0D}, {0x85, 0x85}, {0x2028, 0x2029}}};

// The longest name \p{...} may hold: longer than any property's, short enough to copy.
constexpr size_t PropertyNameMax = 64;

// A property the tables know: the names below are PCRE2's own and always there.
std::vector<Range> KnownProperty(std::string_view name) {
    std::optional<std::vector<Range>> ranges = unicode::PropertyRanges(name);
    return ranges ? std::move(*ranges) : std::vector<Range>{};
}

struct UnicodePosixClass {
    std::string_view Name;
    std::string_view Property;  // what the class stands for under Unicode classes
};

// POSIX classes under Unicode classes that stand for one property, as PCRE2 maps them.
constexpr std::array<UnicodePosixClass, 7> UnicodePosixClasses{{
    {"alpha", "L"},
    {"digit", "Nd"},
    {"alnum", "Xan"},
    {"lower", "Ll"},
    {"upper", "Lu"},
    {"space", "Xps"},
    {"word", "Xwd"},
}};

// The members of a POSIX class under Unicode classes; nothing for the classes that keep
// their ASCII members (xdigit, ascii).
std::optional<CodePointSet> UnicodePosixMembers(std::string_view name) {
    CodePointSet members;
    if (name == "graph" || name == "print") {
        for (const std::string_view property : {"L", "M", "N", "P", "S", "Cf"})
            members.Add(KnownProperty(property));
        CodePointSet excluded;
        excluded.Add(0x061C);
        excluded.Add(0x180E);
        excluded.Add(0x2066, 0x2069);
        excluded.Negate();
        CodePointSet kept;
        for (const Range& range : members.Members()) {
            for (const Range& outside : excluded.Members()) {
                const char32_t from = std::max(range.First, outside.First);
                const char32_t to = std::min(range.Last, outside.Last);
                if (from <= to) kept.Add(from, to);
            }
        }
        if (name == "print") kept.Add(KnownProperty("Zs"));
        return kept;
    }
    if (name == "punct") {
        members.Add(KnownProperty("P"));
        // The symbols of ASCII too ($, +, <, ...), as PCRE2 10.42 has it.
        for (const Range& range : KnownProperty("S")) {
            if (range.First < 0x80) members.Add(range.First, std::min<char32_t>(range.Last, 0x7F));
        }
        return members;
    }
    if (name == "blank") {
        members.Add(HorizontalSpaceRanges);
        return members;
    }
    if (name == "cntrl") {
        members.Add(KnownProperty("Cc"));
        return members;
    }
    for (const UnicodePosixClass& entry : UnicodePosixClasses) {
        if (entry.Name == name) {
            members.Add(KnownProperty(entry.Property));
            return members;
        }
    }
    return std::nullopt;
}

// The code points below this are ASCII, one byte each in UTF-8.
constexpr char32_t AsciiEnd = 0x80;

// Whether each ASCII character has an other case outside ASCII (k and the Kelvin sign,
// s and the long s): every literal character of a caseless run asks, so the case
// tables are searched once for all of them rather than per character.
const std::array<bool, AsciiEnd>& AsciiNeedsCaseSet() {
    static const std::array<bool, AsciiEnd> table = [] {
        std::array<bool, AsciiEnd> needs{};
        for (char32_t c = 0; c < AsciiEnd; ++c) {
            const std::span<const char32_t> others = unicode::OtherCases(c);
            needs[c] = std::any_of(others.begin(), others.end(),
                                   [](char32_t other) { return other >= AsciiEnd; });
        }
        return needs;
    }();
    return table;
}

}  // namespace

bool Parser::NeedsCaseSet(char32_t c) const {
    if (!Caseless()) return false;
    if (c < AsciiEnd) return AsciiNeedsCaseSet()[c];
    return !unicode::OtherCases(c).empty();
}

// The length of the UTF-8 character at p; 222 there when the bytes are not one.
int Parser::CodePointLengthAt(const uint8_t* p) {
    char32_t c = 0;
    const uint8_t* end = p + 4;
    for (const uint8_t* q = p; q < p + 4; ++q) {
        if (*q == 0) {
            end = q;
            break;
        }
    }
    const int length = utf8::Decode(p, end, c);
    if (length == 0) {
        Pos = p;
        Fail(ErrorCode::InvalidUtf8);
    }
    return length;
}

char32_t Parser::ReadCodePoint() {
    const int length = CodePointLengthAt(Pos);
    char32_t c = 0;
    utf8::Decode(Pos, Pos + length, c);
    Pos += length;
    return c;
}

// A quantifier stands after Pos, beyond modifier x's blanks and comments.
bool Parser::QuantifierFollows() {
    const uint8_t* resume = Pos;
    Pos = AfterFreeSpace(Pos);
    int32_t min = 0;
    int32_t max = 0;
    const bool quantified = ReadQuantifier(min, max);
    Pos = resume;
    return quantified;
}

// One character: a literal of its bytes, unless folding makes it a set or a quantifier
// follows that the simple repeats count by whole characters (inside \Q...\E a set too,
// which is never wrong).
Node Parser::EmitCodePoint(char32_t c, int& flags) {
    flags = NONEMPTY | SINGLECHAR;
    if (c < 0x80 && !NeedsCaseSet(c)) return EmitCharLiteral(static_cast<uint8_t>(c));
    if (!NeedsCaseSet(c) && !Quoting && !QuantifierFollows()) {
        std::string bytes;
        utf8::Append(bytes, c);
        flags = NONEMPTY;
        return Emit.AppendTextNode(LITERAL,
                                   {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    CodePointSet set;
    set.Add(c);
    if (Caseless()) set.CloseUnderCase();
    return EmitSet(set);
}

// The text of the atom that made the UTFSET `node`, for the listings.
void Parser::NoteSetSource(Node node) {
    if (!Emit.IsSizing() && AtomStart != nullptr && AtomStart < Pos) {
        Sources.push_back(
            {static_cast<uint32_t>(node), std::string(reinterpret_cast<const char*>(AtomStart),
                                                      static_cast<size_t>(Pos - AtomStart))});
    }
}

Node Parser::EmitSet(CodePointSet& set) {
    if (!set.IsAscii()) {
        const Node node = set.EmitUtfSet(Emit);
        NoteSetSource(node);
        return node;
    }
    const Node node = Set.Begin(Emit, SETIN);
    for (const Range& range : set.Members()) {
        Set.AddRange(static_cast<uint8_t>(range.First), static_cast<uint8_t>(range.Last));
    }
    Set.Finish(Emit);
    return node;
}

// A literal run in UTF-8 mode. The character before a quantifier is left for the next
// atom whole; a multi-byte character alone under a quantifier is a one-member set, so
// that the simple repeats count it. Under modifier i the run is cut where the kind of
// folding changes: ASCII letters fold by the case table (LITERALCI), characters without
// other cases are compared exactly (LITERAL), and a character with a non-ASCII other
// case is a set of its own.
Node Parser::ParseUtf8LiteralRun(int& flags) {
    const std::array<bool, 256>& ends = (Modifiers & ModifierBitX) ? FreeSpacedRunEnds : RunEnds;
    size_t n = 0;
    size_t lastStart = 0;
    while (n == 0 || !ends[Pos[n]]) {
        lastStart = n;
        // An ASCII character is one byte: only the others need decoding to be measured.
        const uint8_t c = Pos[n];
        n += c != 0 && c < AsciiEnd ? 1 : static_cast<size_t>(CodePointLengthAt(Pos + n));
    }
    const uint8_t* resume = Pos;
    Pos += n;
    const bool quantified = QuantifierFollows();
    Pos = resume;
    if (quantified && lastStart > 0) n = lastStart;

    char32_t c = 0;
    const auto first = static_cast<size_t>(utf8::Decode(Pos, Pos + n, c));
    if (first == n && (NeedsCaseSet(c) || (n > 1 && quantified))) {
        Pos += n;
        return EmitCodePoint(c, flags);
    }
    if (!Caseless()) return EmitLiteralRun(n, flags, LITERAL);
    if (NeedsCaseSet(c)) {
        Pos += first;
        return EmitCodePoint(c, flags);
    }
    // The longest stretch of characters that fold alike.
    const bool ascii = c < 0x80;
    size_t length = first;
    while (length < n) {
        char32_t next = 0;
        const auto size = static_cast<size_t>(utf8::Decode(Pos + length, Pos + n, next));
        if ((next < 0x80) != ascii || NeedsCaseSet(next)) break;
        length += size;
    }
    return EmitLiteralRun(length, flags, ascii ? LITERALCI : LITERAL);
}

// The members of the class escape `letter` (\d \w \s \h \v, their negations) in UTF-8
// mode; false for any other letter. Case folding never widens a class, as in PCRE2.
bool Parser::AddClassEscape(CodePointSet& set, uint8_t letter) {
    const bool unicode = UnicodeClasses();
    CodePointSet members;
    switch (letter | 0x20) {
        case 'd':
            if (unicode) {
                members.Add(KnownProperty("Nd"));
            } else {
                members.Add('0', '9');
            }
            break;
        case 'w':
            if (unicode) {
                members.Add(KnownProperty("Xwd"));
            } else {
                members.AddMap(Previous.WordSet);  // Settings.WordChars as a map, made once
            }
            break;
        case 's':
            if (unicode) {
                members.Add(KnownProperty("Z"));
                members.Add(HorizontalSpaceRanges);
                members.Add(VerticalSpaceRanges);
            } else {
                members.AddBytes(Settings.SpaceChars);
            }
            break;
        case 'h':
            members.Add(HorizontalSpaceRanges);
            break;
        case 'v':
            members.Add(VerticalSpaceRanges);
            break;
        default:
            return false;
    }
    if (letter >= 'A' && letter <= 'Z') members.Negate();
    set.Add(members);
    return true;
}

// \p{name}, \P{name}, \p{^name} or \pL, Pos on the p or P; 223 for a name no property
// has, at the backslash.
void Parser::AddProperty(CodePointSet& set) {
    const uint8_t* escape = Pos - 1;
    bool negated = *Pos++ == 'P';
    std::string name;
    if (*Pos == '{') {
        ++Pos;
        if (*Pos == '^') {
            negated = !negated;
            ++Pos;
        }
        while (*Pos != '}' && *Pos != 0 && name.size() <= PropertyNameMax)
            name += static_cast<char>(*Pos++);
        if (*Pos != '}') Fail(ErrorCode::MissingTerminator);
        ++Pos;
    } else {
        if (*Pos == 0) Fail(ErrorCode::MissingTerminator);
        name = static_cast<char>(*Pos++);
    }
    std::optional<std::vector<Range>> ranges = unicode::PropertyRanges(name);
    if (!ranges) {
        Pos = escape;
        Fail(ErrorCode::UnknownProperty);
    }
    CodePointSet members;
    members.Add(*ranges);
    if (negated) members.Negate();
    set.Add(members);
}

namespace {

// The bytes from 0x80 on in a map: the code points of their values are no ASCII.
bool MapReachesPastAscii(const program::CharSet& map) {
    return std::any_of(map.begin() + 16, map.end(), [](uint8_t bits) { return bits != 0; });
}

constexpr program::CharSet DigitMap = [] {
    program::CharSet map{};
    for (int c = '0'; c <= '9'; ++c)
        map[c / 8] = static_cast<uint8_t>(map[c / 8] | (1u << (c % 8)));
    return map;
}();

// What ReadAsciiBracketChar returns for a member it leaves to the code-point path.
constexpr int NotAsciiMember = -1;
// What ReadAsciiBracketChar returns for a class escape, whose members it added itself.
constexpr int ClassMember = -2;

}  // namespace

// The set of \d or \w without Unicode classes, which holds ASCII characters alone where
// the word characters are ASCII: written as EmitSet writes such a set, straight from the
// map. NoNode where the class needs a code-point set.
Node Parser::EmitAsciiClassEscape(uint8_t letter) {
    if (UnicodeClasses() || (letter != 'd' && letter != 'w')) return NoNode;
    const program::CharSet& map = letter == 'd' ? DigitMap : Previous.WordSet;
    if (MapReachesPastAscii(map)) return NoNode;
    return Set.EmitMap(Emit, SETIN, map);
}

// A class escape, \N or the dot (N), or \p outside brackets, in UTF-8 mode.
Node Parser::EmitUtf8ClassEscape(uint8_t letter) {
    if (const Node node = EmitAsciiClassEscape(letter); node != NoNode) return node;
    CodePointSet set;
    if (letter == 'N') {
        set.Add('\n');
        set.Negate();
    } else if (letter == 'p' || letter == 'P') {
        AddProperty(set);
    } else {
        AddClassEscape(set, letter);
    }
    return EmitSet(set);
}

// The members of \d, \w or \s added to `plain`, where the class holds ASCII alone; false
// where it needs a code-point set.
bool Parser::AddAsciiClassMap(program::CharSet& plain, uint8_t letter) const {
    if (UnicodeClasses()) return false;
    if (letter == 's') {
        for (const char c : std::string_view(Settings.SpaceChars)) {
            if (static_cast<uint8_t>(c) >= AsciiEnd) return false;
            BitmapSet(plain.data(), static_cast<uint8_t>(c));
        }
        return true;
    }
    const program::CharSet& map = letter == 'd' ? DigitMap : Previous.WordSet;
    if (MapReachesPastAscii(map)) return false;
    for (size_t i = 0; i < map.size(); ++i) plain[i] = static_cast<uint8_t>(plain[i] | map[i]);
    return true;
}

// One member at Pos as ReadUtf8BracketChar reads it, where it is an ASCII character, an
// escape of one, or \d \w \s of ASCII members; NotAsciiMember, Pos where it was, for
// anything else.
int Parser::ReadAsciiBracketChar(program::CharSet& plain) {
    const uint8_t c = Pos[0];
    if (c != '\\') {
        if (c == 0 || c >= AsciiEnd) return NotAsciiMember;
        ++Pos;
        return c;
    }
    const uint8_t e = Pos[1];
    if (e == 'd' || e == 'w' || e == 's') {
        if (!AddAsciiClassMap(plain, e)) return NotAsciiMember;
        Pos += 2;
        return ClassMember;
    }
    if (const int control = ControlEscape(e); control >= 0) {
        Pos += 2;
        return control;
    }
    // A letter or a digit has a meaning of its own or is an error.
    if (e == 0 || e >= AsciiEnd || IsDigit(e) || ((e | 0x20) >= 'a' && (e | 0x20) <= 'z'))
        return NotAsciiMember;
    Pos += 2;
    return e;
}

// The members of the bracket expression at Pos (after its [ and ^) into byte maps, where
// every one is ASCII and the expression is well formed: `folded` the characters and
// ranges, `plain` the class escapes. False for anything else, which the code-point path
// reads again from the start.
bool Parser::ReadAsciiBrackets(program::CharSet& folded, program::CharSet& plain) {
    if ((Modifiers & ModifierBitXX) != 0) return false;
    for (bool first = true;; first = false) {
        if (*Pos == ']' && !first) {
            ++Pos;
            return true;
        }
        if (Pos[0] == '[' && (Pos[1] == ':' || Pos[1] == '.' || Pos[1] == '=')) return false;
        const int c = ReadAsciiBracketChar(plain);
        if (c == NotAsciiMember) return false;
        const bool range = *Pos == '-' && Pos[1] != ']' && Pos[1] != 0;
        if (c == ClassMember) {
            if (range) return false;
            continue;
        }
        if (!range) {
            BitmapSet(folded.data(), static_cast<uint8_t>(c));
            continue;
        }
        ++Pos;
        if (Pos[0] == '[' && Pos[1] == ':') return false;
        const int last = ReadAsciiBracketChar(plain);
        if (last < 0 || c > last) return false;
        MarkRange(folded, c, last);
    }
}

// Adds the other cases of every member of `folded`, as CloseUnderCase does; false where
// one of them is no ASCII character.
bool Parser::CloseAsciiUnderCase(program::CharSet& folded) const {
    const program::CharSet members = folded;
    for (char32_t c = 0; c < AsciiEnd; ++c) {
        if (!BitmapHas(members.data(), static_cast<uint8_t>(c))) continue;
        for (const char32_t other : unicode::OtherCases(c)) {
            if (other >= AsciiEnd) return false;
            BitmapSet(folded.data(), static_cast<uint8_t>(other));
        }
    }
    return true;
}

// The UTFSET of every code point outside the ASCII set `members`: the bytes EmitUtfSet
// writes for that set, its ASCII map and the one range from 0x80 on.
Node Parser::EmitNegatedAsciiSet(const program::CharSet& members) {
    std::array<uint8_t, AsciiMapSize> ascii{};
    for (size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<uint8_t>(~members[i]);
    const Node node = Emit.AppendNode(UTFSET);
    Emit.AppendBytes(ascii);
    Emit.AppendByte(1);  // the count of ranges, low byte first
    Emit.AppendByte(0);
    std::array<uint8_t, RangeSize> range{};
    WriteCodePoint(range.data(), AsciiEnd);
    WriteCodePoint(range.data() + CodePointSize, unicode::CodePointMax);
    Emit.AppendBytes(range);
    NoteSetSource(node);
    return node;
}

// A bracket expression in UTF-8 mode, Pos just after its [. Members and ranges fold
// under modifier i; class escapes and properties do not, as in PCRE2. One whose members
// are all ASCII is read into a byte map, as most are.
Node Parser::ParseUtf8Brackets() {
    const bool negated = *Pos == '^';
    if (negated) ++Pos;
    const uint8_t* members = Pos;
    program::CharSet folded{};
    program::CharSet plain{};
    if (ReadAsciiBrackets(folded, plain) && (!Caseless() || CloseAsciiUnderCase(folded))) {
        for (size_t i = 0; i < folded.size(); ++i)
            folded[i] = static_cast<uint8_t>(folded[i] | plain[i]);
        if (negated) return EmitNegatedAsciiSet(folded);
        const Node node = Set.Begin(Emit, SETIN);
        Set.AddMap(folded);
        Set.Finish(Emit);
        return node;
    }
    Pos = members;
    return ParseUtf8BracketsAsCodePoints(negated);
}

// The same as code-point sets, Pos after the [ and ^.
Node Parser::ParseUtf8BracketsAsCodePoints(bool negated) {
    CodePointSet folded;
    CodePointSet plain;
    for (bool first = true;; first = false) {
        while ((Modifiers & ModifierBitXX) && (*Pos == ' ' || *Pos == '\t')) ++Pos;
        if (*Pos == 0) Fail(ErrorCode::UnmatchedBracket);
        if (*Pos == ']' && !first) break;
        if (Pos[0] == '\\' && (Pos[1] == 'Q' || Pos[1] == 'E')) {
            const bool opens = Pos[1] == 'Q';
            Pos += 2;
            while (opens && *Pos != 0 && !(Pos[0] == '\\' && Pos[1] == 'E'))
                folded.Add(ReadCodePoint());
            if (opens && *Pos != 0) Pos += 2;
            first = false;
            continue;
        }
        if (Pos[0] == '[' && (Pos[1] == ':' || Pos[1] == '.' || Pos[1] == '=')) {
            AddUtf8PosixClass(folded, plain);
            continue;
        }
        bool isClass = false;
        const char32_t c = ReadUtf8BracketChar(isClass, plain);
        const bool range = *Pos == '-' && Pos[1] != ']' && Pos[1] != 0;
        if (isClass) {
            if (range) Fail(ErrorCode::InvalidRange);
            continue;
        }
        if (!range) {
            folded.Add(c);
            continue;
        }
        ++Pos;
        if (Pos[0] == '[' && Pos[1] == ':') Fail(ErrorCode::InvalidRange);
        bool lastIsClass = false;
        const char32_t last = ReadUtf8BracketChar(lastIsClass, plain);
        if (lastIsClass || c > last) Fail(ErrorCode::InvalidRange);
        folded.Add(c, last);
    }
    ++Pos;
    if (Caseless()) folded.CloseUnderCase();
    folded.Add(plain);
    if (negated) folded.Negate();
    return EmitSet(folded);
}

// One member at Pos in UTF-8 mode: a character or an escape. A class escape or a
// property adds its members to `plain` itself and sets `isClass`.
char32_t Parser::ReadUtf8BracketChar(bool& isClass, CodePointSet& plain) {
    if (*Pos != '\\') return ReadCodePoint();
    const uint8_t e = *++Pos;
    if (e == 0) Fail(ErrorCode::TrailingBackslashInBrackets);
    if (AddClassEscape(plain, e)) {
        ++Pos;
        isClass = true;
        return 0;
    }
    if (e == 'p' || e == 'P') {
        AddProperty(plain);
        isClass = true;
        return 0;
    }
    if (e == 'b') {
        ++Pos;
        return 0x08;
    }
    if (e >= '1' && e <= '7') {
        char32_t code = 0;
        for (int digits = 0; digits < 3 && *Pos >= '0' && *Pos <= '7'; ++digits) {
            code = code * 8 + (*Pos++ - '0');
        }
        return code;
    }
    if (e == 'N' || e == 'X') {
        --Pos;
        Fail(ErrorCode::EscapeUnsupported);
    }
    return DecodeExtendedCodePoint();
}

// [:name:] or [:^name:] at Pos in UTF-8 mode. Without Unicode classes the members are
// ASCII; with them a class stands for its property, as PCRE2's UCP has it.
void Parser::AddUtf8PosixClass(CodePointSet& folded, CodePointSet& plain) {
    const std::optional<PosixClassName> found = ReadPosixClassName();
    if (!found) {
        folded.Add(*Pos++);  // not a class: the [ is a member
        return;
    }
    const std::string_view ascii = PosixClassRanges(found->Name);  // 215 when unknown
    std::optional<CodePointSet> unicode;
    if (UnicodeClasses()) unicode = UnicodePosixMembers(found->Name);
    CodePointSet members;
    if (unicode) {
        members = std::move(*unicode);
    } else {
        for (size_t i = 0; i + 1 < ascii.size(); i += 2)
            members.Add(static_cast<uint8_t>(ascii[i]), static_cast<uint8_t>(ascii[i + 1]));
        // A class folds as PCRE2's class bitmaps do, by ASCII case alone: (?i)[[:upper:]]
        // takes k but not the Kelvin sign.
        if (Caseless()) {
            CodePointSet flipped;
            for (const Range& range : members.Members()) {
                for (char32_t c = range.First; c <= range.Last && c < 0x80; ++c) {
                    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') flipped.Add(c ^ 0x20);
                }
            }
            members.Add(flipped);
        }
    }
    if (found->Negated) members.Negate();
    plain.Add(members);
    Pos = found->After;
}

}  // namespace regexpr::detail
