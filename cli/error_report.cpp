// cli/error_report.cpp: implements RenderRegexError.
#include "error_report.hpp"

#include <algorithm>

#include "byte_text.hpp"

namespace regexpr::cli {

namespace {

// Codes from here on belong to searching and carry no position in the expression.
constexpr int32_t FirstSearchError = 1000;

constexpr std::string_view Indent = "  ";

}  // namespace

std::string RenderRegexError(std::string_view expression, const RegexError& error) {
    std::string out = "regexpr: ";
    out += error.what();
    out += '\n';
    if (error.ErrorId >= FirstSearchError) return out;
    const size_t position =
        std::min(static_cast<size_t>(std::max(error.ErrorPos, 0)), expression.size());
    out += Indent;
    out += DisplayBytes(expression);
    out += '\n';
    out += Indent;
    out.append(DisplayBytes(expression.substr(0, position)).size(), ' ');
    out += "^\n";
    return out;
}

}  // namespace regexpr::cli
