// cli/mapped_file.hpp: a regular file seen as one read-only span of memory, whose
// pages can be handed back as the search leaves them behind, so that a line of any
// length takes bounded resident memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

namespace regexpr::cli {

class MappedFile {
  public:
    // Maps the open file from its current position to its end when it is a
    // non-empty regular file and the platform can map it; std::nullopt otherwise
    // (a pipe, a terminal, an empty file, or a platform without mapping), and the
    // caller reads it instead.
    static std::optional<MappedFile> Map(std::FILE* file);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // The file's bytes from the position it had when mapped.
    std::string_view Bytes() const { return {View, ViewSize}; }

    // Lets go of the resident whole pages inside [from, to), offsets into Bytes();
    // read again, they come back from the file unchanged.
    void Release(size_t from, size_t to);

  private:
    MappedFile(char* base, size_t length, size_t offset, size_t pageSize);

    char* Base;        // the mapping, which starts on a page boundary
    size_t Length;     // the bytes mapped
    const char* View;  // Base + the file position at mapping time
    size_t ViewSize;
    size_t PageSize;
};

}  // namespace regexpr::cli
