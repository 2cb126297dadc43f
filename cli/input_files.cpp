// cli/input_files.cpp: implements ForEachLine.
// Private: the file handle owner and the error report.
#include "input_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "line_reader.hpp"

namespace regexpr::cli {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

void Report(std::ostream& err, std::string_view name, int error) {
    err << "regexpr: " << name << ": " << std::strerror(error) << '\n';
}

// Reads one input to its end; false after a read error.
bool ReadLines(std::FILE* file, std::string_view name, std::ostream& err,
               const LineHandler& handler) {
    LineReader reader(file);
    std::string line;
    int64_t number = 0;
    while (reader.Next(line)) handler(name, ++number, line);
    if (!reader.Failed()) return true;
    Report(err, name, errno);
    return false;
}

}  // namespace

bool ForEachLine(const std::vector<std::string>& names, std::ostream& err,
                 const LineHandler& handler) {
    if (names.empty()) return ReadLines(stdin, StandardInputName, err, handler);
    bool allRead = true;
    for (const std::string& name : names) {
        if (name == StandardInputArgument) {
            allRead = ReadLines(stdin, StandardInputName, err, handler) && allRead;
            continue;
        }
        errno = 0;
        const OwnedFile file(std::fopen(name.c_str(), "rb"));
        if (!file) {
            Report(err, name, errno);
            allRead = false;
            continue;
        }
        allRead = ReadLines(file.get(), name, err, handler) && allRead;
    }
    return allRead;
}

}  // namespace regexpr::cli
