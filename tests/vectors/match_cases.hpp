// tests/vectors/match_cases.hpp: reads the match-case vectors (match_cases.txt) and runs
// them. The format is documented at the top of match_cases.txt.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/regex.hpp"

namespace regexpr::vectors {

// One capture slot as MatchPosition and MatchLength report it; -1 when unset.
struct Capture {
    int32_t Position = -1;
    int32_t Length = -1;
    friend bool operator==(const Capture&, const Capture&) = default;
};

// The slots of one match, slot 0 (the whole match) first. Slots missing at the end
// are unset.
using Match = std::vector<Capture>;

struct MatchCase {
    std::string Group;   // text of the last "##" header above the case
    int Line = 0;        // 1-based line in the file
    std::string Source;  // the line as written
    std::string Expression;
    std::string ModifiersOn;   // letters among i, r, s switched on before compiling
    std::string ModifiersOff;  // letters switched off
    std::string Subject;
    int32_t Offset = 0;  // 0: search with Exec; otherwise SetInputString, then ExecFrom(Offset)
    std::vector<Match> Matches;  // the first search's match, then each ExecNext's
};

struct ParseResult {
    std::vector<MatchCase> Cases;
    std::vector<std::string> Errors;  // "line N: what is wrong"
};

namespace detail {

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A field as written: "" is the empty string, \xHH is the byte HH, everything else
// stands for itself.
inline std::string DecodeField(std::string_view field) {
    if (field == "\"\"") return {};
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x' &&
            HexValue(field[i + 2]) >= 0 && HexValue(field[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(field[i + 2]) * 16 + HexValue(field[i + 3]));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

inline std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > begin) tokens.push_back(line.substr(begin, i - begin));
    }
    return tokens;
}

// "-" or letters to switch on, optionally followed by "-" and letters to switch off.
inline bool ParseModifierField(std::string_view field, std::string& on, std::string& off) {
    std::string* target = &on;
    bool dashSeen = false;
    for (char c : field) {
        if (c == '-' && !dashSeen) {
            dashSeen = true;
            target = &off;
        } else if (c == 'i' || c == 'r' || c == 's') {
            *target += c;
        } else {
            return false;
        }
    }
    return true;
}

inline bool ParseInt(std::string_view text, int32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// "(P,L)(P,L)...": slot 0 first.
inline bool ParseMatchToken(std::string_view token, Match& match) {
    while (!token.empty()) {
        if (token.front() != '(') return false;
        const size_t comma = token.find(',');
        const size_t close = token.find(')');
        if (comma == std::string_view::npos || close == std::string_view::npos || comma > close) {
            return false;
        }
        Capture capture;
        if (!ParseInt(token.substr(1, comma - 1), capture.Position) ||
            !ParseInt(token.substr(comma + 1, close - comma - 1), capture.Length)) {
            return false;
        }
        if ((capture.Position == -1) != (capture.Length == -1)) return false;
        match.push_back(capture);
        token.remove_prefix(close + 1);
    }
    return !match.empty() && match.size() <= NSUBEXP;
}

}  // namespace detail

inline ParseResult ParseMatchCases(std::string_view text) {
    ParseResult result;
    std::string group;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        auto fail = [&](const std::string& what) {
            result.Errors.push_back("line " + std::to_string(lineNumber) + ": " + what);
        };
        const std::vector<std::string_view> tokens = detail::SplitBlanks(line);
        if (tokens.empty()) continue;
        if (tokens[0].starts_with("##")) {
            group = std::string(line.substr(line.find("##") + 2));
            const size_t first = group.find_first_not_of(" \t");
            group = first == std::string::npos ? std::string() : group.substr(first);
            continue;
        }
        if (tokens[0].starts_with("#")) continue;

        MatchCase c;
        c.Group = group;
        c.Line = lineNumber;
        c.Source = std::string(line);
        if (tokens.size() < 4) {
            fail("a case needs an expression, modifiers, a subject and its matches");
            continue;
        }
        c.Expression = detail::DecodeField(tokens[0]);
        if (!detail::ParseModifierField(tokens[1], c.ModifiersOn, c.ModifiersOff)) {
            fail("bad modifiers '" + std::string(tokens[1]) + "'");
            continue;
        }
        c.Subject = detail::DecodeField(tokens[2]);
        size_t next = 3;
        if (tokens[next].starts_with("@")) {
            if (!detail::ParseInt(tokens[next].substr(1), c.Offset) || c.Offset == 0) {
                fail("bad offset '" + std::string(tokens[next]) + "'");
                continue;
            }
            ++next;
        }
        bool none = false;
        bool ok = true;
        for (; next < tokens.size() && ok && !tokens[next].starts_with("#"); ++next) {
            if (tokens[next] == "none" && c.Matches.empty() && !none) {
                none = true;
                continue;
            }
            Match match;
            if (none || !detail::ParseMatchToken(tokens[next], match)) {
                fail("bad match '" + std::string(tokens[next]) + "'");
                ok = false;
                break;
            }
            c.Matches.push_back(match);
        }
        if (!ok) continue;
        if (!none && c.Matches.empty()) {
            fail("no matches listed (write 'none' for a search that finds nothing)");
            continue;
        }
        result.Cases.push_back(std::move(c));
    }
    return result;
}

