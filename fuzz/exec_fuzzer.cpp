// fuzz/exec_fuzzer.cpp: libFuzzer entry that compiles an expression and runs every
// search operation on a subject. Input layout: byte 0 holds the modifiers (bit 0 i, bit
// 1 r, bit 2 s), bit 3 asks for narrow \s and \w, and the high nibble, when not 0,
// installs an odd case flip (c XOR the nibble shifted up), which maps some characters to
// 0; the expression runs from byte 1 to the first NUL; the subject is everything after
// that NUL, further NUL bytes included (the engine sees it up to the first one, and
// ReplaceAll copies the rest). The checks: only table codes escape, matches and captures
// lie inside the subject, successive matches move forward, a search from a match's own
// position finds it again, no match lies wholly before the search plan's first candidate,
// ReplaceAll agrees with the Exec/ExecNext sequence, and Pattern walks the whole subject
// alike under the backtracker alone and under the automata.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/invariants.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace {

using regexpr::NSUBEXP;
using regexpr::Regex;
using regexpr::RegexError;
using regexpr::fuzz::Require;

// Every search may cost up to the step limit and a subject allows one search per
// character, so the input size bounds the time per input; 2 KiB keeps even the
// worst inputs well under a second while leaving room for long repeats.
constexpr size_t MaxInputBytes = 2048;

// Nodes one search may visit before it ends with 1016: enough for any ordinary
// match on a 2 KiB subject, small enough that exponential backtracking ends fast.
constexpr int64_t StepLimit = 20'000;

// Backtracking entries one search may hold before it ends with 1014: far above
// what a 2 KiB subject needs without exponential blow-up, and small enough that the
// limit itself is reached and tested.
constexpr int64_t BacktrackLimit = int64_t{1} << 16;

// The search error of an object that never got an expression.
constexpr int32_t NotAssignedError = 1003;

// The search error of an offset below 1.
constexpr int32_t OffsetError = 1006;

struct Match {
    std::array<int32_t, NSUBEXP> Position{};
    std::array<int32_t, NSUBEXP> Length{};
    bool operator==(const Match&) const = default;
};

// A case flip unlike any real one: c XOR the key, which maps the key itself to 0
// and leaves the flip of the flip intact.
uint8_t XorCaseFlip(void* context, uint8_t c) {
    return static_cast<uint8_t>(c ^ *static_cast<const uint8_t*>(context));
}

Match Snapshot(const Regex& regex) {
    Match match;
    for (int32_t n = 0; n < NSUBEXP; ++n) {
        match.Position[n] = regex.MatchPosition(n);
        match.Length[n] = regex.MatchLength(n);
    }
    return match;
}

struct Sequence {
    std::vector<Match> Matches;
    std::optional<int32_t> FailureCode;  // the limit that ended it, if any
};

// A match found by a search from `offset` agrees with the hints that steered the
// search: it starts at or after the offset; an anchored program starts at the
// offset; otherwise it starts on one of the first characters (never on the
// terminating NUL), on the start character if there is one; and it contains the
// required literal.
void CheckHintsHold(const Regex& regex, std::string_view subject, regexpr::fuzz::MatchSpan span,
                    int32_t offset) {
    const auto length = static_cast<int32_t>(regexpr::fuzz::VisibleLength(subject));
    const regexpr::SearchHints hints = regex.Hints();
    Require(span.Position >= offset, "a match that starts before the offset");
    const std::string_view matched =
        subject.substr(static_cast<size_t>(span.Position - 1), static_cast<size_t>(span.Length));
    Require(matched.find(hints.MustLiteral) != std::string_view::npos,
            "a match without the required literal");
    if (hints.Anchored) {
        Require(span.Position == offset, "an anchored program matched away from the offset");
        return;
    }
    Require(span.Position <= length, "a scanning search tried the terminating NUL");
    const auto c = static_cast<uint8_t>(subject[static_cast<size_t>(span.Position - 1)]);
    Require((hints.FirstChars[c / 8] >> (c % 8)) & 1,
            "a match that starts on a character outside the first characters");
    Require(hints.StartChar == 0 || hints.StartChar == c,
            "a match that does not start with the start character");
}

