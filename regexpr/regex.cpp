// regexpr/regex.cpp: the engine object's settings and surface operations.
// Exports construction, SetExpression, SetInputString, the modifiers and character
// classes, Exec, ExecNext, MatchPosition, MatchLength and ReplaceAll. Private:
// CheckProgram and RecompileIfNeeded.
#include <algorithm>
#include <cstring>

#include "regexpr/program.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {

using namespace program;

namespace {

// Modifier bits in Modifiers, ParseModifiers and ProgramModifiers.
int32_t ModifierBit(int32_t index) {
    switch (index) {
        case ModifierI:
            return 1;
        case ModifierR:
            return 2;
        case ModifierS:
            return 4;
        default:
            return 0;
    }
}

constexpr int32_t UnknownModifierError = 1013;

// A subject buffer at most this large is kept for any smaller subject; a larger one
// only while the subjects still fill a quarter of it.
constexpr size_t SubjectSlackMax = size_t{64} << 10;

}  // namespace

Regex::Regex() {
    SetModifier(ModifierI, DefaultModifierI);
    SetModifier(ModifierR, DefaultModifierR);
    SetModifier(ModifierS, DefaultModifierS);
    CaseFlip = FlipCase;
    CaseFlipContext = nullptr;
}

Regex::~Regex() = default;

std::string Regex::Expression() const {
    if (!ExpressionText) return {};
    return std::string(reinterpret_cast<const char*>(ExpressionText.get()), ExpressionLength);
}

void Regex::SetExpression(std::string_view expression) {
    if (IsCompiled && ExpressionText && expression == Expression()) return;
    IsCompiled = false;
    ExpressionText.reset();
    ExpressionLength = 0;
    if (expression.empty()) return;
    // The engine sees the expression up to its first NUL byte.
    const size_t length = std::min(expression.size(), expression.find('\0'));
    ExpressionText = std::make_unique<uint8_t[]>(expression.size() + 1);
    std::memcpy(ExpressionText.get(), expression.data(), length);
    ExpressionText[length] = 0;
    ExpressionLength = length;
    Compile(ExpressionText.get());
}

std::string Regex::InputString() const {
    if (!InputText) return {};
    return std::string(InputText.get(), InputLength);
}

void Regex::SetInputString(std::string_view input) {
    ClearSlots();
    const size_t n = input.size();
    // The buffer is reused whenever it is large enough, so a stream of lines costs
    // no allocation per line; one far too large for the new subject is given back.
    const bool tooSmall = InputCapacity < n + 1;
    const bool wasteful = InputCapacity > SubjectSlackMax && InputCapacity / 4 > n + 1;
    if (!InputText || tooSmall || wasteful) {
        InputText = std::make_unique_for_overwrite<char[]>(n + 1);
        InputCapacity = n + 1;
    }
    // An empty view may carry a null pointer, which memchr and memcpy must not see.
    const void* nul = n == 0 ? nullptr : std::memchr(input.data(), '\0', n);
    const size_t length =
        nul ? static_cast<size_t>(static_cast<const char*>(nul) - input.data()) : n;
    if (length != 0) std::memcpy(InputText.get(), input.data(), length);
    InputText[length] = '\0';
    InputLength = length;
}

void Regex::SetModifier(int32_t index, bool on) {
    const int32_t bit = ModifierBit(index);
    if (bit == 0) {
        RaiseError(UnknownModifierError);
        return;
    }
    Modifiers = on ? (Modifiers | bit) : (Modifiers & ~bit);
    RecompileIfNeeded();
}

bool Regex::GetModifier(int32_t index) const {
    return (Modifiers & ModifierBit(index)) != 0;
}

void Regex::SetSpaceChars(std::string_view chars) {
    SpaceCharsOwned.assign(chars);
    SpaceCharsText = SpaceCharsOwned;
}
std::string Regex::SpaceChars() const {
    return std::string(SpaceCharsText);
}
void Regex::SetWordChars(std::string_view chars) {
    WordCharsOwned.assign(chars);
    WordCharsText = WordCharsOwned;
}
std::string Regex::WordChars() const {
    return std::string(WordCharsText);
}

void Regex::SetCaseFlipFunction(CaseFlipFunction function, void* context) {
    CaseFlip = function ? function : FlipCase;
    CaseFlipContext = context;
}

void Regex::SetBacktrackLimit(int64_t entries) {
    BacktrackLimitEntries = std::max<int64_t>(entries, 1);
}
void Regex::SetMatchStepLimit(int64_t steps) {
    MatchStepLimitSteps = std::max<int64_t>(steps, 0);
}

void Regex::RecompileIfNeeded() {
    if (Program && ExpressionText && Modifiers != ProgramModifiers) Compile(ExpressionText.get());
}

bool Regex::CheckProgram() {
    if (!Program) {
        RaiseError(1003);
        return false;
    }
    if (Program[0] != ProgramMagic) {
        RaiseError(1004);
        return false;
    }
    if (!IsCompiled) {
        RaiseError(1012);
        return false;
    }
    return true;
}

bool Regex::Exec(std::string_view input) {
    SetInputString(input);
    return ExecFrom(1);
}

bool Regex::ExecNext() {
    if (MatchStart[0] == nullptr || MatchEnd[0] == nullptr) {
        RaiseError(1007);
        return false;
    }
    int64_t offset = (MatchEnd[0] - InputText.get()) + 1;
    if (MatchEnd[0] == MatchStart[0]) ++offset;  // the same empty match is not found again
    return ExecFrom(static_cast<int32_t>(offset));
}

int32_t Regex::MatchPosition(int32_t n) const {
    if (n < 0 || n >= NSUBEXP || !InputText || !MatchStart[n] || !MatchEnd[n]) return -1;
    return static_cast<int32_t>(MatchStart[n] - InputText.get()) + 1;
}

int32_t Regex::MatchLength(int32_t n) const {
    if (n < 0 || n >= NSUBEXP || !InputText || !MatchStart[n] || !MatchEnd[n]) return -1;
    return static_cast<int32_t>(MatchEnd[n] - MatchStart[n]);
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
    return std::string_view(reinterpret_cast<const char*>(Program.get()),
                            static_cast<size_t>(ProgramSize));
}

std::string Regex::Dump() const {
    return DumpProgram(ProgramBytes());
}

SearchHints Regex::Hints() const {
    SearchHints hints;
    hints.FirstChars = FirstChars;
    hints.StartChar = StartChar;
    hints.Anchored = Anchored;
    if (MustLiteral)
        hints.MustLiteral.assign(reinterpret_cast<const char*>(MustLiteral), MustLength);
    return hints;
}

}  // namespace regexpr
