// fuzz/extended_fuzzer.cpp: libFuzzer entry for the extended dialect. The first byte picks
// the modifiers i, m, s and x, byte mode (UTF-8 mode off) and Unicode classes; the rest
// is an expression, then after a NUL byte a subject. Every expression that compiles must give a
// program of a sound layout and a listing, and every search of it either ends with a limit error or
// gives matches that lie in the subject, one after another, with groups inside their match. The
// failure memo, from the first step or not at all, changes no match and no group, and
// neither does the engine: the automata walk as the backtracker alone does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/invariants.hpp"
#include "regexpr/pattern.hpp"

namespace {

using regexpr::fuzz::Require;

// Expressions past a few hundred bytes reach no new code, and braces over groups make
// long ones slow to compile; subjects stay short so that every case runs fast.
constexpr size_t MaxInputBytes = 2048;

// Far above what a short subject needs; a back-reference that runs away stops here.
constexpr int64_t StepLimit = 20'000;

// Braces over groups build programs of megabytes from a short input. Comparing the memo
// on them compiles and walks each twice more, and listing them writes hundreds of
// megabytes, for nothing a small copy count would not show; past these sizes the input
// would only run into the per-input time limit.
constexpr size_t MemoComparisonProgramMax = 64 << 10;
// Comparing the engines compiles and walks each program four times more: the same bound.
constexpr size_t EngineComparisonProgramMax = MemoComparisonProgramMax;
constexpr size_t ListingProgramMax = 1 << 20;

// The matches come in order and lie in the searched text; every group that is set
// lies in the subject.
void CheckWalk(const regexpr::Pattern& pattern, std::string_view subject, bool utf8) {
    size_t previousEnd = 0;
    size_t from = 0;
    for (int count = 0; from <= subject.size() && count <= static_cast<int>(subject.size()) + 1;
         ++count) {
        std::optional<regexpr::Match> match;
        try {
            match = pattern.Search(subject, from);
        } catch (const regexpr::RegexError& error) {
            Require(error.ErrorId == 1014 || error.ErrorId == 1016,
                    "a search ended with an error other than a limit");
            return;
        }
        if (!match) return;
        Require(match->Start() >= from && match->End() <= subject.size() &&
                    match->Start() <= match->End(),
                "a match outside the searched text");
        Require(match->Start() >= previousEnd || match->Start() == from, "matches out of order");
        // In UTF-8 mode no match begins on a byte that starts no character.
        Require(!utf8 || match->Start() == subject.size() ||
                    (static_cast<unsigned char>(subject[match->Start()]) & 0xC0) != 0x80,
                "a UTF-8 match that begins on a continuation byte");
        Require(match->NextSearchStart() > match->Start() || match->Length() > 0,
                "a walk that does not move on");
        for (int n = 1; n <= match->GroupCount(); ++n) {
            if (const auto span = match->GroupSpan(n)) {
                Require(span->Start <= span->End && span->End <= subject.size(),
                        "a group outside the subject");
            }
        }
        previousEnd = match->End();
        from = match->NextSearchStart();
    }
}

// Every match with every group, as offsets (an unset group as two -1), or nothing when a
// search ended with a limit.
std::optional<std::vector<int64_t>> Spans(const regexpr::Pattern& pattern,
                                          std::string_view subject) {
    std::vector<int64_t> spans;
    try {
        for (const regexpr::Match& match : pattern.FindAll(subject)) {
            for (int n = 0; n <= match.GroupCount(); ++n) {
                const auto span = match.GroupSpan(n);
                spans.push_back(span ? static_cast<int64_t>(span->Start) : -1);
                spans.push_back(span ? static_cast<int64_t>(span->End) : -1);
            }
        }
    } catch (const regexpr::RegexError&) {
        return std::nullopt;
    }
    return spans;
}

void CheckMemoChangesNothing(std::string_view expression, regexpr::PatternOptions options,
                             std::string_view subject) {
    options.MemoBudget = 0;
    const auto without = Spans(regexpr::Pattern(expression, options), subject);
    options.MemoBudget = regexpr::DefaultMemoBudget;
    options.MemoStart = 0;
    const auto with = Spans(regexpr::Pattern(expression, options), subject);
    if (without && with) Require(*without == *with, "the failure memo changed a result");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > MaxInputBytes) return 0;
    const uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find('\0');
    const std::string_view expression = rest.substr(0, split);
    const std::string_view subject =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

    const bool utf8 = (flags & 16) == 0;
    const regexpr::PatternOptions options{.IgnoreCase = (flags & 1) != 0,
                                          .DotMatchesNewline = (flags & 2) != 0,
                                          .Multiline = (flags & 4) != 0,
                                          .FreeSpacing = (flags & 8) != 0,
                                          .Utf8 = utf8,
                                          .UnicodeClasses = (flags & 32) != 0,
                                          .MatchStepLimit = StepLimit};
    std::optional<regexpr::Pattern> pattern;
    try {
        pattern.emplace(expression, options);
    } catch (const regexpr::RegexError& error) {
        Require(error.ErrorId > 0 && error.ErrorId < 1000, "a compile error outside the range");
        Require(error.ErrorPos >= 0 && static_cast<size_t>(error.ErrorPos) <= expression.size(),
                "a compile error beyond the expression");
        return 0;
    }
    regexpr::fuzz::CheckProgramLayout(pattern->ProgramBytes(), regexpr::Dialect::Extended);
    if (pattern->ProgramBytes().size() <= ListingProgramMax) {
        try {
            (void)pattern->Dump();
        } catch (const regexpr::RegexError&) {
            Require(false, "the listing refused a program the compiler built");
        }
    }
    // Inline (?-u) and (*UTF) change the mode a search steps by: only the option is sure.
    CheckWalk(*pattern, subject,
              utf8 && expression.find("(?") == std::string_view::npos &&
                  expression.find("(*") == std::string_view::npos);
    if (pattern->ProgramBytes().size() <= MemoComparisonProgramMax)
        CheckMemoChangesNothing(expression, options, subject);
    if (pattern->ProgramBytes().size() <= EngineComparisonProgramMax)
        regexpr::fuzz::CheckEnginesAgree(expression, options, subject);
    return 0;
}
