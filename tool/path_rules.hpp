// tool/path_rules.hpp: exports the platform-free path rules of mirev-local: the
// directory part of an executable path (POSIX and Windows forms) and the two
// file paths built from it. Nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace mirev {

// The template beside the executable, and the output below it.
inline constexpr std::string_view TemplateFileName = "mirev_local_template.zvk";
inline constexpr std::string_view OutputDirectoryName = "config";
inline constexpr std::string_view OutputFileName = "mirev_local.zvk";

// Tells whether a byte opens a double-byte character in the code page in use.
using LeadBytePredicate = bool (*)(unsigned char c);

// POSIX form: everything before the last '/', or up to and including it when
// nothing but the root (or another '/') stands before it.
// /opt/app/mirev-local -> /opt/app, /mirev-local -> /.
std::string PosixDirectoryPart(std::string_view path);

// Windows form: '\' and ':' both end a directory; a drive root keeps its
// backslash. C:\tools\x.exe -> C:\tools, C:\x.exe -> C:\ , \\host\share\x.exe
// -> \\host\share. With isLeadByte given, a '\' or ':' that is the second byte
// of a double-byte character is an ordinary byte.
std::string WindowsDirectoryPart(std::string_view path, LeadBytePredicate isLeadByte = nullptr);

// directory + separator + the template's name; the separator is inserted even
// when directory already ends with one.
std::string TemplatePath(std::string_view directory, char separator);

// directory + separator + "config" + separator + the output's name, on the
// same terms.
std::string OutputPath(std::string_view directory, char separator);

}  // namespace mirev
