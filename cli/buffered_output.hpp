// cli/buffered_output.hpp: gathers output lines and writes them in large pieces, or
// line by line for a person watching.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace regexpr::cli {

class BufferedOutput {
  public:
    // `perLine`: every finished line goes out at once (a terminal, --line-buffered).
    explicit BufferedOutput(std::ostream& out, bool perLine = false) : Out(out), PerLine(perLine) {}
    // The commands flush before they end; here a write failure is already being
    // reported, and a destructor must not throw while that goes on.
    ~BufferedOutput() {
        try {
            Flush();
        } catch (...) {
        }
    }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    // Where the next output goes; call LineDone after each piece.
    std::string& Text() { return Pending; }
    void LineDone() {
        if (PerLine) {
            Flush();
            Out.flush();
        } else if (Pending.size() >= FlushSize) {
            Flush();
        }
    }
    // Writes what has gathered and then `bytes`, without copying them: for a long
    // piece, which would otherwise make the gathered text as long.
    void Write(std::string_view bytes) {
        Flush();
        Out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Writes what has gathered, before a message on another stream, for one.
    void Flush() {
        Out << Pending;
        Pending.clear();
    }

  private:
    // Written once this much has gathered: few writes, little memory.
    static constexpr size_t FlushSize = 64 * 1024;

    std::ostream& Out;
    bool PerLine;
    std::string Pending;
};

}  // namespace regexpr::cli
