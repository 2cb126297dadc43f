// tests/compiler/support.hpp: helpers shared by the compiler tests: the settings of one
// compilation, hex conversion, the layout around a single atom, and an independent walk
// that proves a program tiles its buffer and links only to nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/regex.hpp"

namespace regexpr::testing {

// What a compilation reads besides the expression. Modifiers lists the letters
// that are on (i, r, s); the engine's default is "rs".
struct Settings {
    std::string_view Modifiers = "rs";
    std::optional<std::string_view> SpaceChars;
    std::optional<std::string_view> WordChars;
    CaseFlipFunction Flip = nullptr;

    // Chainable forms for tables of cases: Mods("irs").Words("ab").
    Settings Space(std::string_view chars) const {
        Settings copy = *this;
        copy.SpaceChars = chars;
        return copy;
    }
    Settings Words(std::string_view chars) const {
        Settings copy = *this;
        copy.WordChars = chars;
        return copy;
    }
    Settings CaseFlip(CaseFlipFunction function) const {
        Settings copy = *this;
        copy.Flip = function;
        return copy;
    }
};

inline Settings Mods(std::string_view modifiers) {
    Settings settings;
    settings.Modifiers = modifiers;
    return settings;
}

// Applies the settings to a fresh object (before its expression is set).
void Apply(Regex& regex, const Settings& settings);

// Upper-case hex, one byte per pair, pairs separated by single blanks.
std::string Hex(std::string_view bytes);

// Hex written with any spacing (and "|" as a visual separator) in the canonical
// form of Hex, so that hand-written layouts compare with compiled ones.
std::string NormalizeHex(std::string_view hex);

// The bytes that hex text stands for.
std::string Unhex(std::string_view hex);

// Compiles the expression under the settings and returns its program as Hex.
std::string CompileHex(std::string_view expression, const Settings& settings = {});

// The whole program around one atom node, given as its opcode and operand
// (without the link): magic, ALTERNATIVE, the node, PROGEND.
std::string OneNodeProgram(std::string_view opcodeAndOperandHex);

// Walks the program node by node from offset 1 with its own reading of the
// format and returns the first fault found, or an empty string: every node
// must lie inside the buffer and end where the next begins, every link must
// lead to the start of a node, only LOOPBACK may link backwards, and the
// operand node of a simple repeat must be one of the repeatable kinds and
// carry a zero link.
std::string CheckProgram(std::string_view program);

// The opcode of every node in buffer order (simple-repeat operands included), or
// nothing when CheckProgram finds a fault.
std::vector<uint8_t> Opcodes(std::string_view program);

}  // namespace regexpr::testing
