// regexpr/errors.cpp: the error table, the one place every error text comes from.
#include "regexpr/errors.hpp"

#include <string>

namespace regexpr {

namespace {

// Turns a numeric error code into its text and builds the exception that carries it. FromCode asks
// ErrorMessage for the text, lets CarriesPosition decide whether the position is appended, then
// stores code and position in the RegexError it returns. The table is constant and the functions
// keep no state between calls, so they can run in any order. A code without an entry still yields
// an exception, with a fallback text.
struct ErrorEntry {
    int32_t Code;
    // Must not be null, because ErrorMessage builds a string_view from it, which reads up to the
    // terminating 0.
    const char* Text;
};

// Gaps in the numbering are harmless, since the lookup compares codes and never uses them as
// indexes. Codes should stay unique: with a duplicate, only the first entry would be found.
constexpr ErrorEntry ErrorTable[] = {
    {0, "No errors"},
    {100, "regex(comp): Null Argument"},
    {101, "regex(comp): Regexp Too Big"},
    {102, "regex(comp): ParseReg Too Many ()"},
    {103, "regex(comp): ParseReg Unmatched ()"},
    {104, "regex(comp): ParseReg Unmatched ()"},
    {105, "regex(comp): ParseReg Junk On End"},
    {106, "regex(comp): *+ Operand Could Be Empty"},
    {107, "regex(comp): Nested *?+"},
    {108, "regex(comp): Bad Hex Digit"},
    {109, "regex(comp): Invalid [] Range"},
    {110, "regex(comp): Parse Atom Trailing \\"},
    {111, "regex(comp): No Hex Code After \\x"},
    {112, "regex(comp): Hex Code After \\x Is Too Big"},
    {113, "regex(comp): Unmatched []"},
    {114, "regex(comp): Internal Urp"},
    {115, "regex(comp): ?+*{ Follows Nothing"},
    {116, "regex(comp): Trailing \\"},
    {119, "regex(comp): ParseAtom Internal Disaster"},
    {122, "regex(comp): BRACES Argument Too Big"},
    {124, "regex(comp): BRACE Min Param Greater Than Max"},
    {125, "regex(comp): Unclosed (?#Comment)"},
    {126, "regex(comp): Braces Need A Single-Character Operand"},
    {127, "regex(comp): Unrecognized Modifier"},
    // The extended dialect's, in the plain words of its peers.
    {200, "regex(comp): non-atomic look-ahead is not supported"},
    {201, "regex(comp): non-atomic look-behind is not supported"},
    {202, "regex(comp): atomic groups are not supported"},
    {203, "regex(comp): possessive quantifiers are not supported"},
    {204, "regex(comp): recursion and subroutine calls are not supported"},
    {205, "regex(comp): conditional groups are not supported"},
    {206, "regex(comp): callouts are not supported"},
    {207, "regex(comp): backtracking verbs are not supported"},
    {208, "regex(comp): this escape is not supported"},
    {209,
     "regex(comp): unrecognized escape: a letter or digit after a backslash that has no meaning"},
    {210, "regex(comp): reference to a group that does not exist"},
    {211, "regex(comp): a group name is a letter or _ then letters, digits or _"},
    {212, "regex(comp): two groups have the same name"},
    {213, "regex(comp): unrecognized character after (? or (?-"},
    {214, "regex(comp): number too big in {} quantifier"},
    {215, "regex(comp): unknown POSIX class name"},
    {216, "regex(comp): character code out of range in \\x{} or \\o{}"},
    {217, "regex(comp): parentheses are nested too deeply"},
    {218, "regex(comp): branch reset groups are not supported"},
    {219, "regex(comp): missing terminator of a name or a number in braces"},
    {220, "regex(comp): look-behind is not of a fixed length"},
    {221, "regex(comp): look-behind is too long"},
    {222, "regex(comp): invalid UTF-8 in the expression"},
    {223, "regex(comp): unknown Unicode property name after \\p or \\P"},
    {1000, "regex(exec): RegRepeat Called Inappropriately"},
    {1001, "regex(exec): MatchPrim Memory Corruption"},
    {1002, "regex(exec): MatchPrim Corrupted Pointers"},
    {1003, "regex(exec): Not Assigned Expression Property"},
    {1004, "regex(exec): Corrupted Program"},
    {1005, "regex(exec): No Input String Specified"},
    {1006, "regex(exec): Offset Must Be Greater Than 0"},
    {1007, "regex(exec): ExecNext Without Exec[Pos]"},
    {1008, "regex(exec): GetInputString Without InputString"},
    {1011, "regex(dump): Corrupted Opcode"},
    {1012, "regex(exec): Exec After Compilation Error"},
    {1014, "regex(exec): Loop Stack Exceeded"},
    {1015, "regex(exec): Loop Without LoopEntry !"},
    // Beyond the original table: the optional bound on matcher steps, a subject whose
    // positions 32 bits cannot hold, and the references of a substitution.
    {1016, "regex(exec): Match Step Limit Exceeded"},
    {1018, "regex(exec): Input Too Long For 32-Bit Positions"},
    {1019, "regex(subst): Reference To A Group The Expression Does Not Have"},
    {1020, "regex(subst): Invalid $ Reference"},
};

constexpr const char* UnknownErrorText = "Unknown error";

// Decides only what the message says. Codes from FirstSearchErrorCode up have no place in an
// expression to point at, except the two substitution errors named here, which are about a
// reference at a known place.
bool CarriesPosition(int32_t code) {
    return code < FirstSearchErrorCode || code == CodeOf(ErrorCode::MissingGroupReference) ||
           code == CodeOf(ErrorCode::InvalidReference);
}

}  // namespace

// The view returned refers to a string literal, so it stays valid for the whole run and callers
// need not copy it.
std::string_view ErrorMessage(int32_t code) {
    // A linear scan is enough for so short a table, and it doesn't depend on the entries being
    // sorted.
    for (const ErrorEntry& entry : ErrorTable) {
        if (entry.Code == code) return entry.Text;
    }
    // Reached for codes in the gaps, such as 117, so callers always get a printable text.
    return UnknownErrorText;
}

// runtime_error keeps its own copy of the message, so the caller's string may go away afterwards.
RegexError::RegexError(const std::string& message) : std::runtime_error(message) {}

RegexError RegexError::FromCode(int32_t code, int32_t position) {
    std::string message(ErrorMessage(code));
    // Code 109 at position 5 reads "regex(comp): Invalid [] Range (pos 5)".
    if (CarriesPosition(code)) message += " (pos " + std::to_string(position) + ")";
    RegexError error(message);
    error.ErrorId = code;
    // Kept even when the text leaves the position out.
    error.ErrorPos = position;
    return error;
}

}  // namespace regexpr
