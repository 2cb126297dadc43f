// regexpr/regex.cpp: the compatible object's settings and surface operations; the
// compiler's and the matcher's errors become calls of the virtual RaiseError.
#include "regexpr/regex.hpp"

#include <algorithm>
#include <limits>

#include "regexpr/byte_search.hpp"
#include "regexpr/compiled.hpp"
#include "regexpr/compiler.hpp"
#include "regexpr/limit_rules.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/modifiers.hpp"
#include "regexpr/program.hpp"

namespace regexpr {

namespace {

// A subject buffer at most this large is kept for any smaller subject; a larger one
// only while the subjects still fill a quarter of it.
constexpr size_t SubjectSlackMax = size_t{64} << 10;

// Positions are 1-based int32_t and one past the last character can be one: a longer
// subject has positions this object cannot report.
constexpr size_t SubjectLengthMax = std::numeric_limits<int32_t>::max() - 1;

// The members of a class escape as a compilation reads them: the default's own text,
// which is not copied, when they are the default.
detail::ClassChars ClassCharsOf(const std::string& chars, std::string_view fallback) {
    return chars == fallback ? detail::ClassChars::Static(fallback) : detail::ClassChars(chars);
}

}  // namespace

Regex::Regex() {
    SetModifier(ModifierI, DefaultModifierI);
    SetModifier(ModifierR, DefaultModifierR);
    SetModifier(ModifierS, DefaultModifierS);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

detail::MatchScratch& Regex::Scratch() {
    if (!Search) Search = std::make_unique<detail::MatchScratch>();
    return *Search;
}

std::string Regex::Expression() const {
    return HasExpression ? ExpressionText : std::string();
}

void Regex::SetExpression(std::string_view expression) {
    if (IsCompiled && HasExpression && expression == ExpressionText &&
        Program->Settings == CurrentSettings()) {
        return;
    }
    IsCompiled = false;
    HasExpression = false;
    ExpressionText.clear();
    if (expression.empty()) return;
    // The engine sees the expression up to its first NUL byte.
    ExpressionText.assign(expression.substr(0, std::min(expression.size(), expression.find('\0'))));
    HasExpression = true;
    Compile();
}

void Regex::Compile() {
    IsCompiled = false;
    Program.reset();
    ProgramModifiers = Modifiers;
    // The text holds no NUL and a std::string ends with one, as the parser reads it;
    // the program and the count of its owners share one block.
    auto program = std::make_shared_for_overwrite<detail::CompiledPattern>();
    if (const detail::EngineError error =
            detail::CompileInto(ExpressionText, CurrentSettings(), *program)) {
        RaiseAt(error.Code, error.Position);
        return;
    }
    Program = std::move(program);
    IsCompiled = true;
}

detail::CompileSettings Regex::CurrentSettings() const {
    return {Dialect::Classic,
            Modifiers,
            ClassCharsOf(SpaceCharsText, DefaultSpaceChars),
            ClassCharsOf(WordCharsText, DefaultWordChars),
            CaseFlip,
            CaseFlipContext};
}

std::string Regex::InputString() const {
    if (!InputText) return {};
    return std::string(InputText.get(), InputLength);
}

void Regex::SetInputString(std::string_view input) {
    Scratch().ClearSlots();
    const size_t n = input.size();
    // The buffer is reused whenever it is large enough, so a stream of lines costs
    // no allocation per line; one far too large for the new subject is given back.
    const bool tooSmall = InputCapacity < n + 1;
    const bool wasteful = InputCapacity > SubjectSlackMax && InputCapacity / 4 > n + 1;
    if (!InputText || tooSmall || wasteful) {
        InputText = std::make_unique_for_overwrite<char[]>(n + 1);
        InputCapacity = n + 1;
    }
    const size_t length = detail::CopyUntilNul(input, InputText.get());
    InputText[length] = '\0';
    InputLength = length;
}

void Regex::SetModifier(int32_t index, bool on) {
    const int32_t bit = detail::ModifierBit(index);
    if (bit == 0) {
        RaiseError(CodeOf(ErrorCode::UnknownModifierIndex));
        return;
    }
    Modifiers = on ? (Modifiers | bit) : (Modifiers & ~bit);
    RecompileIfNeeded();
}

bool Regex::GetModifier(int32_t index) const {
    return (Modifiers & detail::ModifierBit(index)) != 0;
}

void Regex::SetSpaceChars(std::string_view chars) {
    SpaceCharsText.assign(chars);
}
std::string Regex::SpaceChars() const {
    return SpaceCharsText;
}
void Regex::SetWordChars(std::string_view chars) {
    WordCharsText.assign(chars);
}
std::string Regex::WordChars() const {
    return WordCharsText;
}

void Regex::SetCaseFlipFunction(CaseFlipFunction function, void* context) {
    CaseFlip = function ? function : FlipCase;
    CaseFlipContext = context;
}

void Regex::SetBacktrackLimit(int64_t entries) {
    BacktrackLimitEntries = detail::LimitRules::Backtrack(entries);
}
void Regex::SetMatchStepLimit(int64_t steps) {
    MatchStepLimitSteps = detail::LimitRules::Steps(steps);
}
void Regex::SetMemoBudget(int64_t bytes) {
    MemoBudgetBytes = detail::LimitRules::MemoBudget(bytes);
}
void Regex::SetMemoStart(int64_t steps) {
    MemoStartSteps = detail::LimitRules::MemoStart(steps);
}

void Regex::RecompileIfNeeded() {
    if (Program && HasExpression && Modifiers != ProgramModifiers) Compile();
}

bool Regex::CheckProgram() {
    if (!Program) {
        RaiseError(CodeOf(ErrorCode::NoExpression));
        return false;
    }
    if (Program->Program()[0] != detail::program::ProgramMagic) {
        RaiseError(CodeOf(ErrorCode::CorruptedProgram));
        return false;
    }
    if (!IsCompiled) {
        RaiseError(CodeOf(ErrorCode::ExecAfterCompileError));
        return false;
    }
    return true;
}

bool Regex::Exec(std::string_view input) {
    SetInputString(input);
    return ExecFrom(1);
}

bool Regex::ExecNext() {
    const detail::MatchScratch& slots = Scratch();
    if (slots.Start[0] == nullptr || slots.End[0] == nullptr) {
        RaiseError(CodeOf(ErrorCode::ExecNextWithoutExec));
        return false;
    }
    int64_t offset = (slots.End[0] - InputText.get()) + 1;
    if (slots.End[0] == slots.Start[0]) ++offset;  // the same empty match is not found again
    return ExecFrom(static_cast<int32_t>(offset));
}

bool Regex::ExecFrom(int32_t offset) {
    if (!CheckProgram()) return false;
    if (!InputText) {
        RaiseError(CodeOf(ErrorCode::NoInput));
        return false;
    }
    if (InputLength > SubjectLengthMax) {
        RaiseError(CodeOf(ErrorCode::InputTooLong));
        return false;
    }
    const auto length = static_cast<int64_t>(InputLength);
    if (offset < 1) {
        RaiseError(CodeOf(ErrorCode::OffsetBelowOne));
        return false;
    }
    if (offset > length + 1) return false;

    const detail::SearchLimits limits{BacktrackLimitEntries, MatchStepLimitSteps, MemoBudgetBytes,
                                      MemoStartSteps, EngineChoice};
    const char* begin = InputText.get();
    detail::Matcher matcher(*Program, Scratch(), limits, begin, begin + length);
    const detail::SearchResult result = matcher.Run(begin + (offset - 1));
    if (result == detail::SearchResult::Failed) {
        RaiseAt(matcher.Error().Code, matcher.Error().Position);
        return false;
    }
    return result == detail::SearchResult::Matched;
}

int32_t Regex::MatchPosition(int32_t n) const {
    if (n < 0 || n >= NSUBEXP || !InputText || !Search) return -1;
    const char* start = Search->Start[static_cast<size_t>(n)];
    if (start == nullptr || Search->End[static_cast<size_t>(n)] == nullptr) return -1;
    return static_cast<int32_t>(start - InputText.get()) + 1;
}

int32_t Regex::MatchLength(int32_t n) const {
    if (n < 0 || n >= NSUBEXP || !InputText || !Search) return -1;
    const char* start = Search->Start[static_cast<size_t>(n)];
    const char* end = Search->End[static_cast<size_t>(n)];
    if (start == nullptr || end == nullptr) return -1;
    return static_cast<int32_t>(end - start);
}

std::string Regex::ReplaceAll(std::string_view input, std::string_view replacement) {
    std::string result;
    ReplaceAll(input, replacement, result);
    return result;
}

void Regex::ReplaceAll(std::string_view input, std::string_view replacement, std::string& result) {
    result.clear();
    size_t from = 0;  // 0-based position in input of the next unreplaced byte
    if (Exec(input)) {
        do {
            const auto p = static_cast<size_t>(MatchPosition(0) - 1);
            result.append(input.substr(from, p - from));
            result.append(replacement);
            from = p + static_cast<size_t>(MatchLength(0));
        } while (ExecNext());
    }
    // Bytes after a NUL in input, which no search sees, land in this last piece.
    result.append(input.substr(std::min(from, input.size())));
}

std::string_view Regex::ProgramBytes() const {
    if (!Program) return {};
    return Program->ProgramBytes();
}

std::string Regex::Dump() const {
    return DumpProgram(ProgramBytes());
}

SearchHints Regex::Hints() const {
    if (!Program) return {};
    return Program->Hints();
}

std::string Regex::ErrorText(int32_t code) const {
    return std::string(ErrorMessage(code));
}

int32_t Regex::ErrorOffset() const {
    return ErrorPosition;
}

// When an overriding RaiseError returns, the operation that met the error ends.
void Regex::RaiseAt(ErrorCode code, int32_t position) {
    struct Restore {
        int32_t& Position;
        ~Restore() { Position = 0; }
    } restore{ErrorPosition};
    ErrorPosition = position;
    RaiseError(CodeOf(code));
}

void Regex::RaiseError(int32_t code) {
    LastErrorCode = code;
    std::string message = ErrorText(code);
    const int32_t offset = ErrorOffset();
    if (code < FirstSearchErrorCode) message += " (pos " + std::to_string(offset) + ")";
    RegexError error(message);
    error.ErrorId = code;
    error.ErrorPos = offset;
    throw error;
}

}  // namespace regexpr
