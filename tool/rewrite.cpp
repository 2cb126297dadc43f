// tool/rewrite.cpp: implements rewrite.hpp.
#include "tool/rewrite.hpp"

#include <exception>

#include "tool/line_io.hpp"
#include "tool/literal_program.hpp"
#include "tool/platform.hpp"

namespace mirev {

namespace {

// The bytes of a line end.
constexpr std::string_view LineBreakBytes = "\r\n";

}  // namespace

LineRewriter::LineRewriter(std::string_view expression, std::string_view replacement)
    : Replacement(replacement) {
    Engine.emplace();
    try {
        Engine->SetExpression(expression);
        Filter.emplace(Engine->Hints());
        Literal = LiteralOfProgram(Engine->ProgramBytes());
        // A CR or LF of the text could meet the line end of a stretch.
        if (Literal && Literal->find_first_of(LineBreakBytes) != std::string::npos) Literal.reset();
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

void LineRewriter::RewriteLines(std::string_view lines, const WriteBytes& write) const {
    const std::string_view text = *Literal;
    size_t written = 0;
    for (size_t match = lines.find(text); match != std::string_view::npos;
         match = lines.find(text, written)) {
        write(lines.substr(written, match - written));
        write(Replacement);
        written = match + text.size();
    }
    write(lines.substr(written));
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
    const LineRewriter::WriteBytes write = [&OutputFile](std::string_view bytes) {
        OutputFile.WritePlainLines(bytes);
    };
    while (!TemplateFile.AtEnd()) {
        if (rewriter.RewritesStretches()) {
            const std::string_view lines = TemplateFile.ReadWholeLines();
            if (!lines.empty()) {
                rewriter.RewriteLines(lines, write);
                continue;
            }
            OutputFile.WriteLine(rewriter.RewriteLine(TemplateFile.ReadLine(storage)));
            continue;
        }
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
