// regexpr/errors.cpp: the error table and the one way errors leave the engine.
// Exports RegexError, Regex::ErrorText, Regex::RaiseError and Regex::ErrorOffset.
#include <string>

#include "regexpr/regex.hpp"

namespace regexpr {

namespace {

struct ErrorEntry {
    int32_t Code;
    const char* Text;
};

// Codes below 1000 belong to compilation and get the position appended.
constexpr int32_t FirstSearchError = 1000;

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
    // Beyond the original table: the optional bound on matcher steps.
    {1016, "regex(exec): Match Step Limit Exceeded"},
};

constexpr const char* UnknownErrorText = "Unknown error";

}  // namespace

RegexError::RegexError(const std::string& message) : std::runtime_error(message) {}

std::string Regex::ErrorText(int32_t code) const {
    for (const ErrorEntry& entry : ErrorTable) {
        if (entry.Code == code) return entry.Text;
    }
    return UnknownErrorText;
}

int32_t Regex::ErrorOffset() const {
    if (ExpressionBegin == nullptr || ParsePos == nullptr) return 0;
    return static_cast<int32_t>(ParsePos - ExpressionBegin);
}

void Regex::RaiseError(int32_t code) {
    LastErrorCode = code;
    std::string message = ErrorText(code);
    const int32_t offset = ErrorOffset();
    if (code < FirstSearchError) message += " (pos " + std::to_string(offset) + ")";
    RegexError error(message);
    error.ErrorId = code;
    error.ErrorPos = offset;
    throw error;
}

}  // namespace regexpr