inline ParseResult LoadMatchCases(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ParseResult result;
        result.Errors.push_back("cannot open " + path);
        return result;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMatchCases(text.str());
}

// The matches in the file's notation, every slot up to the last set one.
inline std::string FormatMatches(const std::vector<Match>& matches) {
    if (matches.empty()) return "none";
    std::string out;
    for (const Match& match : matches) {
        if (!out.empty()) out += ' ';
        size_t last = 0;
        for (size_t n = 0; n < match.size(); ++n) {
            if (match[n].Position != -1) last = n;
        }
        for (size_t n = 0; n <= last && n < match.size(); ++n) {
            out += "(" + std::to_string(match[n].Position) + "," + std::to_string(match[n].Length) +
                   ")";
        }
    }
    return out;
}

inline void ApplyModifiers(Regex& regex, const MatchCase& c) {
    auto index = [](char letter) {
        return letter == 'i' ? ModifierI : letter == 'r' ? ModifierR : ModifierS;
    };
    for (char letter : c.ModifiersOn) regex.SetModifier(index(letter), true);
    for (char letter : c.ModifiersOff) regex.SetModifier(index(letter), false);
}

// Sets the modifiers and the expression, then collects the first search's match and
// every further ExecNext match until a search fails. Errors pass out as RegexError.
inline std::vector<Match> RunMatchCase(Regex& regex, const MatchCase& c) {
    ApplyModifiers(regex, c);
    regex.SetExpression(c.Expression);
    bool found = false;
    if (c.Offset == 0) {
        found = regex.Exec(c.Subject);
    } else {
        regex.SetInputString(c.Subject);
        found = regex.ExecFrom(c.Offset);
    }
    // Every ExecNext starts after the previous match, so a correct engine stops within
    // the subject's length + 2 searches; the bound only keeps a faulty one from looping.
    const size_t searchBound = c.Subject.size() + 2;
    std::vector<Match> matches;
    while (found && matches.size() < searchBound) {
        Match match;
        for (int32_t n = 0; n < NSUBEXP; ++n) {
            match.push_back({regex.MatchPosition(n), regex.MatchLength(n)});
        }
        matches.push_back(match);
        found = regex.ExecNext();
    }
    return matches;
}

// The cases of the file the build names in REGEXPR_MATCH_CASES, read once.
#ifdef REGEXPR_MATCH_CASES
inline const ParseResult& FileCases() {
    static const ParseResult result = LoadMatchCases(REGEXPR_MATCH_CASES);
    return result;
}
#endif

// Test names and failure messages show a case as the line that holds it.
inline void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.Source;
}

// The expected matches padded to all NSUBEXP slots, for comparison with RunMatchCase.
inline std::vector<Match> ExpectedMatches(const MatchCase& c) {
    std::vector<Match> matches = c.Matches;
    for (Match& match : matches) match.resize(NSUBEXP);
    return matches;
}

}  // namespace regexpr::vectors
