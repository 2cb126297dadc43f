// fuzz/compile_fuzzer.cpp: libFuzzer entry that takes arbitrary bytes as an expression.
// The expression is compiled under all eight combinations of the modifiers i, r and s;
// every program that compiles is checked for its layout and listed. The same bytes also
// go to the program listing as a (most likely corrupt) program, which may only refuse
// them with 1011.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/invariants.hpp"
#include "regexpr/regex.hpp"

namespace {

using regexpr::Regex;
using regexpr::RegexError;
using regexpr::fuzz::Require;

// Compilation is linear in the expression; longer inputs only slow the fuzzer down
// without reaching new code, since every construct fits in a few hundred bytes.
constexpr size_t MaxExpressionBytes = 4096;

// The listing's refusal of a corrupt program.
constexpr int32_t CorruptedOpcodeError = 1011;

constexpr int ModifierCombinations = 8;  // i, r and s: bits 1, 2 and 4

struct Outcome {
    bool Compiled = false;
    int32_t Code = 0;
    int32_t Position = 0;
    std::string Program;
};

void ApplyModifiers(Regex& regex, int bits) {
    regex.SetModifier(regexpr::ModifierI, (bits & 1) != 0);
    regex.SetModifier(regexpr::ModifierR, (bits & 2) != 0);
    regex.SetModifier(regexpr::ModifierS, (bits & 4) != 0);
}

Outcome CompileFresh(std::string_view expression, int bits) {
    Regex regex;
    ApplyModifiers(regex, bits);
    Outcome outcome;
    try {
        regex.SetExpression(expression);
    } catch (const RegexError& error) {
        regexpr::fuzz::CheckCompileError(regex, error, expression);
        outcome.Code = error.ErrorId;
        outcome.Position = error.ErrorPos;
        return outcome;
    }
    if (expression.empty()) return outcome;  // an empty text sets no expression
    outcome.Compiled = true;
    outcome.Program = std::string(regex.ProgramBytes());
    regexpr::fuzz::CheckProgramLayout(outcome.Program);
    try {
        (void)regex.Dump();
    } catch (const RegexError&) {
        Require(false, "the listing refused a program the compiler built");
    }
    const regexpr::SearchHints hints = regex.Hints();
    if (hints.StartChar != 0) {
        Require((hints.FirstChars[hints.StartChar / 8] >> (hints.StartChar % 8)) & 1,
                "a start character missing from the first characters");
    }
    return outcome;
}

// Switching modifiers on a compiled object recompiles at once; the result must be
// the program a fresh object builds under the same modifiers. Gray-code order
// changes one modifier per step.
void CheckRecompilation(std::string_view expression, const std::array<Outcome, 8>& fresh) {
    constexpr std::array<int, ModifierCombinations> GrayOrder = {0, 1, 3, 2, 6, 7, 5, 4};
    Regex regex;
    ApplyModifiers(regex, GrayOrder[0]);
    try {
        regex.SetExpression(expression);
    } catch (const RegexError&) {
        return;
    }
    if (!fresh[GrayOrder[0]].Compiled) return;
    for (size_t step = 1; step < GrayOrder.size(); ++step) {
        const int bits = GrayOrder[step];
        try {
            ApplyModifiers(regex, bits);
        } catch (const RegexError& error) {
            Require(!fresh[bits].Compiled && fresh[bits].Code == error.ErrorId,
                    "recompilation failed where a fresh compilation did not");
            return;
        }
        Require(fresh[bits].Compiled, "recompilation succeeded where a fresh one failed");
        Require(regex.ProgramBytes() == fresh[bits].Program,
                "recompilation built a different program");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MaxExpressionBytes) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    std::array<Outcome, ModifierCombinations> outcomes;
    for (int bits = 0; bits < ModifierCombinations; ++bits) {
        outcomes[bits] = CompileFresh(input, bits);
    }
    // Only r (bit 2) can decide whether an expression compiles, through the Cyrillic
    // range pairs; i and s change what is emitted, never whether or where it fails.
    for (int bits = 0; bits < ModifierCombinations; ++bits) {
        const Outcome& base = outcomes[bits & 2];
        Require(outcomes[bits].Compiled == base.Compiled && outcomes[bits].Code == base.Code &&
                    outcomes[bits].Position == base.Position,
                "modifier i or s changed whether or where compilation fails");
    }
    CheckRecompilation(input, outcomes);

    // Narrow character classes take the three-byte set form.
    {
        Regex regex;
        regex.SetSpaceChars("");
        regex.SetWordChars("_a");
        try {
            regex.SetExpression(input);
            if (!input.empty()) {
                regexpr::fuzz::CheckProgramLayout(regex.ProgramBytes());
            }
        } catch (const RegexError& error) {
            regexpr::fuzz::CheckCompileError(regex, error, input);
        }
    }

    try {
        (void)regexpr::DumpProgram(input);
    } catch (const RegexError& error) {
        Require(error.ErrorId == CorruptedOpcodeError, "the listing raised a code other than 1011");
    }
    return 0;
}
