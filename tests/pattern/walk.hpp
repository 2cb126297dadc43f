// tests/pattern/walk.hpp: every match of a pattern in a text in the tables' format,
// [slot:start-end ...] per match with an unset group as slot:-, as PCRE2 walks list them.
#pragma once

#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

namespace regexpr {

// One match as a walk lists it: [slot:start-end ...].
inline std::string Listed(const Match& match) {
    std::string out = "[";
    for (int n = 0; n <= match.GroupCount(); ++n) {
        if (n > 0) out += ' ';
        out += std::to_string(n) + ':';
        if (const auto span = match.GroupSpan(n)) {
            out += std::to_string(span->Start) + '-' + std::to_string(span->End);
        } else {
            out += '-';
        }
    }
    return out + ']';
}

inline std::string Walk(const Pattern& pattern, std::string_view subject) {
    std::string out;
    for (const Match& match : pattern.FindAll(subject))
        out += (out.empty() ? "" : " ") + Listed(match);
    return out;
}

}  // namespace regexpr
