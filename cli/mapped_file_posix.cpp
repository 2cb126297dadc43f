// cli/mapped_file_posix.cpp: MappedFile with mmap and madvise.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
      PageSize(other.PageSize) {
    other.Base = nullptr;
    other.Length = 0;
}

MappedFile::~MappedFile() {
    if (Base != nullptr) munmap(Base, Length);
}

std::optional<MappedFile> MappedFile::Map(std::FILE* file) {
    const int descriptor = fileno(file);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // Standard input redirected from a file may already have been read in part,
    // as grep honours: the lines start where its position stands.
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0 || status.st_size <= position) return std::nullopt;
    const auto length = static_cast<size_t>(status.st_size);
    void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (base == MAP_FAILED) return std::nullopt;
    // The lines are read from front to back, mostly once.
    madvise(base, length, MADV_SEQUENTIAL);
    return MappedFile(static_cast<char*>(base), length, static_cast<size_t>(position),
                      static_cast<size_t>(sysconf(_SC_PAGESIZE)));
}

void MappedFile::Release(size_t from, size_t to) {
    const size_t offset = static_cast<size_t>(View - Base);
    const size_t first = (offset + from + PageSize - 1) / PageSize * PageSize;
    const size_t last = (offset + to) / PageSize * PageSize;
    if (first >= last) return;
    // On a private read-only mapping this drops the pages from this process only;
    // the page cache keeps them, so a later read costs a minor fault at most.
    madvise(Base + first, last - first, MADV_DONTNEED);
}

}  // namespace regexpr::cli
