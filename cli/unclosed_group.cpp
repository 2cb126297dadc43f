// cli/unclosed_group.cpp: implements UnclosedGroupOpening, a reading of the
// expression's parentheses as the compiler pairs them.
#include "unclosed_group.hpp"

#include <vector>

namespace regexpr::cli {

namespace {

constexpr std::string_view CommentOpening = "(?#";

// The offset just past the bracket expression whose '[' is at `at`, or none when
// it never closes.
std::optional<size_t> BracketEnd(std::string_view expression, size_t at) {
    size_t k = at + 1;
    if (k < expression.size() && expression[k] == '^') ++k;
    // A ']' right after the opening is a member, not the end.
    if (k < expression.size() && expression[k] == ']') ++k;
    for (; k < expression.size(); ++k) {
        if (expression[k] == '\\') {
            ++k;
        } else if (expression[k] == ']') {
            return k + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<size_t> UnclosedGroupOpening(std::string_view expression) {
    std::vector<size_t> open;
    for (size_t k = 0; k < expression.size();) {
        const char c = expression[k];
        if (c == '\\') {
            k += 2;
        } else if (c == '[') {
            const auto end = BracketEnd(expression, k);
            if (!end) return std::nullopt;
            k = *end;
        } else if (expression.substr(k).starts_with(CommentOpening)) {
            const size_t close = expression.find(')', k + CommentOpening.size());
            if (close == std::string_view::npos) return std::nullopt;
            k = close + 1;
        } else {
            if (c == '(') open.push_back(k);
            if (c == ')' && !open.empty()) open.pop_back();
            ++k;
        }
    }
    if (open.empty()) return std::nullopt;
    return open.back();
}

}  // namespace regexpr::cli
