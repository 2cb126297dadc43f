// regexpr/substitution.cpp: parsing $0, $&, $1-$9, ${n}, ${name} and $$ in a replacement.
#include "regexpr/substitution.hpp"

#include <algorithm>
#include <cstdint>

#include "regexpr/program.hpp"

namespace regexpr::detail {

namespace {

// A ${n} with more digits than this names no group of any pattern; the bound keeps
// the number from overflowing.
constexpr size_t GroupDigitsMax = 4;

bool IsDigitChar(char c) {
    return program::IsDigit(static_cast<uint8_t>(c));
}

// A group name is a letter or '_' followed by letters, digits and '_', as the
// extended dialect's named groups spell them.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigitChar(c);
}

// The number of the first group called `name`, or -1.
int NumberOf(std::string_view name, std::span<const GroupName> names) {
    const auto found = std::find_if(names.begin(), names.end(),
                                    [name](const GroupName& group) { return group.Name == name; });
    return found != names.end() ? found->Number : -1;
}

// The ${name} whose name begins at `start`: its group and the position after it.
ErrorCode ReadNamedReference(std::string_view replacement, size_t start,
                             std::span<const GroupName> names, int& group, size_t& after) {
    size_t end = start + 1;
    while (end < replacement.size() && IsNameChar(replacement[end])) ++end;
    if (end >= replacement.size() || replacement[end] != '}') return ErrorCode::InvalidReference;
    group = NumberOf(replacement.substr(start, end - start), names);
    after = end + 1;
    return group < 0 ? ErrorCode::MissingGroupReference : ErrorCode::None;
}

// The reference whose '$' is at `dollar`: its group (-1 for "$$", a dollar sign) and
// the position after it; an error code when it is none.
ErrorCode ReadReference(std::string_view replacement, size_t dollar,
                        std::span<const GroupName> names, int& group, size_t& after) {
    const char next = dollar + 1 < replacement.size() ? replacement[dollar + 1] : '\0';
    group = -1;
    after = dollar + 2;
    if (next == '$') return ErrorCode::None;
    if (next == '&') {
        group = 0;
        return ErrorCode::None;
    }
    if (IsDigitChar(next)) {
        group = next - '0';
        return ErrorCode::None;
    }
    if (next != '{') return ErrorCode::InvalidReference;
    if (dollar + 2 < replacement.size() && IsNameStart(replacement[dollar + 2])) {
        return ReadNamedReference(replacement, dollar + 2, names, group, after);
    }
    size_t end = dollar + 2;
    while (end < replacement.size() && IsDigitChar(replacement[end])) ++end;
    const size_t digits = end - (dollar + 2);
    if (digits == 0 || end >= replacement.size() || replacement[end] != '}') {
        return ErrorCode::InvalidReference;
    }
    if (digits > GroupDigitsMax) return ErrorCode::MissingGroupReference;
    group = 0;
    for (size_t k = dollar + 2; k < end; ++k) group = group * 10 + (replacement[k] - '0');
    after = end + 1;
    return ErrorCode::None;
}

}  // namespace

Substitution::Substitution(std::string_view replacement, int groups,
                           std::span<const GroupName> names) {
    size_t literalStart = 0;
    const auto flushLiteral = [&](size_t end) {
        if (end > literalStart) {
            Pieces.push_back({replacement.substr(literalStart, end - literalStart), -1});
        }
    };
    for (size_t i = 0; i < replacement.size();) {
        if (replacement[i] != '$') {
            ++i;
            continue;
        }
        flushLiteral(i);
        int group = -1;
        size_t after = 0;
        ErrorCode code = ReadReference(replacement, i, names, group, after);
        if (code == ErrorCode::None && group > groups) code = ErrorCode::MissingGroupReference;
        if (code != ErrorCode::None) {
            Pieces.clear();
            Failure = {code, static_cast<int32_t>(i)};
            return;
        }
        // "$$" is a literal dollar sign: the first of the two.
        Pieces.push_back(group >= 0 ? Piece{{}, group} : Piece{replacement.substr(i, 1), -1});
        i = after;
        literalStart = after;
    }
    flushLiteral(replacement.size());
}

}  // namespace regexpr::detail
