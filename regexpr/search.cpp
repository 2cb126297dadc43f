// regexpr/search.cpp: finding the leftmost match from a position. Search walks the
// candidates of the pattern's search plan (search_plan.hpp) and tries each.
#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"
#include "regexpr/search_plan.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

using namespace program;

bool Matcher::Search(const char* start) {
    SearchCursor candidates(Pattern.Plan, start, InputEnd);
    // Without the required literal no position is tried, and the slots stay as they are.
    if (!candidates.Open()) return false;
    BeginSearchBudget(start);

    // In the classic dialect the end itself is tried only by an anchored program or
    // search: an empty match at the very end of the subject is found by no other.
    // No match begins on a byte that cannot start a UTF-8 character, as in PCRE2:
    // inside a character, or inside an invalid sequence that looks like one.
    const bool utf8 = Pattern.Utf8;
    const auto startsNone = [utf8, this](const char* p) {
        return utf8 && p < InputEnd && utf8::IsContinuation(static_cast<uint8_t>(*p));
    };
    if (Anchor != Anchoring::None || Pattern.Plan.Kind == StartKind::Anchored) {
        return !startsNone(start) && TryMatchAt(start);
    }
    const uint32_t run = Pattern.Plan.LeadingRun;
    const uint8_t* const leadingRun = run != 0 ? Pattern.At(run) : nullptr;
    bool tried = false;
    for (const char* p = start; p < InputEnd; ++p) {
        p = candidates.Next(p);
        if (p == nullptr) break;
        if (startsNone(p)) continue;
        if (TryMatchAt(p)) return true;
        tried = true;
        if (leadingRun != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            const char* at = p;
            if (CountRepeat(leadingRun, RepeatMax, at) < 0) return false;  // Failure holds why
            p = at;
        }
    }
    // The extended dialect tries the end as well, as its peers do: a program that can
    // match the empty string matches there.
    if (Pattern.Settings.Syntax == Dialect::Extended) return TryMatchAt(InputEnd);
    if (candidates.EndsUnset(tried)) Scratch.ClearSlots();
    return false;
}

}  // namespace regexpr::detail
