// regexpr/extended_atoms.cpp: the extended dialect's pieces and atoms, with PCRE2's meanings: the
// dot and anchors, groups of every kind, escapes, literal runs, \Q...\E, and the free spacing of
// modifier x.
#include <algorithm>
#include <array>
#include <string_view>

#include "regexpr/fixed_width.hpp"
#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// White space as modifier x skips it: PCRE2's list without Unicode.
bool IsFreeSpace(uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsHexDigit(uint8_t c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameStart(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(uint8_t c) {
    return IsNameStart(c) || IsDigit(c);
}

// The bit of a flag letter of (?flags); 0 for any other character.
int32_t ExtendedFlagBit(uint8_t c) {
    switch (c) {
        case 'i':
            return ModifierBitI;
        case 'm':
            return ModifierBitM;
        case 's':
            return ModifierBitS;
        case 'x':
            return ModifierBitX;
        case 'u':
            return ModifierBitU;
        default:
            return 0;
    }
}

// The PCRE2 constructs after "(?" that this dialect does not have yet, each with its
// error; `rest` starts after the "(?".
ErrorCode UnsupportedGroup(std::string_view rest) {
    const auto starts = [rest](std::string_view prefix) { return rest.starts_with(prefix); };
    // A non-atomic look-around may be backtracked into, which the matcher's submatches
    // never are.
    if (starts("*")) return ErrorCode::NonAtomicLookAheadUnsupported;
    if (starts("<*")) return ErrorCode::NonAtomicLookBehindUnsupported;
    if (starts("(")) return ErrorCode::ConditionalUnsupported;
    if (starts("C")) return ErrorCode::CalloutUnsupported;
    if (starts("|")) return ErrorCode::BranchResetUnsupported;
    if (starts("R") || starts("&") || starts("P>") || starts("+") ||
        (!rest.empty() && IsDigit(static_cast<uint8_t>(rest[0]))) ||
        (rest.size() > 1 && rest[0] == '-' && IsDigit(static_cast<uint8_t>(rest[1])))) {
        return ErrorCode::RecursionUnsupported;
    }
    return ErrorCode::UnknownFlag;
}

}  // namespace

// Skips what the extended dialect ignores between items: \E, the \Q that opens a
// quote (the quote's characters are then atoms of their own), and under modifier x
// white space and comments from # to the end of the line.
void Parser::SkipIgnoredText() {
    for (;;) {
        if (Pos[0] == '\\' && Pos[1] == 'E') {
            Quoting = false;
            Pos += 2;
        } else if (Quoting) {
            return;
        } else if (Pos[0] == '\\' && Pos[1] == 'Q') {
            Quoting = true;
            Pos += 2;
        } else if ((Modifiers & ModifierBitX) && IsFreeSpace(*Pos)) {
            ++Pos;
        } else if ((Modifiers & ModifierBitX) && *Pos == '#') {
            while (*Pos != 0 && *Pos != '\n') ++Pos;
        } else {
            return;
        }
    }
}

// Where the text from `p` goes on after modifier x's white space and comments.
const uint8_t* Parser::AfterFreeSpace(const uint8_t* p) const {
    if (!(Modifiers & ModifierBitX)) return p;
    for (;;) {
        if (IsFreeSpace(*p)) {
            ++p;
        } else if (*p == '#') {
            while (*p != 0 && *p != '\n') ++p;
        } else {
            return p;
        }
    }
}

// An atom and the quantifier after it, if any. Every item of a branch passes here, so an
// atom without one goes no further.
Node Parser::ParseExtendedPiece(int& flags) {
    const AtomSource source{Pos, NextGroup, Quoting};
    const Node atom = ParseExtendedAtom(flags);
    SkipIgnored();
    // A quoted quantifier is a character.
    if (!Quoting && IsQuantifier(*Pos)) ApplyExtendedQuantifier(atom, source, flags);
    return atom;
}

// Parses the atom of `source` once more, as a copy that numbers its groups as the
// original did, and returns to where the parse stood.
Node Parser::ReparseAtom(const AtomSource& source) {
    const uint8_t* resume = Pos;
    const int32_t nextGroup = NextGroup;
    std::vector<CompileNote>* notes = Notes;
    Pos = source.Text;
    NextGroup = source.GroupsBefore;
    Notes = nullptr;  // the original said what there is to say
    int flags = 0;
    const Node copy = ParseExtendedAtom(flags);
    Pos = resume;
    NextGroup = nextGroup;
    Notes = notes;
    return copy;
}

inline Node Parser::ParseExtendedAtom(int& flags) {
    flags = 0;
    AtomStart = Pos;
    if (Quoting) {
        flags = NONEMPTY | SINGLECHAR;
        if (Utf8()) return EmitCodePoint(ReadCodePoint(), flags);
        return EmitCharLiteral(*Pos++);
    }
    const uint8_t c = *Pos++;
    switch (c) {
        case 0:
        case ')':
        case '|':
            Fail(ErrorCode::InternalUrp);
        case '^':
            flags = UNREPEATABLE;
            return Emit.AppendNode((Modifiers & ModifierBitM) ? MULTILINEBEGIN : LINEBEGIN);
        case '$':
            flags = UNREPEATABLE;
            return Emit.AppendNode((Modifiers & ModifierBitM) ? MULTILINEEND : LINEEND);
        case '*':
        case '+':
        case '?':
            --Pos;
            Fail(ErrorCode::QuantifierFollowsNothing);
        case '.':
            flags = NONEMPTY | SINGLECHAR;
            if (Utf8())
                return (Modifiers & ModifierBitS) ? Emit.AppendNode(UTFANY)
                                                  : EmitUtf8ClassEscape('N');
            return EmitClassEscape((Modifiers & ModifierBitS) ? 'C' : 'N');
        case '(':
            // A group without a name, the common kind, goes straight to its body.
            if (*Pos != '?' && *Pos != '*') return ParseCaptureGroup({}, flags);
            return ParseExtendedGroup(flags);
        case '[':
            flags = NONEMPTY | SINGLECHAR;
            return Utf8() ? ParseUtf8Brackets() : ParseExtendedBrackets();
        case '\\':
            return ParseExtendedEscape(flags);
        case '{': {
            // A quantifier with nothing before it; any other { is a character.
            --Pos;
            int32_t min = 0;
            int32_t max = 0;
            const uint8_t* brace = Pos;
            if (ReadBraces(min, max)) {
                Pos = brace;
                Fail(ErrorCode::QuantifierFollowsNothing);
            }
            return Utf8() ? ParseUtf8LiteralRun(flags) : ParseExtendedLiteralRun(flags);
        }
        default:
            --Pos;
            return Utf8() ? ParseUtf8LiteralRun(flags) : ParseExtendedLiteralRun(flags);
    }
}

// A group that a ? or * opens, Pos just after its (.
Node Parser::ParseExtendedGroup(int& flags) {
    const uint8_t* open = Pos - 1;
    if (*Pos == '*') {
        // The (*pla:...) spellings of look-around and atomic groups, or a (*VERB).
        struct Spelling {
            std::string_view Name;
            GroupKind Kind;
        };
        static constexpr Spelling Spellings[] = {
            {"pla:", GroupKind::LookAhead},     {"positive_lookahead:", GroupKind::LookAhead},
            {"nla:", GroupKind::NotLookAhead},  {"negative_lookahead:", GroupKind::NotLookAhead},
            {"plb:", GroupKind::LookBehind},    {"positive_lookbehind:", GroupKind::LookBehind},
            {"nlb:", GroupKind::NotLookBehind}, {"negative_lookbehind:", GroupKind::NotLookBehind},
            {"atomic:", GroupKind::Atomic},
        };
        const std::string_view rest(reinterpret_cast<const char*>(Pos + 1));
        // PCRE2's start verbs: (*UTF) turns UTF-8 mode on, (*UCP) Unicode classes.
        if (open == LeadEnd && (rest.starts_with("UTF)") || rest.starts_with("UCP)"))) {
            const bool utf = rest.starts_with("UTF)");
            Pos += 5;
            LeadEnd = Pos;
            Modifiers |= utf ? ModifierBitU : ModifierBitUcp;
            if (utf) WalkUtf8 = true;
            flags = UNREPEATABLE;
            return Emit.AppendNode(REMARK);
        }
        for (const Spelling& spelling : Spellings) {
            if (rest.starts_with(spelling.Name)) {
                Pos += 1 + spelling.Name.size();
                return ParseSubmatchGroup(spelling.Kind, open, flags);
            }
        }
        const auto starts = [rest](std::string_view prefix) { return rest.starts_with(prefix); };
        Pos = open;
        if (starts("napla:") || starts("non_atomic_positive_lookahead:"))
            Fail(ErrorCode::NonAtomicLookAheadUnsupported);
        if (starts("naplb:") || starts("non_atomic_positive_lookbehind:"))
            Fail(ErrorCode::NonAtomicLookBehindUnsupported);
        Fail(ErrorCode::VerbUnsupported);
    }
    ++Pos;
    switch (*Pos) {
        case '=':
            ++Pos;
            return ParseSubmatchGroup(GroupKind::LookAhead, open, flags);
        case '!':
            ++Pos;
            return ParseSubmatchGroup(GroupKind::NotLookAhead, open, flags);
        case '>':
            ++Pos;
            return ParseSubmatchGroup(GroupKind::Atomic, open, flags);
        case ':': {
            ++Pos;
            int groupFlags = 0;
            const Node node = ParseReg(GroupKind::NonCapture, groupFlags);
            flags = groupFlags & (NONEMPTY | STARSTART);
            return node;
        }
        case '#':
            while (*Pos != 0 && *Pos != ')') ++Pos;
            if (*Pos == 0) {
                Pos = open;
                Fail(ErrorCode::UnclosedComment);
            }
            ++Pos;
            flags = UNREPEATABLE;
            return Emit.AppendNode(REMARK);
        case 'P':
            if (Pos[1] == '<') {
                Pos += 2;
                return ParseCaptureGroup(ReadGroupName('>'), flags);
            }
            if (Pos[1] == '=') {  // (?P=name), a back-reference
                Pos += 2;
                const uint8_t* at = Pos;
                const std::string_view name = ReadGroupName(')');
                flags = BackReferenceFlags();
                return EmitBackReference(0, name, at);
            }
            break;
        case '<':
            if (Pos[1] == '=' || Pos[1] == '!') {
                const GroupKind kind =
                    Pos[1] == '=' ? GroupKind::LookBehind : GroupKind::NotLookBehind;
                Pos += 2;
                return ParseSubmatchGroup(kind, open, flags);
            }
            if (Pos[1] != '*') {
                ++Pos;
                return ParseCaptureGroup(ReadGroupName('>'), flags);
            }
            break;
        case '\'':
            ++Pos;
            return ParseCaptureGroup(ReadGroupName('\''), flags);
        default:
            break;
    }
    if (ExtendedFlagBit(*Pos) != 0 || *Pos == '-' || *Pos == ')') return ParseFlagGroup(flags);
    const ErrorCode code = UnsupportedGroup(std::string_view(reinterpret_cast<const char*>(Pos)));
    // A construct this dialect lacks is shown at its parenthesis; an unknown flag
    // where it stands.
    if (code != ErrorCode::UnknownFlag) Pos = open;
    Fail(code);
}

// A capture group, Pos at the start of its body; `name` is empty when it has none.
Node Parser::ParseCaptureGroup(std::string_view name, int& flags) {
    if (!name.empty()) NameGroup(name);
    int groupFlags = 0;
    const Node node = ParseReg(GroupKind::Capture, groupFlags);
    flags = groupFlags & (NONEMPTY | STARSTART);
    return node;
}

// Gives the group about to open its name.
void Parser::NameGroup(std::string_view name) {
    const int32_t number = NextGroup;
    const auto same = std::find(Names.begin(), Names.end(), name);
    // A copy made for braces names its group again, with the same number.
    if (same != Names.end() && same - Names.begin() != number) Fail(ErrorCode::DuplicateGroupName);
    if (Names.size() <= static_cast<size_t>(number)) Names.resize(static_cast<size_t>(number) + 1);
    Names[static_cast<size_t>(number)] = name;
}

// A look-around or an atomic group, Pos at the start of its body; `open` is its (.
Node Parser::ParseSubmatchGroup(GroupKind kind, const uint8_t* open, int& flags) {
    int groupFlags = 0;
    const Node node = ParseReg(kind, groupFlags);
    if (kind == GroupKind::Atomic) {
        flags = groupFlags & (NONEMPTY | STARSTART);
    } else {
        flags = LOOKAROUND;
        if (kind == GroupKind::LookBehind || kind == GroupKind::NotLookBehind)
            MeasureLookBehind(node, open);
    }
    return node;
}

// Sets each look-behind alternative's STEPBACK to the alternative's width, which must
// be fixed, as PCRE2 requires; errors point at the look-behind's (. Only a pass that
// writes has the nodes to measure.
void Parser::MeasureLookBehind(Node assertion, const uint8_t* open) {
    const uint8_t* node = Emit.Written(assertion);
    if (node == nullptr) return;
    const uint8_t* end = Successor(node);
    for (const uint8_t* alternative = OperandOf(node); alternative != nullptr;
         alternative = NextInChain(alternative)) {
        const uint8_t* stepBack = OperandOf(alternative);
        const int64_t width = FixedWidth(Successor(stepBack), end, OpOf(stepBack) == UTFSTEPBACK);
        if (width < 0 || width > LookBehindWidthMax) {
            Pos = open;
            Fail(width < 0 ? ErrorCode::LookBehindNotFixedLength : ErrorCode::LookBehindTooLong);
        }
        Emit.SetNumber(assertion + static_cast<Node>(stepBack - node), static_cast<int32_t>(width));
    }
}

// (?flags), (?flags:...) or (?-flags...), Pos on the first flag. A bare flag group
// holds to the end of the group that encloses it, a scoped one to its own end.
Node Parser::ParseFlagGroup(int& flags) {
    const uint8_t* open = Pos - 2;
    int32_t modifiers = Modifiers;
    bool setting = true;
    for (; *Pos != ')' && *Pos != ':'; ++Pos) {
        if (*Pos == 0) Fail(ErrorCode::UnclosedGroup);
        if (*Pos == '-' && setting) {
            setting = false;
            continue;
        }
        int32_t bit = ExtendedFlagBit(*Pos);
        if (bit == 0) Fail(ErrorCode::UnknownFlag);
        // xx: blanks inside brackets are left out too, as in PCRE2.
        if (bit == ModifierBitX && Pos[1] == 'x') {
            bit |= ModifierBitXX;
            ++Pos;
        }
        // Turning x off turns xx off with it.
        if (!setting && (bit & ModifierBitX)) bit |= ModifierBitXX;
        modifiers = setting ? (modifiers | bit) : (modifiers & ~bit);
    }
    if (*Pos++ == ')') {
        // Flags that open the expression set how its searches step.
        if (Depth == 0 && open == LeadEnd) {
            LeadEnd = Pos;
            WalkUtf8 = (modifiers & ModifierBitU) != 0;
        }
        Modifiers = modifiers;
        flags = UNREPEATABLE;
        return Emit.AppendNode(REMARK);
    }
    const int32_t outer = Modifiers;
    Modifiers = modifiers;
    int groupFlags = 0;
    const Node node = ParseReg(GroupKind::NonCapture, groupFlags);
    Modifiers = outer;
    flags = groupFlags & (NONEMPTY | STARSTART);
    return node;
}

// A group name up to `terminator`, Pos on its first character; Pos ends after the
// terminator. The name is a view of the expression, which outlives the parse.
std::string_view Parser::ReadGroupName(uint8_t terminator) {
    const uint8_t* first = Pos;
    if (!IsNameStart(*Pos)) Fail(ErrorCode::BadGroupName);
    while (IsNameChar(*Pos)) ++Pos;
    if (*Pos != terminator)
        Fail(*Pos == 0 ? ErrorCode::MissingTerminator : ErrorCode::BadGroupName);
    const std::string_view name(reinterpret_cast<const char*>(first),
                                static_cast<size_t>(Pos - first));
    ++Pos;
    return name;
}

// An escape outside brackets, Pos just after its backslash.
Node Parser::ParseExtendedEscape(int& flags) {
    const uint8_t e = *Pos;
    if (e == 0) Fail(ErrorCode::TrailingBackslash);
    flags = NONEMPTY | SINGLECHAR;
    switch (e) {
        case 'b':
        case 'B':
        case 'A':
        case 'z':
        case 'Z': {
            ++Pos;
            flags = UNREPEATABLE;
            if (UnicodeClasses() && (e == 'b' || e == 'B'))
                return Emit.AppendNode(e == 'b' ? UTFWORDBOUNDARY : UTFNOTWORDBOUNDARY);
            constexpr std::array<std::pair<uint8_t, uint8_t>, 5> Anchors{{
                {'b', WORDBOUNDARY},
                {'B', NOTWORDBOUNDARY},
                {'A', LINEBEGIN},
                {'z', LINEEND},
                {'Z', ENDBEFORENEWLINE},
            }};
            const auto found = std::find_if(Anchors.begin(), Anchors.end(),
                                            [e](const auto& entry) { return entry.first == e; });
            return Emit.AppendNode(found->second);
        }
        case 'd':
        case 'D':
        case 'w':
        case 'W':
        case 's':
        case 'S':
        case 'h':
        case 'H':
        case 'v':
        case 'V':
        case 'N':
            ++Pos;
            if (Utf8() && !(e == 'd' && !UnicodeClasses())) return EmitUtf8ClassEscape(e);
            return EmitClassEscape(e);
        case 'C':  // one code unit: any byte
            ++Pos;
            return EmitClassEscape('C');
        case 'k':
        case 'g':
            return ParseBackReferenceEscape(flags);
        case 'p':
        case 'P':
            if (Utf8()) return EmitUtf8ClassEscape(e);
            --Pos;  // at the backslash
            Fail(ErrorCode::EscapeUnsupported);
        case 'G':
        case 'K':
        case 'R':
        case 'X':
            --Pos;  // at the backslash
            Fail(ErrorCode::EscapeUnsupported);
        default:
            break;
    }
    if (IsDigit(e) && e != '0') return ParseBackReferenceEscape(flags);
    if (Utf8()) return EmitCodePoint(DecodeExtendedCodePoint(), flags);
    const Node node = EmitCharLiteral(DecodeExtendedChar());
    return node;
}

// \1, \10, \g1, \g{1}, \g{-1}, \g{name}, \k<name>, \k'name', \k{name}; Pos on the
// digit, g or k.
Node Parser::ParseBackReferenceEscape(int& flags) {
    const uint8_t* at = Pos - 1;
    flags = BackReferenceFlags();
    auto readNumber = [this] {
        int32_t n = 0;
        if (!IsDigit(*Pos)) Fail(ErrorCode::UnknownEscape);
        for (; IsDigit(*Pos); ++Pos) n = std::min(n * 10 + (*Pos - '0'), WideGroupMax + 1);
        return n;
    };
    if (IsDigit(*Pos)) {
        // As PCRE2: \10 and above refer to a group only when that many groups come
        // before; otherwise up to three octal digits are a character.
        const uint8_t* digits = Pos;
        const int32_t n = readNumber();
        if (n < 10 || *digits == '8' || *digits == '9' || n < NextGroup) {
            return EmitBackReference(n, {}, at);
        }
        Pos = digits;
        uint32_t code = 0;
        for (int count = 0; count < 3 && *Pos >= '0' && *Pos <= '7'; ++count) {
            code = code * 8 + static_cast<uint32_t>(*Pos++ - '0');
        }
        if (Utf8()) return EmitCodePoint(code, flags);
        if (code > 0xFF) Fail(ErrorCode::CodePointTooBig);
        flags = NONEMPTY | SINGLECHAR;
        return EmitCharLiteral(static_cast<uint8_t>(code));
    }
    const uint8_t kind = *Pos++;
    if (kind == 'k') {
        const uint8_t close = *Pos == '<' ? '>' : *Pos == '\'' ? '\'' : *Pos == '{' ? '}' : 0;
        if (close == 0) Fail(ErrorCode::UnknownEscape);
        ++Pos;
        return EmitBackReference(0, ReadGroupName(close), at);
    }
    // \g
    if (*Pos == '<' || *Pos == '\'') Fail(ErrorCode::RecursionUnsupported);
    const bool braced = *Pos == '{';
    if (braced) ++Pos;
    int32_t group = 0;
    if (braced && IsNameStart(*Pos)) return EmitBackReference(0, ReadGroupName('}'), at);
    const uint8_t sign = *Pos;
    if (sign == '-' || sign == '+') ++Pos;
    group = readNumber();
    // \g{-1}: the last group opened so far; \g{+1}: the next one to open.
    if (sign == '-') group = NextGroup - group;
    if (sign == '+') group = NextGroup - 1 + group;
    if (braced) {
        if (*Pos != '}') Fail(ErrorCode::MissingTerminator);
        ++Pos;
    }
    if (group <= 0) {
        Pos = at;
        Fail(ErrorCode::MissingGroup);
    }
    return EmitBackReference(group, {}, at);
}

// A back-reference to group `group`, or to the group `name` names; both are checked
// once the whole expression is parsed.
Node Parser::EmitBackReference(int32_t group, std::string_view name, const uint8_t* at) {
    if (!name.empty()) {
        // In one pass only the groups opened so far are known, the first names of the
        // whole list: a name found there has its number, one that is not stops the
        // pass, and the two passes resolve it by the sizing pass's names.
        const auto& known = Emit.Grows() ? Names : Previous.GroupNames;
        const auto found = std::find(known.begin(), known.end(), name);
        if (found != known.end()) {
            group = static_cast<int32_t>(found - known.begin());
        } else if (Emit.Grows()) {
            Fail(ErrorCode::MissingGroup);
        }
    }
    References.push_back({group, std::string(name), static_cast<int32_t>(at - Begin)});
    const uint8_t op = !Caseless() ? BACKREFWIDE : Utf8() ? BACKREFFOLD : BACKREFWIDECI;
    return Emit.AppendNumberNode(op, group);
}

// A back-reference may match the empty string; one that folds by Unicode may match
// texts of other lengths than the group's, which the simple repeats cannot count.
int Parser::BackReferenceFlags() const {
    return Caseless() && Utf8() ? 0 : SINGLECHAR;
}

// Every back-reference names a group the expression has; names are resolved by the
// sizing pass's names, so the check runs there.
void Parser::CheckReferences() {
    for (const Reference& reference : References) {
        const bool known = reference.Name.empty() ? reference.Group <= Groups()
                                                  : std::find(Names.begin(), Names.end(),
                                                              reference.Name) != Names.end();
        if (!known) {
            Pos = Begin + reference.Position;
            Fail(ErrorCode::MissingGroup);
        }
    }
}

// A literal run: up to the next metacharacter, a { that starts no quantifier
// included; under modifier x, up to white space or a comment.
Node Parser::ParseExtendedLiteralRun(int& flags) {
    const std::array<bool, 256>& ends = (Modifiers & ModifierBitX) ? FreeSpacedRunEnds : RunEnds;
    size_t n = *Pos == '{' ? 1 : 0;
    while (!ends[Pos[n]]) ++n;
    // Leave the last character for the next atom, so a quantifier applies to it alone.
    if (n > 1) {
        const uint8_t* after = AfterFreeSpace(Pos + n);
        int32_t min = 0;
        int32_t max = 0;
        const uint8_t* resume = Pos;
        Pos = after;
        const bool quantified = ReadQuantifier(min, max);
        Pos = resume;
        if (quantified) --n;
    }
    return EmitLiteralRun(n, flags);
}

// The character an escape stands for, Pos on its first character after the
// backslash; Pos ends after the escape. A letter or digit without a meaning is an
// error, any other character is itself.
uint8_t Parser::DecodeExtendedChar() {
    return static_cast<uint8_t>(DecodeExtendedCodePoint());
}

// The same, in UTF-8 mode up to U+10FFFF (no surrogate), otherwise up to 0xFF.
char32_t Parser::DecodeExtendedCodePoint() {
    const uint32_t limit = Utf8() ? unicode::CodePointMax : 0xFF;
    const uint8_t e = *Pos++;
    if (const int control = ControlEscape(e); control >= 0) return static_cast<uint8_t>(control);
    switch (e) {
        case 'c': {  // \cX: X with bit 6 flipped, letters taken as upper case
            uint8_t x = *Pos;
            if (x == 0 || x > 127) Fail(ErrorCode::UnknownEscape);
            ++Pos;
            if (x >= 'a' && x <= 'z') x = static_cast<uint8_t>(x - 'a' + 'A');
            return static_cast<uint8_t>(x ^ 0x40);
        }
        case 'x': {
            if (*Pos == '{') return ReadNumberInBraces(16, limit);
            uint32_t code = 0;
            for (int digits = 0; digits < 2 && IsHexDigit(*Pos); ++digits) {
                code = code * 16 + HexDigitValue(*Pos++);
            }
            return static_cast<uint8_t>(code);
        }
        case 'o':
            if (*Pos != '{') Fail(ErrorCode::UnknownEscape);
            return ReadNumberInBraces(8, limit);
        case '0': {  // \0, then up to two more octal digits
            uint32_t code = 0;
            for (int digits = 0; digits < 2 && *Pos >= '0' && *Pos <= '7'; ++digits) {
                code = code * 8 + (*Pos++ - '0');
            }
            return static_cast<uint8_t>(code);
        }
        default:
            if (e >= 0x80 && Utf8()) {  // an escaped UTF-8 character is itself
                --Pos;
                return ReadCodePoint();
            }
            if (IsDigit(e) || ((e | 0x20) >= 'a' && (e | 0x20) <= 'z')) {
                Pos -= 2;  // at the backslash
                Fail(ErrorCode::UnknownEscape);
            }
            return e;
    }
}

// {digits} in `base`, Pos on the {; the value must not pass `limit`.
uint32_t Parser::ReadNumberInBraces(int base, uint32_t limit) {
    ++Pos;
    uint32_t value = 0;
    const uint8_t* first = Pos;
    for (;; ++Pos) {
        const uint8_t c = *Pos;
        int digit = -1;
        if (IsDigit(c)) digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0 || digit >= base) break;
        value = std::min<uint32_t>(
            value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit), limit + 1);
    }
    if (*Pos != '}' || Pos == first) Fail(ErrorCode::MissingTerminator);
    if (value > limit ||
        (Utf8() && value >= unicode::SurrogateFirst && value <= unicode::SurrogateLast))
        Fail(ErrorCode::CodePointTooBig);
    ++Pos;
    return value;
}

}  // namespace regexpr::detail
