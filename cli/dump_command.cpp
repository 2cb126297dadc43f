// cli/dump_command.cpp: implements RunDump: the program listing and its search hints,
// or the program as a Graphviz graph or as JSON.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "byte_text.hpp"
#include "commands.hpp"
#include "program_listing.hpp"

namespace regexpr::cli {

namespace {

// Like DisplayBytes, but blank, '-' and '\' are escaped too, since they separate
// and join the ranges of a character list.
void AppendListByte(std::string& out, unsigned char byte) {
    if (byte == ' ' || byte == '-' || byte == '\\') {
        AppendHexEscape(out, byte);
        return;
    }
    AppendDisplayByte(out, byte);
}

bool Has(const std::array<uint8_t, 32>& set, int c) {
    return (set[c / 8] >> (c % 8)) & 1;
}

// The members as ascending ranges "a-z", single members alone, separated by blanks;
// "none" for the empty set.
std::string CharacterList(const std::array<uint8_t, 32>& set) {
    std::string out;
    for (int c = 0; c < 256; ++c) {
        if (!Has(set, c)) continue;
        int last = c;
        while (last + 1 < 256 && Has(set, last + 1)) ++last;
        if (!out.empty()) out += ' ';
        AppendListByte(out, static_cast<unsigned char>(c));
        if (last > c) {
            out += '-';
            AppendListByte(out, static_cast<unsigned char>(last));
        }
        c = last;
    }
    return out.empty() ? "none" : out;
}

std::string HintsText(const SearchHints& hints) {
    std::string out = "FirstChars: " + CharacterList(hints.FirstChars) + '\n';
    out += "StartChar: ";
    if (hints.StartChar == 0) {
        out += "none";
    } else {
        AppendListByte(out, hints.StartChar);
    }
    out += "\nAnchored: ";
    out += hints.Anchored ? "yes" : "no";
    out += "\nMustLiteral: ";
    out += hints.MustLiteral.empty() ? "none" : '"' + DisplayBytes(hints.MustLiteral) + '"';
    out += '\n';
    return out;
}

}  // namespace

int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<Pattern> pattern;
    if (!CompileReporting(options.Engine, err, [&] {
            pattern.emplace(options.Engine.Expression, PatternOptionsOf(options.Engine));
        })) {
        return ExitError;
    }
    switch (options.Form) {
        case DumpForm::Listing:
            out << pattern->Dump() << HintsText(pattern->Hints());
            break;
        case DumpForm::Dot:
            out << ProgramDot(ReadProgramListing(pattern->Dump()));
            break;
        case DumpForm::Json:
            out << ProgramJson(ReadProgramListing(pattern->Dump()));
            break;
    }
    out.flush();
    return ExitMatched;
}

}  // namespace regexpr::cli
