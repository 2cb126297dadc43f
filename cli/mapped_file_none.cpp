// cli/mapped_file_none.cpp: MappedFile where the workbench does not map files
// (Windows): every input is read, as pipes are everywhere.
#include "mapped_file.hpp"

namespace regexpr::cli {

MappedFile::MappedFile(char* base, size_t length, size_t offset, size_t pageSize)
    : Base(base),
      Length(length),
      View(base + offset),
      ViewSize(length - offset),
      PageSize(pageSize) {}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : Base(other.Base),
      Length(other.Length),
      View(other.View),
      ViewSize(other.ViewSize),
      PageSize(other.PageSize) {}

MappedFile::~MappedFile() = default;

std::optional<MappedFile> MappedFile::Map(std::FILE*) {
    return std::nullopt;
}

void MappedFile::Release(size_t, size_t) {}

}  // namespace regexpr::cli
