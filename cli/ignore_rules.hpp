// cli/ignore_rules.hpp: which entries a recursive search leaves out: hidden ones,
// those a .gitignore names, and those --include, --exclude and --exclude-dir say.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace regexpr::cli {

// The lines of one .gitignore, for the folder that holds it. Supported: blank
// lines and # comments, plain names and globs (* ? [...]) matched against the name
// at any depth below, a leading '/' or a '/' inside that anchors the glob to the
// folder of the file, a trailing '/' for folders only, and '!' that takes a name
// back; the last rule that matches wins. Not supported: '**' and escapes.
class GitIgnore {
  public:
    // Reads `folder`/.gitignore; no rules when there is none.
    explicit GitIgnore(const std::string& folder);

    // Whether the entry at `relative` (to the folder, '/'-separated) is left out;
    // `matched` is set when a rule decided.
    bool Ignores(std::string_view relative, bool isFolder, bool& matched) const;

  private:
    struct Rule {
        std::string Glob;
        bool Anchored = false;
        bool FoldersOnly = false;
        bool Negated = false;
    };
    std::vector<Rule> Rules;
};

// grep's --include, --exclude (globs on a file's name) and --exclude-dir (on a
// folder's name).
struct NameFilters {
    std::vector<std::string> Include;
    std::vector<std::string> Exclude;
    std::vector<std::string> ExcludeFolders;

    bool TakesFile(std::string_view name) const;
    bool TakesFolder(std::string_view name) const;
};

}  // namespace regexpr::cli
