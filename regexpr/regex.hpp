// regexpr/regex.hpp: the public face of the engine.
// Exports Regex, RegexError, FlipCase and the unit-wide defaults. Everything the
// compiler and the matcher keep while they run is a private field of Regex; the
// byte layout of compiled programs lives in program.hpp, which users never include.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace regexpr {

// Capture slots: slot 0 is the whole match, slots 1 to 14 the groups.
inline constexpr int NSUBEXP = 15;

// The engine's one exception. what() is the full message; compilation errors
// end with " (pos N)", the offset in the expression counted from 0.
class RegexError : public std::runtime_error {
  public:
    explicit RegexError(const std::string& message);
    int32_t ErrorId = 0;
    int32_t ErrorPos = 0;
};

// Maps one character to its other case; the context is passed on every call.
using CaseFlipFunction = unsigned char (*)(void* context, unsigned char c);

// The default case flip: the upper-case form of c if it differs from c, else
// the lower-case form. Windows-1251 on every platform but Windows, where the
// system's ANSI code page decides.
unsigned char FlipCase(void* context, unsigned char c);

// Modifier indices for SetModifier and GetModifier.
inline constexpr int32_t ModifierI = 1;  // ignore case
inline constexpr int32_t ModifierR = 2;  // Cyrillic ranges in bracket expressions
inline constexpr int32_t ModifierS = 3;  // the dot matches line feed too

// Unit-wide defaults, read by the constructor of every new object.
inline constexpr bool DefaultModifierI = false;
inline constexpr bool DefaultModifierR = true;
inline constexpr bool DefaultModifierS = true;
inline constexpr std::string_view DefaultSpaceChars = " \t\n\r\f";
inline constexpr std::string_view DefaultWordChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

// The default bound on the matcher's backtracking stack, in entries (each at
// most 32 bytes): deep enough for a loop over a group on subjects of tens of
// megabytes, small enough that a runaway search stops near 256 MiB.
inline constexpr int64_t DefaultBacktrackLimit = int64_t{1} << 23;

// Search hints the compiler derived from the current program (read-only view).
struct SearchHints {
    std::array<uint8_t, 32> FirstChars{};  // bit c % 8 of byte c / 8 marks character c
    unsigned char StartChar = 0;           // 0 when no single first character is known
    bool Anchored = false;
    std::string MustLiteral;  // empty when none
};

class Regex {
  public:
    Regex();
    virtual ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Sets and compiles the expression; throws RegexError on a syntax error.
    // Setting the text that is already compiled does nothing.
    void SetExpression(std::string_view expression);
    std::string Expression() const;

    // Sets the subject; the engine sees it up to its first NUL byte.
    void SetInputString(std::string_view input);
    std::string InputString() const;

    // index 1 = i, 2 = r, 3 = s; any other index raises 1013. A change
    // recompiles a compiled expression at once.
    void SetModifier(int32_t index, bool on);
    bool GetModifier(int32_t index) const;

    // Member strings of \s and \w, and the case flip; they take effect at the
    // next compilation.
    void SetSpaceChars(std::string_view chars);
    std::string SpaceChars() const;
    void SetWordChars(std::string_view chars);
    std::string WordChars() const;
    void SetCaseFlipFunction(CaseFlipFunction function, void* context = nullptr);

    // Searches. Positions are 1-based; -1 means no such match or capture.
    bool Exec(std::string_view input);
    bool ExecNext();
    bool ExecFrom(int32_t offset);
    int32_t MatchPosition(int32_t n) const;
    int32_t MatchLength(int32_t n) const;

    // Replaces every match by the replacement, taken literally.
    std::string ReplaceAll(std::string_view input, std::string_view replacement);
    // The same, built in `result` (emptied first, its capacity reused). When a search
    // fails with an exception, `result` holds the text rebuilt up to the last match.
    void ReplaceAll(std::string_view input, std::string_view replacement, std::string& result);

    // Bounds on a single search. BacktrackLimit caps the matcher's stack
    // (error 1014 when exceeded); MatchStepLimit caps the nodes it visits per
    // search (error 1016; 0 = no limit, the default).
    void SetBacktrackLimit(int64_t entries);
    int64_t BacktrackLimit() const { return BacktrackLimitEntries; }
    void SetMatchStepLimit(int64_t steps);
    int64_t MatchStepLimit() const { return MatchStepLimitSteps; }

    // Errors.
    int32_t ErrorOffset() const;
    int32_t LastError() const { return LastErrorCode; }
    virtual void RaiseError(int32_t code);
    virtual std::string ErrorText(int32_t code) const;

    // The compiled program (byte 0 = 216), empty when there is none; its
    // listing; and the hints the compiler derived from it.
    std::string_view ProgramBytes() const;
    std::string Dump() const;
    SearchHints Hints() const;

  private:
    using Node = uint8_t*;  // position of a node's opcode byte in Program

    // One entry of the matcher's backtracking stack (see matcher.cpp).
    struct Backtrack {
        const uint8_t* NodeRef;
        const char* Pos;
        int32_t Count;
        int32_t Aux;
        int32_t Follow;
        uint8_t Kind;
    };

    // What may follow a simple repeat: the characters at which the rest of the
    // program can go on after it. A count is tried only where one of them stands.
    struct RepeatFollow {
        uint32_t Offset;                  // of the repeat node
        bool Possessive;                  // no character the operand takes can follow
        std::array<uint8_t, 32> Allowed;  // bit c % 8 of byte c / 8 marks character c
    };

