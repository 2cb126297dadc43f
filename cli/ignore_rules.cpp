// cli/ignore_rules.cpp: implements GitIgnore and NameFilters with fnmatch.
#include "ignore_rules.hpp"

#ifndef _WIN32
#include <fnmatch.h>
#endif

#include <algorithm>
#include <fstream>

namespace regexpr::cli {

namespace {

#ifdef _WIN32
// Lets the calls below compile on Windows, where GlobMatches ignores its flags.
constexpr int FNM_PATHNAME = 0;
#endif

bool GlobMatches(const std::string& glob, std::string_view text, int flags) {
#ifdef _WIN32
    // No fnmatch here: a glob matches only the name it spells.
    (void)flags;
    return glob == text;
#else
    return fnmatch(glob.c_str(), std::string(text).c_str(), flags) == 0;
#endif
}

bool AnyMatches(const std::vector<std::string>& globs, std::string_view name) {
    return std::any_of(globs.begin(), globs.end(),
                       [&](const std::string& glob) { return GlobMatches(glob, name, 0); });
}

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

GitIgnore::GitIgnore(const std::string& folder) {
    std::ifstream in(folder + "/.gitignore", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // The CR goes before the blanks, since it would otherwise hide them from the next loop.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        Rule rule;
        // The marks come off from the outside in: "!/build/" sets Negated, then FoldersOnly, then
        // Anchored, and leaves the glob "build".
        if (line.front() == '!') {
            rule.Negated = true;
            line.erase(0, 1);
        }
        if (!line.empty() && line.back() == '/') {
            rule.FoldersOnly = true;
            line.pop_back();
        }
        if (!line.empty() && line.front() == '/') {
            rule.Anchored = true;
            line.erase(0, 1);
        }
        // The trailing '/' is already gone here, so "build/" still matches at any depth while
        // "a/b" is anchored.
        if (line.find('/') != std::string::npos) rule.Anchored = true;
        // Lines such as "!" or "/" have nothing left to match.
        if (line.empty()) continue;
        rule.Glob = line;
        Rules.push_back(rule);
    }
}

bool GitIgnore::Ignores(std::string_view relative, bool isFolder, bool& matched) const {
    bool ignored = false;
    matched = false;
    // Runs through every rule without stopping, so the last hit decides: after "*.log" and
    // "!keep.log", "keep.log" gives false with `matched` true, which differs from no rule
    // applying.
    for (const Rule& rule : Rules) {
        if (rule.FoldersOnly && !isFolder) continue;
        const bool hit = rule.Anchored ? GlobMatches(rule.Glob, relative, FNM_PATHNAME)
                                       : GlobMatches(rule.Glob, BaseName(relative), 0);
        if (!hit) continue;
        matched = true;
        ignored = !rule.Negated;
    }
    return ignored;
}

bool NameFilters::TakesFile(std::string_view name) const {
    // An empty Include admits every name; Exclude is asked afterwards and wins when both match.
    if (!Include.empty() && !AnyMatches(Include, name)) return false;
    return !AnyMatches(Exclude, name);
}

bool NameFilters::TakesFolder(std::string_view name) const {
    return !AnyMatches(ExcludeFolders, name);
}

}  // namespace regexpr::cli
