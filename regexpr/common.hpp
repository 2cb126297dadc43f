// regexpr/common.hpp: what both public objects share: the case flip, the modifier
// defaults, the member strings of \s and \w, the search limits and the search hints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace regexpr {

// Capture slots: slot 0 is the whole match, slots 1 to 14 the groups.
inline constexpr int NSUBEXP = 15;

// Maps one character to its other case; the context is passed on every call.
using CaseFlipFunction = unsigned char (*)(void* context, unsigned char c);

// The default case flip: the upper-case form of c if it differs from c, else
// the lower-case form. Windows-1251 on every platform but Windows, where the
// system's ANSI code page decides.
unsigned char FlipCase(void* context, unsigned char c);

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

// Search hints the compiler derived from a program (read-only view).
struct SearchHints {
    std::array<uint8_t, 32> FirstChars{};  // bit c % 8 of byte c / 8 marks character c
    unsigned char StartChar = 0;           // 0 when no single first character is known
    bool Anchored = false;
    std::string MustLiteral;  // empty when none
};

// A readable listing of a compiled program, one node per line; raises
// RegexError 1011 on a byte that is no opcode.
std::string DumpProgram(std::string_view program);

}  // namespace regexpr