Sequence RunSequence(Regex& regex, std::string_view subject) {
    Sequence sequence;
    const size_t length = regexpr::fuzz::VisibleLength(subject);
    try {
        bool found = regex.Exec(subject);
        while (found) {
            const regexpr::fuzz::MatchSpan span = regexpr::fuzz::CheckCaptures(regex, subject);
            int32_t offset = 1;
            if (!sequence.Matches.empty()) {
                const Match& previous = sequence.Matches.back();
                offset = previous.Position[0] + previous.Length[0] + (previous.Length[0] == 0);
            }
            CheckHintsHold(regex, subject, span, offset);
            if (!sequence.Matches.empty()) {
                const Match& previous = sequence.Matches.back();
                const int32_t end = previous.Position[0] + previous.Length[0];
                Require(span.Position >= end, "a match that overlaps the previous one");
                Require(previous.Length[0] != 0 || span.Position > previous.Position[0],
                        "the same empty match found twice");
            }
            sequence.Matches.push_back(Snapshot(regex));
            // Each match starts further right, so there are at most len + 1 of them.
            Require(sequence.Matches.size() <= length + 1, "more matches than positions");
            found = regex.ExecNext();
        }
        // A failed search leaves every slot unset when it tried a position, and the
        // previous match in place when it tried none; nothing in between.
        const Match after = Snapshot(regex);
        Match unset;
        unset.Position.fill(-1);
        unset.Length.fill(-1);
        const bool allUnset = after.Position == unset.Position && after.Length == unset.Length;
        const bool previousKept = !sequence.Matches.empty() &&
                                  after.Position == sequence.Matches.back().Position &&
                                  after.Length == sequence.Matches.back().Length;
        Require(allUnset || previousKept, "a failed search left a mixture of capture slots");
        Require(!sequence.Matches.empty() || allUnset, "a failed Exec left a capture set");
    } catch (const RegexError& error) {
        regexpr::fuzz::CheckSearchError(regex, error);
        sequence.FailureCode = error.ErrorId;
    }
    return sequence;
}

// The result ReplaceAll must give: the input between the matches, with the
// replacement in place of each match; bytes after a NUL land in the last piece.
std::string ExpectedReplacement(std::string_view input, const std::vector<Match>& matches,
                                std::string_view replacement) {
    std::string result;
    size_t from = 0;
    for (const Match& match : matches) {
        const auto start = static_cast<size_t>(match.Position[0] - 1);
        result.append(input.substr(from, start - from));
        result.append(replacement);
        from = start + static_cast<size_t>(match.Length[0]);
    }
    result.append(input.substr(std::min(from, input.size())));
    return result;
}

void CheckReplaceAll(Regex& regex, std::string_view subject, const Sequence& sequence,
                     std::string_view replacement) {
    std::string result;
    try {
        result = regex.ReplaceAll(subject, replacement);
    } catch (const RegexError& error) {
        regexpr::fuzz::CheckSearchError(regex, error);
        Require(sequence.FailureCode == error.ErrorId,
                "ReplaceAll failed where the same searches did not");
        return;
    }
    Require(!sequence.FailureCode.has_value(), "ReplaceAll passed a limit the searches hit");
    Require(result == ExpectedReplacement(subject, sequence.Matches, replacement),
            "ReplaceAll disagrees with the Exec/ExecNext sequence");
}

// A search from an offset taken from the input, 0 to len + 2: below 1 it raises
// 1006, beyond len + 1 it finds nothing, and a match it finds starts at or after
// the offset where the search hints allow a match to start.
void CheckSearchFrom(Regex& regex, std::string_view subject, uint8_t seed) {
    const auto length = static_cast<int32_t>(regexpr::fuzz::VisibleLength(subject));
    const int32_t offset = seed % (length + 3);
    bool found = false;
    try {
        found = regex.ExecFrom(offset);
    } catch (const RegexError& error) {
        if (offset < 1) {
            Require(error.ErrorId == OffsetError,
                    "an offset below 1 raised a code other than 1006");
            return;
        }
        regexpr::fuzz::CheckSearchError(regex, error);
        return;
    }
    Require(offset >= 1, "an offset below 1 was accepted");
    if (!found) return;
    Require(offset <= length + 1, "a match found from beyond the end");
    const regexpr::fuzz::MatchSpan span = regexpr::fuzz::CheckCaptures(regex, subject);
    CheckHintsHold(regex, subject, span, offset);
}

// The modern API over the subject the compatible object sees: the same program, and
// FindAll gives the matches of the Exec/ExecNext sequence or fails with its code.
void CheckPatternAgrees(const Regex& regex, const regexpr::Pattern& pattern,
                        std::string_view subject, const Sequence& sequence) {
    Require(pattern.ProgramBytes() == regex.ProgramBytes(), "Pattern compiled another program");
    const std::string_view visible = subject.substr(0, regexpr::fuzz::VisibleLength(subject));
    size_t index = 0;
    std::optional<int32_t> failure;
    try {
        for (const regexpr::Match& match : pattern.FindAll(visible)) {
            Require(index < sequence.Matches.size(), "Pattern found more matches");
            const Match& expected = sequence.Matches[index++];
            for (int n = 0; n < NSUBEXP; ++n) {
                const std::optional<regexpr::Span> span = match.GroupSpan(n);
                const int32_t position = expected.Position[static_cast<size_t>(n)];
                if (position < 0) {
                    Require(!span.has_value(), "Pattern set a capture the sequence did not");
                    continue;
                }
                const int32_t length = expected.Length[static_cast<size_t>(n)];
                Require(span.has_value() && span->Start == static_cast<size_t>(position - 1) &&
                            span->Length() == static_cast<size_t>(length < 0 ? 0 : length),
                        "Pattern found another capture");
            }
        }
    } catch (const RegexError& error) {
        failure = error.ErrorId;
    }
    Require(failure == sequence.FailureCode, "Pattern and the sequence ended differently");
    Require(failure.has_value() || index == sequence.Matches.size(), "Pattern found fewer matches");
}

