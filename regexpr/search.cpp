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

namespace {

// The next positions whose character is in the first-character set. One or two
// members are found with memchr, many times faster than a test per byte, and the
// positions found are the same.
class CandidateScan {
  public:
    CandidateScan(const std::array<bool, 256>& table, const std::array<char, 2>& pair,
                  int32_t count, const char* end)
        : Table(table), Pair(pair), Count(count), End(end), Hit{nullptr, nullptr} {}

    // The first candidate at or after p, or null.
    const char* Next(const char* p) {
        if (Count == 1) return Find(0, p);
        if (Count == 2) {
            const char* first = Find(0, p);
            const char* second = Find(1, p);
            if (first == nullptr) return second;
            return second != nullptr && second < first ? second : first;
        }
        while (p < End && !Table[static_cast<uint8_t>(*p)]) ++p;
        return p < End ? p : nullptr;
    }

  private:
    // The next occurrence of Pair[i] at or after p, remembered until p passes it.
    const char* Find(size_t i, const char* p) {
        if (Hit[i] == End) return nullptr;
        if (Hit[i] == nullptr || Hit[i] < p) {
            const auto* found =
                static_cast<const char*>(std::memchr(p, Pair[i], static_cast<size_t>(End - p)));
            Hit[i] = found != nullptr ? found : End;
        }
        return Hit[i] == End ? nullptr : Hit[i];
    }

    const std::array<bool, 256>& Table;
    const std::array<char, 2>& Pair;
    int32_t Count;
    const char* End;
    std::array<const char*, 2> Hit;
};

}  // namespace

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
    CandidateScan candidates(FirstCharTable, FirstCharPair, FirstCharCount, end);
    for (const char* p = start; p < end; ++p) {
        p = candidates.Next(p);
        if (p == nullptr) return false;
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
    if (SetSlots == 1) {  // a program without groups: a loop here would become two memset calls
        MatchStart[0] = nullptr;
        MatchEnd[0] = nullptr;
        SetSlots = 0;
        return;
    }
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
