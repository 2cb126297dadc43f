// tests/windows/raw_launch.cpp: a test-only launcher; exports main. It starts a
// program with a command line given as raw bytes, which no shell and no wine
// argv conversion can pass on unchanged, and ends with the child's exit code.
//
// Usage: raw-launch COMMAND-LINE-FILE DIRECTORY [read|write HELD-FILE]
//   COMMAND-LINE-FILE  holds the child's whole command line, byte for byte
//                      (program name included; a NUL would end it early).
//   DIRECTORY          the current directory for the launcher and the child,
//                      so that a program name without a path is found there.
//   HELD-FILE          kept open for reading or for writing while the child
//                      runs, as another program might; the launcher shares
//                      it for both, so only the child's sharing decides.
// The child shares the launcher's standard handles. A failure of the launcher
// itself is reported on standard error with exit code LauncherFailed.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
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

HANDLE Hold(const char* path, DWORD access) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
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

}  // namespace

int main(int argc, char** argv) {
    const bool holding = argc == 5;
    const std::string holdMode = holding ? argv[3] : "";
    if ((argc != 3 && !holding) || (holding && holdMode != "read" && holdMode != "write")) {
        std::fprintf(stderr,
                     "usage: raw-launch COMMAND-LINE-FILE DIRECTORY [read|write HELD-FILE]\n");
        return LauncherFailed;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) return Fail("reading the command-line file");
    std::vector<char> commandLine{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    commandLine.push_back('\0');

    if (!SetCurrentDirectoryA(argv[2])) return Fail("SetCurrentDirectoryA");

    const DWORD holdAccess = holdMode == "read" ? GENERIC_READ : GENERIC_WRITE;
    const OwnedHandle held(holding ? Hold(argv[4], holdAccess) : INVALID_HANDLE_VALUE);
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
    return static_cast<int>(exitCode);
}
