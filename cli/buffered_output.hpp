// cli/buffered_output.hpp: gathers output lines and writes them in large pieces.
// Exports BufferedOutput.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace regexpr::cli {

class BufferedOutput {
  public:
    explicit BufferedOutput(std::ostream& out) : Out(out) {}
    ~BufferedOutput() { Flush(); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    // Where the next output goes; call LineDone after each piece.
    std::string& Text() { return Pending; }
    void LineDone() {
        if (Pending.size() >= FlushSize) Flush();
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
    std::string Pending;
};

}  // namespace regexpr::cli
