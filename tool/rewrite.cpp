// tool/rewrite.cpp: implements rewrite.hpp.
#include "tool/rewrite.hpp"

#include <exception>

#include "tool/platform.hpp"

namespace mirev {

LineRewriter::LineRewriter(std::string_view expression, std::string_view replacement)
    : Replacement(replacement) {
    Engine.emplace();
    try {
        Engine->SetExpression(expression);
        Filter.emplace(Engine->Hints());
    } catch (const std::exception&) {
        // An expression that does not compile leaves every line as it is.
        Engine.reset();
    }
}

std::string_view LineRewriter::RewriteLine(std::string_view line) {
    if (!Engine || !Filter->MayMatch(line)) return line;
    try {
        Engine->ReplaceAll(line, Replacement, Result);
    } catch (const std::exception&) {
        return line;
    }
    return Result;
}

size_t LineRewriter::FirstCandidate(std::string_view bytes) const {
    return Engine ? Filter->FirstCandidate(bytes) : std::string_view::npos;
}

void RewriteTemplate(const std::string& templatePath, const std::string& outputPath,
                     std::string_view expression, std::string_view replacement) {
    platform::ReadableFile TemplateFile(templatePath);
    platform::ReplacementFile OutputFile(outputPath);
    LineRewriter rewriter(expression, replacement);
    std::string storage;  // for the lines that cross a block of the template
    // The lines before the next candidate go out as they stand, many at a time;
    // only the others pass one by one through the rewriter.
    const LineReader::FindCandidate find = [&rewriter](std::string_view bytes) {
        return rewriter.FirstCandidate(bytes);
    };
    while (!TemplateFile.AtEnd()) {
        const std::string_view plain = TemplateFile.ReadPlainLines(find);
        if (!plain.empty()) {
            OutputFile.WritePlainLines(plain);
            continue;
        }
        OutputFile.WriteLine(rewriter.RewriteLine(TemplateFile.ReadLine(storage)));
    }
    OutputFile.Commit();
    TemplateFile.Close();
}

}  // namespace mirev
