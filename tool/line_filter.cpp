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
    return FirstCandidate(line) != std::string_view::npos;
}

size_t LineFilter::FirstCandidate(std::string_view bytes) const {
    constexpr size_t None = std::string_view::npos;
    // An empty view may carry a null pointer, which memchr must not see.
    if (bytes.empty()) return Kind == Test::Everything ? 0 : None;
    const auto offset = [&bytes](const void* found) {
        return found != nullptr
                   ? static_cast<size_t>(static_cast<const char*>(found) - bytes.data())
                   : None;
    };
    switch (Kind) {
        case Test::Everything:
            return 0;
        case Test::Literal:
            return bytes.find(Literal);
        case Test::OneChar:
            return offset(std::memchr(bytes.data(), Chars[0], bytes.size()));
        case Test::TwoChars: {
            // The second search stops at the first one's find: over a whole block,
            // searching each to its end would read far past the nearer one.
            const size_t first = offset(std::memchr(bytes.data(), Chars[0], bytes.size()));
            const size_t before = std::min(first, bytes.size());
            const size_t second =
                before == 0 ? None : offset(std::memchr(bytes.data(), Chars[1], before));
            return std::min(first, second);
        }
        case Test::Table: {
            const auto found = std::find_if(bytes.begin(), bytes.end(), [this](char c) {
                return Candidates[static_cast<unsigned char>(c)];
            });
            return found != bytes.end() ? static_cast<size_t>(found - bytes.begin()) : None;
        }
    }
    return 0;
}

}  // namespace mirev
