// regexpr/substitution.cpp: parsing $0, $&, $1-$9, ${n} and $$ in a replacement.
#include "regexpr/substitution.hpp"

#include <cstdint>

namespace regexpr::detail {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A ${n} with more digits than this names no group of any pattern; the bound keeps
// the number from overflowing.
constexpr size_t GroupDigitsMax = 4;

}  // namespace

Substitution::Substitution(std::string_view replacement, int groups, ErrorSink& errors) {
    size_t literalStart = 0;
    const auto flushLiteral = [&](size_t end) {
        if (end > literalStart) {
            Pieces.push_back({replacement.substr(literalStart, end - literalStart), -1});
        }
    };
    const auto fail = [&](ErrorCode code, size_t at) {
        Pieces.clear();
        errors.Raise(code, static_cast<int32_t>(at));
    };
    size_t i = 0;
    while (i < replacement.size()) {
        if (replacement[i] != '$') {
            ++i;
            continue;
        }
        const size_t dollar = i;
        flushLiteral(dollar);
        const char next = dollar + 1 < replacement.size() ? replacement[dollar + 1] : '\0';
        int group = -1;
        size_t after = dollar + 2;
        if (next == '$') {
            Pieces.push_back({replacement.substr(dollar, 1), -1});
        } else if (next == '&') {
            group = 0;
        } else if (IsDigit(next)) {
            group = next - '0';
        } else if (next == '{') {
            size_t end = dollar + 2;
            while (end < replacement.size() && IsDigit(replacement[end])) ++end;
            const size_t digits = end - (dollar + 2);
            if (digits == 0 || end >= replacement.size() || replacement[end] != '}') {
                {
                    fail(ErrorCode::InvalidReference, dollar);
                    return;
                }
            }
            if (digits > GroupDigitsMax) {
                fail(ErrorCode::MissingGroupReference, dollar);
                return;
            }
            group = 0;
            for (size_t k = dollar + 2; k < end; ++k) group = group * 10 + (replacement[k] - '0');
            after = end + 1;
        } else {
            {
                fail(ErrorCode::InvalidReference, dollar);
                return;
            }
        }
        if (group > groups) {
            fail(ErrorCode::MissingGroupReference, dollar);
            return;
        }
        if (group >= 0) Pieces.push_back({{}, group});
        i = after;
        literalStart = after;
    }
    flushLiteral(replacement.size());
}

}  // namespace regexpr::detail
