// regexpr/case_flip.cpp: the case flips the dialects default to: FlipCase and FlipAsciiCase.
// On Windows it asks CharUpperA/CharLowerA in the system's ANSI code page; elsewhere
// it uses a fixed Windows-1251 table, so results never depend on the process locale.
#include <array>
#include <cstdint>

#include "regexpr/case_flip.hpp"
#include "regexpr/common.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace regexpr {

#ifdef _WIN32

namespace {
unsigned char MapOne(unsigned char c, bool upper) {
    // CharUpperA/CharLowerA take a single character in the low word of the pointer.
    auto* mapped = upper ? CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c)))
                         : CharLowerA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c)));
    return static_cast<unsigned char>(reinterpret_cast<uintptr_t>(mapped) & 0xFF);
}
}  // namespace

unsigned char FlipCase(void* /*context*/, unsigned char c) {
    const unsigned char upper = MapOne(c, true);
    return upper != c ? upper : MapOne(c, false);
}

const std::array<uint8_t, 256>* detail::FixedFlipTable() {
    return nullptr;
}

#else

namespace {

// Windows-1251 case pairs: each entry maps a byte to its other case, or to itself.
constexpr std::array<uint8_t, 256> Cp1251Flip = [] {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
    auto pair = [&table](int upper, int lower) {
        table[upper] = static_cast<uint8_t>(lower);
        table[lower] = static_cast<uint8_t>(upper);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDF; ++c) pair(c, c + 32);  // А..Я / а..я
    pair(0xA8, 0xB8);                                    // Ё ё
    pair(0x80, 0x90);                                    // Ђ ђ
    pair(0x81, 0x83);                                    // Ѓ ѓ
    pair(0x8A, 0x9A);                                    // Љ љ
    pair(0x8C, 0x9C);                                    // Њ њ
    pair(0x8D, 0x9D);                                    // Ќ ќ
    pair(0x8E, 0x9E);                                    // Ћ ћ
    pair(0x8F, 0x9F);                                    // Џ џ
    pair(0xA1, 0xA2);                                    // Ў ў
    pair(0xA3, 0xBC);                                    // Ј ј
    pair(0xA5, 0xB4);                                    // Ґ ґ
    pair(0xAA, 0xBA);                                    // Є є
    pair(0xAF, 0xBF);                                    // Ї ї
    pair(0xB2, 0xB3);                                    // І і
    pair(0xBD, 0xBE);                                    // Ѕ ѕ
    return table;
}();

}  // namespace

unsigned char FlipCase(void* /*context*/, unsigned char c) {
    return Cp1251Flip[c];
}

const std::array<uint8_t, 256>* detail::FixedFlipTable() {
    return &Cp1251Flip;
}

#endif

unsigned char FlipAsciiCase(void* /*context*/, unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return static_cast<unsigned char>(c ^ 0x20);
    return c;
}

}  // namespace regexpr
