// include/regexpr/regex.hpp: Regex, the compatible engine object.
// One stateful object holds the settings, the compiled program, a copy of the subject
// (up to its first NUL) and the last match, with 1-based positions; errors go through
// the virtual RaiseError. It is a thin layer over the compiler and the matcher, the
// same pieces Pattern (pattern.hpp) uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "regexpr/common.hpp"
#include "regexpr/errors.hpp"

namespace regexpr {

namespace detail {
struct CompileSettings;
struct CompiledPattern;
class MatchScratch;
}  // namespace detail

// Modifier indices for SetModifier and GetModifier.
inline constexpr int32_t ModifierI = 1;  // ignore case
inline constexpr int32_t ModifierR = 2;  // Cyrillic ranges in bracket expressions
inline constexpr int32_t ModifierS = 3;  // the dot matches line feed too

class Regex {
  public:
    Regex();
    virtual ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    // A moved-from object has no expression, no subject and unspecified settings.
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // Sets and compiles the expression; throws RegexError on a syntax error.
    // Setting the text that is already compiled, with the settings it was compiled
    // with, does nothing.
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

    // Searches. Positions are 1-based; -1 means no such match or capture. A subject
    // longer than 2^31 - 2 bytes raises 1018: its positions would not fit.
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
    // (error 1014 when exceeded); MatchStepLimit caps its steps per search (error
    // 1016): a positive count; AutoMatchStepLimit (0, the default) for the rule in
    // common.hpp; NoMatchStepLimit (any negative value) for none.
    void SetBacktrackLimit(int64_t entries);
    int64_t BacktrackLimit() const { return BacktrackLimitEntries; }
    void SetMatchStepLimit(int64_t steps);
    int64_t MatchStepLimit() const { return MatchStepLimitSteps; }

    // The failure memo that keeps searches without back-references linear: the most
    // bytes it may take (0 turns it off), and the step at which a search starts
    // recording (AutoMemoStart, or a count; 0 records from the first step). Results
    // are the same either way; only the time a search can take differs.
    void SetMemoBudget(int64_t bytes);
    int64_t MemoBudget() const { return MemoBudgetBytes; }
    void SetMemoStart(int64_t steps);
    int64_t MemoStart() const { return MemoStartSteps; }
    // The engines a search may run (MatchEngine::Auto by default); results do not
    // depend on it, only whether a search the backtracker alone would end with 1014 or
    // 1016 finishes: with Auto, one of an expression without back-references does.
    void SetEngine(MatchEngine engine) { EngineChoice = engine; }
    MatchEngine Engine() const { return EngineChoice; }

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
    // Hands an engine error to RaiseError, with ErrorOffset reporting `position` while
    // it runs.
    void RaiseAt(ErrorCode code, int32_t position);

    bool CheckProgram();
    void RecompileIfNeeded();
    void Compile();
    // What a compilation now would be compiled with.
    detail::CompileSettings CurrentSettings() const;
    detail::MatchScratch& Scratch();

    // The expression as set (up to its first NUL); HasExpression is false when none.
    std::string ExpressionText;
    bool HasExpression = false;
    // The program of the last compilation that got that far; it stays after an
    // empty expression is set, when IsCompiled turns false.
    std::shared_ptr<const detail::CompiledPattern> Program;
    bool IsCompiled = false;
    int32_t Modifiers = 0;
    int32_t ProgramModifiers = 0;
    std::string SpaceCharsText{DefaultSpaceChars};
    std::string WordCharsText{DefaultWordChars};
    CaseFlipFunction CaseFlip = FlipCase;
    void* CaseFlipContext = nullptr;

    // The subject copy, NUL-terminated; the buffer is reused by capacity.
    std::unique_ptr<char[]> InputText;
    size_t InputLength = 0;
    size_t InputCapacity = 0;
    std::unique_ptr<detail::MatchScratch> Search;

    int64_t BacktrackLimitEntries = DefaultBacktrackLimit;
    int64_t MatchStepLimitSteps = AutoMatchStepLimit;
    int64_t MemoBudgetBytes = DefaultMemoBudget;
    int64_t MemoStartSteps = AutoMemoStart;
    MatchEngine EngineChoice = MatchEngine::Auto;
    int32_t LastErrorCode = 0;
    int32_t ErrorPosition = 0;  // of the compilation error being raised; else 0
};

}  // namespace regexpr
