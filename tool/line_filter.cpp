// tool/line_filter.cpp: implements line_filter.hpp.
#include "tool/line_filter.hpp"

#include <algorithm>
#include <cstring>

namespace mirev {

LineFilter::LineFilter(const regexpr::SearchHints& hints) {
    if (hints.Anchored) return;
    // The required literal is the rarest thing the hints know of.
    if (!hints.MustLiteral.empty()) {
        Kind = Test::Literal;
        Literal = hints.MustLiteral;
        return;
    }
    int count = 0;
    for (int c = 0; c < 256; ++c) {
        if ((hints.FirstChars[static_cast<size_t>(c / 8)] >> (c % 8) & 1) == 0) continue;
        Candidates[static_cast<size_t>(c)] = true;
        if (count < 2) Chars[static_cast<size_t>(count)] = static_cast<char>(c);
        ++count;
    }
    // One or two first characters are found with memchr, far faster than a table.
    Kind = count == 1 ? Test::OneChar : count == 2 ? Test::TwoChars : Test::Table;
}

bool LineFilter::MayMatch(std::string_view line) const {
    // An empty view may carry a null pointer, which memchr must not see.
    if (line.empty()) return Kind == Test::Everything;
    switch (Kind) {
        case Test::Everything:
            return true;
        case Test::Literal:
            return line.find(Literal) != std::string_view::npos;
        case Test::OneChar:
            return std::memchr(line.data(), Chars[0], line.size()) != nullptr;
        case Test::TwoChars:
            return std::memchr(line.data(), Chars[0], line.size()) != nullptr ||
                   std::memchr(line.data(), Chars[1], line.size()) != nullptr;
        case Test::Table:
            return std::any_of(line.begin(), line.end(), [this](char c) {
                return Candidates[static_cast<unsigned char>(c)];
            });
    }
    return true;
}

}  // namespace mirev
