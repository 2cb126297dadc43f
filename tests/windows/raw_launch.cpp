// tests/windows/raw_launch.cpp: a test-only launcher; exports main. It starts a
// program with a command line given as raw bytes, which no shell and no wine
// argv conversion can pass on unchanged, and ends with the child's exit code.
//
// Usage: raw-launch COMMAND-LINE-FILE DIRECTORY [HOLD-MODE HELD-FILE]
//   COMMAND-LINE-FILE  holds the child's whole command line, byte for byte
//                      (program name included; a NUL would end it early).
//   DIRECTORY          the current directory for the launcher and the child,
//                      so that a program name without a path is found there.
//   HELD-FILE          kept open while the child runs, as another program
//                      might, in one of the HoldModes below. A file held for
//                      reading is read through the held handle once the child
//                      has ended, into DIRECTORY\held-view: what the holder
//                      sees then.
// The child shares the launcher's standard handles. A failure of the launcher
// itself is reported on standard error with exit code LauncherFailed.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Distinct from every exit code the tool under test can give (0 and 1).
constexpr int LauncherFailed = 125;

int Fail(const char* what) {
    std::fprintf(stderr, "raw-launch: %s failed with system error %lu\n", what,
                 static_cast<unsigned long>(GetLastError()));
    return LauncherFailed;
}

// Marks a standard handle inheritable, so that the child gets it too.
void Inherit(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

struct HoldMode {
    std::string_view Name;
    DWORD Access;
    DWORD Sharing;
};

// None shares deletion, as most programs open files.
constexpr HoldMode HoldModes[] = {
    {"read", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
    {"write", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
    {"read-sharing-read", GENERIC_READ, FILE_SHARE_READ},
};

const HoldMode* FindHoldMode(std::string_view name) {
    for (const HoldMode& mode : HoldModes) {
        if (mode.Name == name) return &mode;
    }
    return nullptr;
}

class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE handle) : Value(handle) {}
    ~OwnedHandle() {
        if (Value != nullptr && Value != INVALID_HANDLE_VALUE) CloseHandle(Value);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE Get() const { return Value; }

  private:
    HANDLE Value;
};

// Writes what the held handle reads from its start to path.
bool SaveHeldView(HANDLE held, const std::string& path) {
    if (SetFilePointer(held, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char block[4096];
    DWORD count = 0;
    while (ReadFile(held, block, sizeof block, &count, nullptr) && count > 0) {
        out.write(block, count);
    }
    return out.good();
}

}  // namespace

int main(int argc, char** argv) {
    const bool holding = argc == 5;
    const HoldMode* hold = holding ? FindHoldMode(argv[3]) : nullptr;
    if ((argc != 3 && !holding) || (holding && hold == nullptr)) {
        std::fprintf(stderr,
                     "usage: raw-launch COMMAND-LINE-FILE DIRECTORY [HOLD-MODE HELD-FILE]\n");
        return LauncherFailed;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) return Fail("reading the command-line file");
    std::vector<char> commandLine{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    commandLine.push_back('\0');

    if (!SetCurrentDirectoryA(argv[2])) return Fail("SetCurrentDirectoryA");

    const OwnedHandle held(holding ? CreateFileA(argv[4], hold->Access, hold->Sharing, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                   : INVALID_HANDLE_VALUE);
    if (holding && held.Get() == INVALID_HANDLE_VALUE) return Fail("holding the file open");

    Inherit(STD_INPUT_HANDLE);
    Inherit(STD_OUTPUT_HANDLE);
    Inherit(STD_ERROR_HANDLE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return Fail("CreateProcessA");
    }
    const OwnedHandle child(process.hProcess);
    const OwnedHandle thread(process.hThread);
    if (WaitForSingleObject(child.Get(), INFINITE) != WAIT_OBJECT_0) {
        return Fail("WaitForSingleObject");
    }
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(child.Get(), &exitCode)) return Fail("GetExitCodeProcess");
    if (holding && (hold->Access & GENERIC_READ) != 0 &&
        !SaveHeldView(held.Get(), std::string(argv[2]) + "\\held-view")) {
        return Fail("reading the held file");
    }
    return static_cast<int>(exitCode);
}
