// web/test/native_matches.cpp: prints what the native library finds, as the browser test
// compares the page with it: native_matches SYNTAX FLAGS EXPRESSION TEXT writes one JSON
// array of matches, each an array of [start, end] byte spans or null per group, or
// {"error": CODE, "position": BYTE} when the expression does not compile. FLAGS: letters of i m s
// x, u (UTF-8 on), U (UTF-8 off), p (Unicode classes), or "-".
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: native_matches extended|classic FLAGS EXPRESSION TEXT\n";
        return 2;
    }
    regexpr::PatternOptions options;
    options.Syntax = std::string_view(argv[1]) == "classic" ? regexpr::Dialect::Classic
                                                            : regexpr::Dialect::Extended;
    // The page sets the dot's modifier outright, as the dialect's default or as ticked.
    options.DotMatchesNewline = options.Syntax == regexpr::Dialect::Classic;
    for (const char flag : std::string_view(argv[2])) {
        switch (flag) {
            case 'i':
                options.IgnoreCase = true;
                break;
            case 'm':
                options.Multiline = true;
                break;
            case 's':
                options.DotMatchesNewline = true;
                break;
            case 'S':
                options.DotMatchesNewline = false;
                break;
            case 'x':
                options.FreeSpacing = true;
                break;
            case 'u':
                options.Utf8 = true;
                break;
            case 'U':
                options.Utf8 = false;
                break;
            case 'p':
                options.UnicodeClasses = true;
                break;
            default:
                break;
        }
    }
    const std::string text = argv[4];
    regexpr::CompileResult result = regexpr::Pattern::Compile(argv[3], options);
    if (!result.Compiled) {
        std::cout << "{\"error\":" << result.Error->ErrorId
                  << ",\"position\":" << result.Error->ErrorPos << "}\n";
        return 0;
    }
    std::string out = "[";
    for (const regexpr::Match& match : result.Compiled->FindAll(text)) {
        out += out.size() > 1 ? ",[" : "[";
        for (int n = 0; n <= match.GroupCount(); ++n) {
            if (n > 0) out += ",";
            if (auto span = match.GroupSpan(n)) {
                out += "[" + std::to_string(span->Start) + "," + std::to_string(span->End) + "]";
            } else {
                out += "null";
            }
        }
        out += "]";
    }
    std::cout << out << "]\n";
    return 0;
}