    // Working state of the set builder: one set at a time, owned by ParseAtom.
    struct SetState {
        Node SetNode = nullptr;
        std::array<uint8_t, 32> SetBits{};
        int32_t SetCount = 0;
        uint8_t SetLow = 255;
        uint8_t SetHigh = 0;
        bool SetCaseless = false;
        uint8_t RangeStart = 0;
        bool RangeOpen = false;
    };

    // regex.cpp: settings and the surface operations.
    bool CheckProgram();
    void RecompileIfNeeded();

    // compiler.cpp: the structural levels of the parse.
    bool Compile(const uint8_t* text);
    Node ParseReg(bool parenthesised, int& flags);
    Node ParseBranch(int& flags);
    Node ParsePiece(int& flags);
    Node ParseBraces(Node atom, int atomFlags, int& flags, bool& accepted);
    int32_t ParseBraceNumber(const uint8_t* first, const uint8_t* last);

    // atoms.cpp: atoms and escapes.
    Node ParseAtom(int& flags);
    Node ParseBracketExpression();
    bool DecodeEscape(uint8_t& value);
    bool HexDigitValue(uint8_t c, uint8_t& value);
    Node EmitCharLiteral(uint8_t c);

    // emitter.cpp: the two-pass emitter primitives.
    bool IsSizing() const { return EmitPos == &SizingSink; }
    Node AppendNode(uint8_t opcode);
    void AppendByte(uint8_t value);
    void InsertNode(uint8_t opcode, Node at, int32_t size);
    Node NextNode(Node node) const;
    void LinkTail(Node node, Node target);
    void LinkOperandTail(Node node, Node target);
    bool Reserve(int64_t bytes);

    // set_builder.cpp: collects one character set and writes it.
    Node BeginSet(uint8_t kind);
    void MarkSetChar(uint8_t c);
    void AddSetChar(uint8_t c);
    void AddSetItem(uint8_t c);
    void AddSetString(std::string_view s);
    void AddSetRange(uint8_t first, uint8_t last);
    void FinishSet();

    // hints.cpp: first characters and the other search hints.
    bool ComputeHints(int topFlags);
    bool CollectFirstChars(const uint8_t* node);
    bool ComputeFollows();
    int32_t FindFollow(const uint8_t* repeat) const;

    // matcher.cpp and search.cpp.
    bool MatchPrim(const uint8_t* node);
    int32_t RegRepeat(const uint8_t* operand, int32_t max);
    bool PushBacktrack(const Backtrack& entry);
    bool TryMatchAt(const char* position);
    void ClearSlots();

    // Fields, in the order the engine's description declares them.
    std::array<const char*, NSUBEXP> MatchStart{};
    std::array<const char*, NSUBEXP> MatchEnd{};
    uint8_t StartChar = 0;
    bool Anchored = false;
    const uint8_t* MustLiteral = nullptr;
    int32_t MustLength = 0;
    std::array<uint8_t, 32> FirstChars{};
    const char* ScanPos = nullptr;
    const char* InputBegin = nullptr;
    const char* InputEnd = nullptr;
    const uint8_t* ParsePos = nullptr;
    int32_t NextGroup = 0;
    uint8_t SizingSink = 0;
    uint8_t* EmitPos = nullptr;
    int32_t ProgramSize = 0;
    const uint8_t* ExpressionBegin = nullptr;
    bool IsCompiled = false;
    std::unique_ptr<uint8_t[]> Program;
    std::unique_ptr<uint8_t[]> ExpressionText;
    std::unique_ptr<char[]> InputText;
    int32_t LastErrorCode = 0;
    int32_t Modifiers = 0;
    int32_t ParseModifiers = 0;
    int32_t ProgramModifiers = 0;
    std::string_view SpaceCharsText = DefaultSpaceChars;  // the defaults, or the Owned copies
    std::string_view WordCharsText = DefaultWordChars;
    std::string SpaceCharsOwned;
    std::string WordCharsOwned;
    CaseFlipFunction CaseFlip = nullptr;
    void* CaseFlipContext = nullptr;

    // Beyond the description: lengths the copies would otherwise recount,
    // tables built at compilation, and the matcher's reusable stacks.
    size_t ExpressionLength = 0;
    size_t InputLength = 0;
    size_t InputCapacity = 0;
    uint8_t* ProgramEnd = nullptr;           // one past the buffer, for debug checks
    std::array<uint8_t, 256> FlipTable{};    // CaseFlip applied to every byte
    std::array<bool, 256> FirstCharTable{};  // FirstChars unpacked, one flag per byte
    std::array<char, 2> FirstCharPair{};     // the members, when FirstChars has 1 or 2
    int32_t FirstCharCount = 0;              // members of FirstChars, 3 meaning more
    const uint8_t* LeadingRun = nullptr;     // operand of an unbounded leading repeat
    int32_t ProgramGroups = 0;               // capture groups in Program
    int32_t SetSlots = 0;                    // slots from this index on are all unset
    SetState Set;
    std::vector<Backtrack> BacktrackStack;
    std::vector<const char*> LoopMarks;  // last pass position of each LOOPBACK
    std::vector<uint32_t> LoopOffsets;   // sorted offsets of the LOOPBACK nodes
    std::vector<RepeatFollow> Follows;   // sorted by offset
    int64_t BacktrackLimitEntries = DefaultBacktrackLimit;
    int64_t MatchStepLimitSteps = 0;
    int64_t MatchSteps = 0;
};

// A readable listing of a compiled program, one node per line; raises
// RegexError 1011 on a byte that is no opcode.
std::string DumpProgram(std::string_view program);

}  // namespace regexpr
