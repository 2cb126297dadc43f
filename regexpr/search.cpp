// regexpr/search.cpp: finding the leftmost match from an offset.
// Exports ExecFrom and TryMatchAt. ExecFrom checks the object's state, rejects a
// subject that lacks the required literal, then tries positions by one of three
// strategies: a single anchored try, a memchr scan for the start character, or a
// table test of the first-character set at every position.
#include <cstring>
#include <string_view>

#include "regexpr/program.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {

using namespace program;

bool Regex::ExecFrom(int32_t offset) {
    if (!CheckProgram()) return false;
    if (!InputText) {
        RaiseError(1005);
        return false;
    }
    const auto length = static_cast<int64_t>(InputLength);
    if (offset < 1) {
        RaiseError(1006);
        return false;
    }
    if (offset > length + 1) return false;

    const char* start = InputText.get() + (offset - 1);
    const char* end = InputText.get() + length;
    if (MustLiteral != nullptr) {
        const std::string_view rest(start, static_cast<size_t>(end - start));
        const std::string_view literal(reinterpret_cast<const char*>(MustLiteral),
                                       static_cast<size_t>(MustLength));
        if (rest.find(literal) == std::string_view::npos) return false;
    }
    InputBegin = InputText.get();
    InputEnd = end;
    MatchSteps = 0;

    if (Anchored) return TryMatchAt(start);
    if (StartChar != 0) {
        for (const char* p = start; p < end; ++p) {
            p = static_cast<const char*>(std::memchr(p, StartChar, static_cast<size_t>(end - p)));
            if (p == nullptr) return false;
            if (TryMatchAt(p)) return true;
        }
        return false;
    }
    // The terminating NUL is never tried here: an empty match at the very end of
    // the subject is found only by an anchored program.
    for (const char* p = start; p < end; ++p) {
        if (!FirstCharTable[static_cast<uint8_t>(*p)]) continue;
        if (TryMatchAt(p)) return true;
        if (LeadingRun != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            ScanPos = p;
            const int32_t run = RegRepeat(LeadingRun, RepeatMax);
            if (run < 0) return false;
            p += run;
        }
    }
    return false;
}

// Unsets every capture slot; only those that can have been set since the last time
// are written, which for most programs is slot 0 alone.
void Regex::ClearSlots() {
    for (int32_t n = 0; n < SetSlots; ++n) {
        MatchStart[static_cast<size_t>(n)] = nullptr;
        MatchEnd[static_cast<size_t>(n)] = nullptr;
    }
    SetSlots = 0;
}

bool Regex::TryMatchAt(const char* position) {
    ClearSlots();
    // The try may set slot 0 and the slots of the program's groups.
    SetSlots = ProgramGroups + 1;
    ScanPos = position;
    BacktrackStack.clear();
    std::fill(LoopMarks.begin(), LoopMarks.end(), nullptr);
    if (!MatchPrim(Program.get() + 1)) return false;
    MatchStart[0] = position;
    MatchEnd[0] = ScanPos;
    return true;
}

}  // namespace regexpr
