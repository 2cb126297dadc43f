// cli/input_files.cpp: implements ForEachInput and ShowsFileNames.
// Private: the file handle owner, the folder walk and the error report.
#include "input_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace regexpr::cli {

namespace {

namespace fs = std::filesystem;

// The folder searched by -r when no name is given; grep shows the files in it
// without a leading "./".
constexpr std::string_view CurrentFolder = ".";

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never leads to
// fclose(nullptr). Standard input goes to Read as a plain pointer and stays open.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

void Report(std::ostream& err, std::string_view name, std::string_view reason) {
    err << "regexpr: " << name << ": " << reason << '\n';
}

// Keeps references to the options, the stream and the handler, so all three must outlive it. Two
// results travel apart: the bool of the reading methods says whether to go on, AllRead whether
// every input could be read, so a file that fails does not end the walk.
class InputWalk {
  public:
    InputWalk(const InputOptions& options, std::ostream& err, const InputHandler& handler)
        : Options(options), Err(err), Handler(handler) {}

    // Each returns false once the handler has asked to stop.
    bool Read(std::FILE* file, std::string_view name, bool walked = false);
    bool OpenAndRead(const std::string& name);
    bool Walk(const std::string& folder, std::string_view prefix);

    struct Entry {
        std::string Name;
        fs::file_type Type;
    };
    bool WalkEntries(const std::string& folder, std::string_view prefix,
                     const std::vector<Entry>& entries);

    bool AllRead = true;

  private:
    void Fail(std::string_view name, std::string_view reason) {
        if (!Options.NoMessages) Report(Err, name, reason);
        AllRead = false;
    }

    // Whether the walk leaves the entry out; `path` is as the walk reached it.
    bool LeavesOut(const std::string& path, std::string_view name, bool isFolder) const;

    const InputOptions& Options;
    std::ostream& Err;
    const InputHandler& Handler;
    // The .gitignore rules of the folders being walked, outermost first.
    std::vector<std::pair<std::string, GitIgnore>> Ignores;
};

bool InputWalk::LeavesOut(const std::string& path, std::string_view name, bool isFolder) const {
    // Tested before the name filters, so an --include glob does not bring a hidden file back.
    if (!Options.Hidden && !name.empty() && name.front() == '.') return true;
    if (isFolder ? !Options.Filters.TakesFolder(name) : !Options.Filters.TakesFile(name)) {
        return true;
    }
    // The deepest .gitignore with a rule for the entry decides, as with git.
    for (auto it = Ignores.rbegin(); it != Ignores.rend(); ++it) {
        const std::string& folder = it->first;
        // The rules see the path below their own folder: for folder "src" and path "src/a/b.c" the
        // cut is 3, the slash makes it 4, and "a/b.c" is left. A folder given as "src/" already
        // ends in the slash, so nothing more is skipped.
        size_t cut = folder.size();
        if (cut < path.size() && path[cut] == '/') ++cut;
        const std::string relative = path.substr(cut);
        bool matched = false;
        const bool ignored = it->second.Ignores(relative, isFolder, matched);
        // A match ends the search even when it says "not ignored", which lets a deeper folder take
        // back what an outer one ignores.
        if (matched) return ignored;
    }
    return false;
}

bool InputWalk::Read(std::FILE* file, std::string_view name, bool walked) {
    LineReader reader(file, Options.Rules);
    // Only files met on a walk are tested; a named file goes to the handler whatever it holds. A
    // skipped binary file is no failure, so AllRead stays as it is.
    if (walked && !Options.Binary && Options.Rules == LineRules::Text &&
        reader.FirstBlockHasNul()) {
        return true;
    }
    const bool goOn = Handler(name, reader);
    // Asked after the handler, because errors arise while it pulls lines, and Next returns false
    // for an error and for the end of the input alike.
    if (reader.Failed()) Fail(name, std::strerror(reader.ErrorNumber()));
    return goOn;
}

bool InputWalk::OpenAndRead(const std::string& name) {
    if (Options.Recursive) {
        std::error_code error;
        // With an error_code a missing name gives false instead of throwing, so it falls through
        // to fopen, which supplies the reason to report.
        if (fs::is_directory(name, error)) return Walk(name, name);
    }
    errno = 0;
    const OwnedFile file(std::fopen(name.c_str(), "rb"));
    if (!file) {
        Fail(name, std::strerror(errno));
        return true;
    }
    return Read(file.get(), name);
}

// `prefix` is how the folder's own name shows before its entries' names.
bool InputWalk::Walk(const std::string& folder, std::string_view prefix) {
    std::vector<Entry> entries;
    std::error_code error;
    // The whole listing is taken before any entry is read, so that it can be sorted. An error
    // halfway drops the entries already found.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // symlink_status describes the link and not its target, so a link back to an outer folder
        // cannot make the walk endless.
        entries.push_back({it->path().filename().string(), it->symlink_status(typeError).type()});
    }
    if (error) {
        Fail(folder, error.message());
        return true;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    // Pushed only after the listing succeeded and popped whatever goOn says, so the stack holds
    // just the folders from the outermost down to this one.
    if (!Options.NoIgnore) Ignores.emplace_back(folder, GitIgnore(folder));
    const bool goOn = WalkEntries(folder, prefix, entries);
    if (!Options.NoIgnore) Ignores.pop_back();
    return goOn;
}

bool InputWalk::WalkEntries(const std::string& folder, std::string_view prefix,
                            const std::vector<Entry>& entries) {
    const std::string_view separator = prefix.empty() || prefix.back() == '/' ? "" : "/";
    for (const Entry& entry : entries) {
        const std::string name = std::string(prefix).append(separator).append(entry.Name);
        const std::string path = (fs::path(folder) / entry.Name).string();
        const bool isFolder = entry.Type == fs::file_type::directory;
        // A folder left out is never entered, so a .gitignore inside it has no say.
        if (LeavesOut(path, entry.Name, isFolder)) continue;
        bool goOn = true;
        if (isFolder) {
            goOn = Walk(path, name);
        } else if (entry.Type == fs::file_type::regular) {
            errno = 0;
            const OwnedFile file(std::fopen(path.c_str(), "rb"));
            if (file) {
                goOn = Read(file.get(), name, true);
            } else {
                Fail(name, std::strerror(errno));
            }
        }
        if (!goOn) return false;
    }
    return true;
}

}  // namespace

bool ForEachInput(const std::vector<std::string>& names, const InputOptions& options,
                  std::ostream& err, const InputHandler& handler) {
    InputWalk walk(options, err, handler);
    if (names.empty()) {
        if (options.Recursive) {
            walk.Walk(std::string(CurrentFolder), "");
        } else {
            walk.Read(stdin, StandardInputName);
        }
        return walk.AllRead;
    }
    for (const std::string& name : names) {
        const bool goOn = name == StandardInputArgument ? walk.Read(stdin, StandardInputName)
                                                        : walk.OpenAndRead(name);
        // A stop asked for by the handler is not a failure: the result still depends on AllRead
        // alone.
        if (!goOn) break;
    }
    return walk.AllRead;
}

bool ShowsFileNames(const std::vector<std::string>& names, const InputOptions& options) {
    if (names.size() > 1) return true;
    if (!options.Recursive) return false;
    std::error_code error;
    return names.empty() || fs::is_directory(names.front(), error);
}

}  // namespace regexpr::cli
