// tool/path_rules.hpp: exports the platform-free path rules of mirev-local: the
// directory part of an executable path (POSIX and Windows forms) and the two
// file paths built from it, and the name the new output is written under
// before it replaces the old one. Nothing here touches the file system.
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

// How many names TemporaryPath offers before the tool gives up on writing a new
// file: a name is taken only by a leftover of a killed run whose process id has
// come round again, so a handful is plenty, and more would only hide a folder
// that refuses for another reason.
inline constexpr unsigned TemporaryNameAttempts = 16;

// Where the new content of path is written before it takes path's place:
// beside it, so that the replacement is a rename within one folder, and named
// for this process and the attempt, so that two runs started at the same moment
// never share one: path.<process id>-<attempt>.tmp. The file is only ever
// created where no file of that name exists, so no user's file is overwritten.
std::string TemporaryPath(std::string_view path, unsigned long processId, unsigned attempt);

}  // namespace mirev