// The failure memo changes no result: the whole sequence of matches, every capture
// included, is the same without it and with it from the first step, unless a limit
// ended either run.
void CheckMemoChangesNothing(Regex& regex, std::string_view subject) {
    regex.SetMemoBudget(0);
    const Sequence without = RunSequence(regex, subject);
    regex.SetMemoBudget(regexpr::DefaultMemoBudget);
    regex.SetMemoStart(0);
    const Sequence with = RunSequence(regex, subject);
    regex.SetMemoStart(regexpr::AutoMemoStart);
    if (without.FailureCode || with.FailureCode) return;
    Require(without.Matches == with.Matches, "the failure memo changed a match or a capture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > MaxInputBytes) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const int modifiers = data[0];
    const std::string_view rest = input.substr(1);
    const size_t split = rest.find('\0');
    const std::string_view expression = rest.substr(0, split);
    const std::string_view subject =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

    Regex regex;
    regexpr::PatternOptions options{.Syntax = regexpr::Dialect::Classic,
                                    .IgnoreCase = (modifiers & 1) != 0,
                                    .CyrillicRanges = (modifiers & 2) != 0,
                                    .DotMatchesNewline = (modifiers & 4) != 0,
                                    .BacktrackLimit = BacktrackLimit,
                                    .MatchStepLimit = StepLimit};
    regex.SetModifier(regexpr::ModifierI, options.IgnoreCase);
    regex.SetModifier(regexpr::ModifierR, *options.CyrillicRanges);
    regex.SetModifier(regexpr::ModifierS, *options.DotMatchesNewline);
    if ((modifiers & 8) != 0) {
        options.SpaceChars = "\t";
        options.WordChars = "_ab";
        regex.SetSpaceChars(*options.SpaceChars);
        regex.SetWordChars(*options.WordChars);
    }
    uint8_t flipKey = static_cast<uint8_t>(modifiers & 0xF0);
    if (flipKey != 0) {
        regex.SetCaseFlipFunction(XorCaseFlip, &flipKey);
        options.CaseFlip = XorCaseFlip;
        options.CaseFlipContext = &flipKey;
    }
    regex.SetBacktrackLimit(BacktrackLimit);
    regex.SetMatchStepLimit(StepLimit);
    try {
        regex.SetExpression(expression);
    } catch (const RegexError& error) {
        regexpr::fuzz::CheckCompileError(regex, error, expression);
        return 0;
    }
    if (expression.empty()) {
        try {
            (void)regex.Exec(subject);
            Require(false, "a search without an expression succeeded");
        } catch (const RegexError& error) {
            Require(error.ErrorId == NotAssignedError, "a search without an expression: not 1003");
        }
        return 0;
    }
    regexpr::fuzz::CheckProgramLayout(regex.ProgramBytes());

    const Sequence sequence = RunSequence(regex, subject);
    const regexpr::Pattern pattern(expression, options);
    CheckPatternAgrees(regex, pattern, subject, sequence);
    // Exec found the leftmost match first, if it found any.
    std::optional<regexpr::fuzz::MatchSpan> leftmost;
    if (!sequence.Matches.empty()) {
        const Match& first = sequence.Matches.front();
        leftmost = regexpr::fuzz::MatchSpan{first.Position[0], first.Length[0]};
    }
    regexpr::fuzz::CheckFirstCandidate(regex.Hints().Candidates, pattern, subject, leftmost);
    if (!sequence.Matches.empty()) {
        // The first match is the leftmost one, so a search that starts at its
        // position must find it again, captures and all.
        const Match& first = sequence.Matches.front();
        bool found = false;
        try {
            found = regex.ExecFrom(first.Position[0]);
        } catch (const RegexError& error) {
            regexpr::fuzz::CheckSearchError(regex, error);
            Require(false, "a search from the first match's position hit a limit");
        }
        Require(found, "a search from the first match's position found nothing");
        const Match again = Snapshot(regex);
        Require(again.Position == first.Position && again.Length == first.Length,
                "a search from the first match's position found another match");
    }
    CheckSearchFrom(regex, subject, data[size - 1]);
    CheckMemoChangesNothing(regex, subject);
    regexpr::fuzz::CheckEnginesAgree(expression, options, subject);
    CheckReplaceAll(regex, subject, sequence, "");
    CheckReplaceAll(regex, subject, sequence, "<\x01>");
    return 0;
}
