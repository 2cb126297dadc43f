// include/regexpr/errors.hpp: the engine's error codes, their texts and its one exception.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace regexpr {

// Every code the engine raises. Codes below 1000 come from compiling an expression
// and carry the position in the expression where the compiler stopped.
enum class ErrorCode : int32_t {
    None = 0,
    NullArgument = 100,
    ProgramTooBig = 101,
    TooManyGroups = 102,
    UnclosedGroup = 103,
    UnmatchedParenthesis = 104,
    JunkOnEnd = 105,
    EmptyRepeatOperand = 106,
    NestedQuantifier = 107,
    BadHexDigit = 108,
    InvalidRange = 109,
    TrailingBackslashInBrackets = 110,
    NoHexCode = 111,
    HexCodeTooBig = 112,
    UnmatchedBracket = 113,
    InternalUrp = 114,
    QuantifierFollowsNothing = 115,
    TrailingBackslash = 116,
    InternalDisaster = 119,
    BracesArgumentTooBig = 122,
    BracesMinAboveMax = 124,
    UnclosedComment = 125,
    BracesOperandNotSingle = 126,
    UnknownModifier = 127,
    // The extended dialect's own.
    NonAtomicLookAheadUnsupported = 200,
    NonAtomicLookBehindUnsupported = 201,
    AtomicGroupUnsupported = 202,  // no longer raised: atomic groups are supported
    PossessiveUnsupported = 203,   // no longer raised: possessive quantifiers are supported
    RecursionUnsupported = 204,
    ConditionalUnsupported = 205,
    CalloutUnsupported = 206,
    VerbUnsupported = 207,
    EscapeUnsupported = 208,
    UnknownEscape = 209,
    MissingGroup = 210,
    BadGroupName = 211,
    DuplicateGroupName = 212,
    UnknownFlag = 213,
    QuantifierTooBig = 214,
    UnknownPosixClass = 215,
    CodePointTooBig = 216,
    NestingTooDeep = 217,
    BranchResetUnsupported = 218,
    MissingTerminator = 219,
    LookBehindNotFixedLength = 220,
    LookBehindTooLong = 221,
    InvalidUtf8 = 222,
    UnknownProperty = 223,
    RepeatMisused = 1000,
    MemoryCorruption = 1001,
    CorruptedPointers = 1002,
    NoExpression = 1003,
    CorruptedProgram = 1004,
    NoInput = 1005,
    OffsetBelowOne = 1006,
    ExecNextWithoutExec = 1007,
    InputStringWithoutInput = 1008,
    DumpCorruptedOpcode = 1011,
    ExecAfterCompileError = 1012,
    UnknownModifierIndex = 1013,
    BacktrackLimitExceeded = 1014,
    LoopWithoutEntry = 1015,
    StepLimitExceeded = 1016,
    InputTooLong = 1018,
    MissingGroupReference = 1019,
    InvalidReference = 1020,
};

// Compilation codes lie below this one.
inline constexpr int32_t FirstSearchErrorCode = 1000;

constexpr int32_t CodeOf(ErrorCode code) {
    return static_cast<int32_t>(code);
}

// The text of a code, as the error table has it; "Unknown error" for any other value.
std::string_view ErrorMessage(int32_t code);

// The engine's one exception. what() is the full message; compilation errors (and
// errors in a replacement's references) end with " (pos N)", the offset counted from 0.
class RegexError : public std::runtime_error {
  public:
    explicit RegexError(const std::string& message);
    // The exception a code raises at `position`, with the message built by the rule above.
    static RegexError FromCode(int32_t code, int32_t position = 0);
    ErrorCode Code() const { return static_cast<ErrorCode>(ErrorId); }
    int32_t ErrorId = 0;
    int32_t ErrorPos = 0;
};

}  // namespace regexpr
