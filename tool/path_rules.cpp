// tool/path_rules.cpp: implements path_rules.hpp. Private: the byte-class scan
// that marks the trailing bytes of double-byte characters.
#include "tool/path_rules.hpp"

#include <vector>

namespace mirev {

namespace {

constexpr size_t NotFound = std::string_view::npos;

// Marks every byte of path that is the second byte of a double-byte character.
// Only a scan from the start can tell, since a trailing byte may take any value.
std::vector<bool> TrailBytes(std::string_view path, LeadBytePredicate isLeadByte) {
    std::vector<bool> trail(path.size(), false);
    if (isLeadByte == nullptr) return trail;
    for (size_t i = 0; i < path.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            trail[++i] = true;
        }
    }
    return trail;
}

}  // namespace

std::string PosixDirectoryPart(std::string_view path) {
    const size_t last = path.rfind('/');
    if (last == NotFound) return {};
    if (last > 0 && path[last - 1] != '/') return std::string(path.substr(0, last));
    return std::string(path.substr(0, last + 1));
}

std::string WindowsDirectoryPart(std::string_view path, LeadBytePredicate isLeadByte) {
    const std::vector<bool> trail = TrailBytes(path, isLeadByte);
    const auto isDelimiter = [&](size_t i) {
        return !trail[i] && (path[i] == '\\' || path[i] == ':');
    };
    size_t last = path.size();
    while (last > 0 && !isDelimiter(last - 1)) --last;
    // last is now the 1-based position of the last delimiter, 0 when none.
    if (last > 1 && path[last - 1] == '\\' && !isDelimiter(last - 2)) --last;
    return std::string(path.substr(0, last));
}

std::string TemplatePath(std::string_view directory, char separator) {
    std::string path(directory);
    path += separator;
    path += TemplateFileName;
    return path;
}

std::string OutputPath(std::string_view directory, char separator) {
    std::string path(directory);
    path += separator;
    path += OutputDirectoryName;
    path += separator;
    path += OutputFileName;
    return path;
}

std::string TemporaryPath(std::string_view path, unsigned long processId, unsigned attempt) {
    std::string temporary(path);
    temporary += '.';
    temporary += std::to_string(processId);
    temporary += '-';
    temporary += std::to_string(attempt);
    temporary += ".tmp";
    return temporary;
}

}  // namespace mirev
