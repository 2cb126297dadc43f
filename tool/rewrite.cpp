// tool/rewrite.cpp: implements rewrite.hpp.
#include "tool/rewrite.hpp"

#include <cstdint>
#include <exception>
#include <limits>

#include "tool/platform.hpp"

namespace mirev {

namespace {

// Positions in a line are 32-bit for the engine's compatible interface, which refuses
// a longer subject (error 1018); such a line is copied unchanged, as it always was.
constexpr size_t SubjectLengthMax = std::numeric_limits<int32_t>::max() - 1;

}  // namespace

LineRewriter::LineRewriter(std::string_view expression, std::string_view replacement)
    : Replacement(replacement) {
    // The engine sees the expression up to its first NUL byte; an empty one has
    // no program to search with.
    expression = expression.substr(0, expression.find('\0'));
    if (expression.empty()) return;
    try {
        Engine.emplace(expression);
        Filter.emplace(Engine->Hints());
    } catch (const std::exception&) {
        // An expression that does not compile leaves every line as it is.
        Engine.reset();
    }
}

std::string_view LineRewriter::RewriteLine(std::string_view line) {
    if (!Engine || !Filter->MayMatch(line)) return line;
    // The engine sees the line up to its first NUL; the rest is copied unchanged.
    const std::string_view seen = line.substr(0, line.find('\0'));
    if (seen.size() > SubjectLengthMax) return line;
    try {
        Engine->ReplaceAll(seen, Replacement, Result, Cache);
    } catch (const std::exception&) {
        return line;
    }
    Result.append(line.substr(seen.size()));
    return Result;
}

void RewriteTemplate(const std::string& templatePath, const std::string& outputPath,
                     std::string_view expression, std::string_view replacement) {
    platform::ReadableFile TemplateFile(templatePath);
    platform::ReplacementFile OutputFile(outputPath);
    LineRewriter rewriter(expression, replacement);
    std::string storage;  // for the lines that cross a block of the template
    while (!TemplateFile.AtEnd()) {
        OutputFile.WriteLine(rewriter.RewriteLine(TemplateFile.ReadLine(storage)));
    }
    OutputFile.Commit();
    TemplateFile.Close();
}

}  // namespace mirev
