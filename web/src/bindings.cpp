// web/src/bindings.cpp: the playground's embind bindings, over the public API only:
// compile with notes, the program listing and its Graphviz form, the match walk with
// its cost, and the substitution preview, each as a plain JavaScript object.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/program_listing.hpp"
#include "regexpr/pattern.hpp"

namespace {

using emscripten::val;

// The page lists at most this many matches; the walk goes on past them so that its
// cost is the cost of the whole text.
constexpr int MaxListedMatches = 2000;
// The walk without the memo is bounded by this many steps per search, so that a
// subject the memo keeps linear cannot run away in the comparison.
constexpr int64_t NoMemoStepLimit = 20'000'000;

constexpr std::array NoteKindNames{
    "EscapedLetter",        "WordWithoutDigits", "NonWordWithDigits", "BracketEscapedLetter",
    "PosixClassAsSet",      "NonCapturingGroup", "LookAhead",         "LookBehind",
    "NamedGroup",           "AtomicGroup",       "ScopedModifiers",   "LazyQuantifier",
    "PossessiveQuantifier",
};

// The options as the page sends them: {classic, i, m, s, x, utf8, ucp, noStepLimit}.
regexpr::PatternOptions OptionsOf(const val& page) {
    regexpr::PatternOptions options;
    options.Syntax =
        page["classic"].as<bool>() ? regexpr::Dialect::Classic : regexpr::Dialect::Extended;
    options.IgnoreCase = page["i"].as<bool>();
    options.Multiline = page["m"].as<bool>();
    options.DotMatchesNewline = page["s"].as<bool>();
    options.FreeSpacing = page["x"].as<bool>();
    options.Utf8 = page["utf8"].as<bool>();
    options.UnicodeClasses = page["ucp"].as<bool>();
    if (page["noStepLimit"].as<bool>()) options.MatchStepLimit = regexpr::NoMatchStepLimit;
    // The page shows what the backtracking matcher's steps cost, with the memo and
    // without: the automata, which take no steps, would hide it. Results are the same.
    options.Engine = regexpr::MatchEngine::Backtracking;
    return options;
}

val ErrorOf(const regexpr::RegexError& error) {
    val out = val::object();
    out.set("code", error.ErrorId);
    out.set("position", error.ErrorPos);
    out.set("message", std::string(regexpr::ErrorMessage(error.ErrorId)));
    out.set("text", std::string(error.what()));
    return out;
}

val NotesOf(const std::vector<regexpr::CompileNote>& notes) {
    val out = val::array();
    for (const regexpr::CompileNote& note : notes) {
        val item = val::object();
        const auto kind = static_cast<size_t>(note.Kind);
        item.set("kind", std::string(kind < NoteKindNames.size() ? NoteKindNames[kind] : "?"));
        item.set("position", note.Position);
        item.set("text", note.Text);
        out.call<void>("push", item);
    }
    return out;
}

// {error | groupCount, names, listing, dot; notes}
val CompileInfo(const std::string& expression, const val& page) {
    regexpr::CompileResult result = regexpr::Pattern::Compile(expression, OptionsOf(page));
    val out = val::object();
    out.set("notes", NotesOf(result.Notes));
    if (!result.Compiled) {
        out.set("error", ErrorOf(*result.Error));
        return out;
    }
    const regexpr::Pattern& pattern = *result.Compiled;
    out.set("groupCount", pattern.GroupCount());
    val names = val::array();
    for (const regexpr::GroupName& name : pattern.GroupNames()) {
        val item = val::object();
        item.set("name", name.Name);
        item.set("number", name.Number);
        names.call<void>("push", item);
    }
    out.set("names", names);
    const std::string listing = pattern.Dump();
    out.set("listing", listing);
    out.set("dot", regexpr::cli::ProgramDot(regexpr::cli::ReadProgramListing(listing)));
    return out;
}

struct Walk {
    val Matches = val::array();
    int Count = 0;
    int64_t Steps = 0;
    std::optional<regexpr::RegexError> Error;
};

// Every match from the start, as FindAll walks, with the steps of each search added up.
Walk WalkMatches(const regexpr::Pattern& pattern, std::string_view text, bool list) {
    Walk walk;
    regexpr::SearchCache cache;
    size_t from = 0;
    try {
        while (from <= text.size()) {
            std::optional<regexpr::Match> match = pattern.Search(text, from, cache);
            walk.Steps += cache.LastSearchSteps();
            if (!match) break;
            if (list && walk.Count < MaxListedMatches) {
                // One [start, end] per group, null for a group that took no part.
                val groups = val::array();
                for (int n = 0; n <= match->GroupCount(); ++n) {
                    std::optional<regexpr::Span> span = match->GroupSpan(n);
                    if (span) {
                        val pair = val::array();
                        pair.call<void>("push", static_cast<double>(span->Start));
                        pair.call<void>("push", static_cast<double>(span->End));
                        groups.call<void>("push", pair);
                    } else {
                        groups.call<void>("push", val::null());
                    }
                }
                walk.Matches.call<void>("push", groups);
            }
            ++walk.Count;
            from = match->NextSearchStart();
        }
    } catch (const regexpr::RegexError& error) {
        walk.Steps += cache.LastSearchSteps();
        walk.Error = error;
    }
    return walk;
}

val WalkResult(const Walk& walk) {
    val out = val::object();
    out.set("count", walk.Count);
    out.set("steps", static_cast<double>(walk.Steps));
    if (walk.Error) out.set("error", ErrorOf(*walk.Error));
    return out;
}

// {matches, count, steps, error?, substitution | substitutionError}
val SearchAll(const std::string& expression, const val& page, const std::string& text,
              const std::string& replacement) {
    regexpr::CompileResult result = regexpr::Pattern::Compile(expression, OptionsOf(page));
    if (!result.Compiled) return val::null();
    const regexpr::Pattern& pattern = *result.Compiled;
    Walk walk = WalkMatches(pattern, text, true);
    val out = WalkResult(walk);
    out.set("matches", walk.Matches);
    out.set("truncated", walk.Count > MaxListedMatches);
    if (!walk.Error) {
        try {
            out.set("substitution", pattern.Substitute(text, replacement));
        } catch (const regexpr::RegexError& error) {
            out.set("substitutionError", ErrorOf(error));
        }
    }
    return out;
}

// {count, steps, error?}: the same walk without the failure memo, bounded in steps.
val CostWithoutMemo(const std::string& expression, const val& page, const std::string& text) {
    regexpr::PatternOptions options = OptionsOf(page);
    options.MemoBudget = 0;
    options.MatchStepLimit = NoMemoStepLimit;
    regexpr::CompileResult result = regexpr::Pattern::Compile(expression, options);
    if (!result.Compiled) return val::null();
    return WalkResult(WalkMatches(*result.Compiled, text, false));
}

}  // namespace

EMSCRIPTEN_BINDINGS(regexpr_playground) {
    emscripten::function("compileInfo", &CompileInfo);
    emscripten::function("searchAll", &SearchAll);
    emscripten::function("costWithoutMemo", &CostWithoutMemo);
}
