// bench/verify.cpp: implements verify.hpp; the quoting of subject excerpts is private.
#include "verify.hpp"

#include <algorithm>

namespace bench {
namespace {

// Excerpts of the subject in a report are cut to this many bytes: enough to recognise
// the place, short enough to keep one difference on one line.
constexpr size_t ExcerptBytes = 40;

// Gives the span as a half-open byte range and then its text, escaped so that it stays on one line
// of printable ASCII: position 5, length 3, holding a, a newline and b, gives [5,8) "a\nb".
// span.Pos may equal the subject's size, but past it substr throws std::out_of_range.
std::string Quote(std::string_view subject, Span span) {
    std::string out = "[";
    out.append(std::to_string(span.Pos)).append(",");
    out.append(std::to_string(span.Pos + span.Len)).append(") \"");
    const std::string_view text = subject.substr(span.Pos, std::min(span.Len, ExcerptBytes));
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            constexpr std::string_view digits = "0123456789abcdef";
            // c is unsigned, so the shift yields an index from 0 to 15 for bytes above 0x7F too:
            // 0xE9 becomes \xe9.
            out += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        } else {
            out += static_cast<char>(c);
        }
    }
    // The dots stand outside the escaped text's count: the cut is made on subject bytes, so the
    // escaped form may be longer than ExcerptBytes.
    return out + (span.Len > ExcerptBytes ? "...\"" : "\"");
}

}  // namespace

std::string_view VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Agrees:
            return "agrees";
        case Verdict::Disagrees:
            return "DISAGREES";
        case Verdict::Unsupported:
            return "unsupported";
        case Verdict::Rejected:
            return "rejected";
        case Verdict::Failed:
            return "failed";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new one is not handled.
    return "?";
}

std::optional<size_t> FirstDifference(const std::vector<Span>& expected,
                                      const std::vector<Span>& actual) {
    const auto [e, a] = std::ranges::mismatch(expected, actual);
    // mismatch stops at the end of the shorter list, so equality needs both ends reached. When
    // three expected spans are the first three of five actual ones, the result is index 3.
    if (e == expected.end() && a == actual.end()) return std::nullopt;
    return static_cast<size_t>(e - expected.begin());
}

std::string DescribeDifference(std::string_view subject, std::string_view expectedName,
                               const std::vector<Span>& expected, std::string_view actualName,
                               const std::vector<Span>& actual) {
    std::string out = std::string(actualName) + " finds " + std::to_string(actual.size()) +
                      " matches, " + std::string(expectedName) + " " +
                      std::to_string(expected.size());
    const std::optional<size_t> at = FirstDifference(expected, actual);
    if (!at) return out + " (no difference)";
    out += "; first difference at match #" + std::to_string(*at) + ": " +
           std::string(expectedName) + " ";
    // The index may be one past the end of the shorter list, which then shows as "none"; both
    // sides cannot be, since FirstDifference would have returned nullopt.
    out += *at < expected.size() ? Quote(subject, expected[*at]) : "none";
    out += ", " + std::string(actualName) + " ";
    out += *at < actual.size() ? Quote(subject, actual[*at]) : "none";
    return out;
}

}  // namespace bench
