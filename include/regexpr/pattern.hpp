// include/regexpr/pattern.hpp: the modern API. A Pattern is a compiled expression that never
// changes: copies share it, any number of threads may search with one at once, and a
// search runs on the caller's text in place with 0-based positions.
//
//   regexpr::Pattern p{R"((\w+)=(\d+))", {.IgnoreCase = true}};
//   if (auto m = p.Search(text)) use(m->Start(), m->End(), m->Group(1));
//   for (const regexpr::Match& m : p.FindAll(text)) ...;
//   std::string out = p.ReplaceAll(text, "/opt/app");
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "regexpr/common.hpp"
#include "regexpr/errors.hpp"

namespace regexpr {

namespace detail {
class MatchKey;
class MatchScratch;
struct PatternData;
}  // namespace detail

// The dialect an expression is written in.
enum class Dialect : uint8_t {
    // PCRE2's syntax and meanings, over UTF-8 text unless Utf8 is turned off: what
    // users of PCRE2, RE2, Python, Rust and std::regex write. The default of Pattern.
    Extended,
    // The compatible object's dialect: exactly what Regex compiles, byte for byte.
    Classic,
};

// The members of \s and \w in the extended dialect, as in PCRE2 without Unicode.
inline constexpr std::string_view ExtendedSpaceChars = " \t\n\v\f\r";
inline constexpr std::string_view ExtendedWordChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// Everything a Pattern can be compiled and searched with. An option left unset takes
// the default of the dialect: the classic one is Regex's (the dot matches line feed,
// Cyrillic ranges on, \s and \w the members Regex has, FlipCase), the extended one
// PCRE2's (the dot stops at line feed, \s ASCII white space, \w [A-Za-z0-9_], ASCII
// letters fold).
struct PatternOptions {
    Dialect Syntax = Dialect::Extended;
    bool IgnoreCase = DefaultModifierI;       // modifier i
    std::optional<bool> CyrillicRanges{};     // modifier r: Cyrillic ranges in brackets
    std::optional<bool> DotMatchesNewline{};  // modifier s
    bool Multiline = false;                   // modifier m: ^ and $ at line ends (extended)
    bool FreeSpacing = false;                 // modifier x: blanks, # comments (extended)
    // UTF-8 mode (modifier u, "(?u)" and "(?-u)" inline): the expression and the subject
    // are UTF-8, and every item takes whole code points. Unset: on in the extended
    // dialect; the classic dialect sees bytes whatever this says.
    std::optional<bool> Utf8{};
    // \d \s \w \b and the POSIX classes take their Unicode meanings, as PCRE2's UCP
    // (also "(*UCP)" at the start); in UTF-8 mode only.
    bool UnicodeClasses = false;
    std::optional<std::string> SpaceChars{};  // the members of \s
    std::optional<std::string> WordChars{};   // the members of \w
    CaseFlipFunction CaseFlip = nullptr;      // null: the dialect's
    void* CaseFlipContext = nullptr;
    // Bounds on one search: the backtracking stack in entries (error 1014), and the
    // steps (error 1016; AutoMatchStepLimit, NoMatchStepLimit or a count).
    int64_t BacktrackLimit = DefaultBacktrackLimit;
    int64_t MatchStepLimit = AutoMatchStepLimit;
    // The failure memo: its budget in bytes (0: none) and the step at which a search
    // starts recording (AutoMemoStart, or a count); no result depends on them.
    int64_t MemoBudget = DefaultMemoBudget;
    int64_t MemoStart = AutoMemoStart;
    // The engines a search may run, and the lazy DFA's cache budget in bytes (below a
    // few states' worth the DFA gives up at once); no result depends on them.
    MatchEngine Engine = MatchEngine::Auto;
    int64_t AutomatonBudget = DefaultAutomatonBudget;
};

// What the compiler noticed about a construct that other regular-expression dialects
// (PCRE, Python, JavaScript, POSIX) read otherwise. The first kinds compile here but
// mean something else; the rest are constructs of other dialects that stop the
// compilation. Notes change nothing in what an expression compiles to.
enum class NoteKind : uint8_t {
    EscapedLetter,         // \b, \B, \A, \Z, \z or \G: the letter, not an anchor
    WordWithoutDigits,     // \w, or [\w] without \d: no digits among its members
    NonWordWithDigits,     // \W: the digits are among its members
    BracketEscapedLetter,  // \b, \D, \S or \W inside brackets: the letter
    PosixClassAsSet,       // [:name:] inside brackets: its characters are members
    NonCapturingGroup,     // (?:...)
    LookAhead,             // (?=...) or (?!...)
    LookBehind,            // (?<=...) or (?<!...)
    NamedGroup,            // (?<name>...), (?P<name>...) or (?'name'...)
    AtomicGroup,           // (?>...)
    ScopedModifiers,       // (?i:...)
    LazyQuantifier,        // a quantifier followed by ?
    PossessiveQuantifier,  // a quantifier followed by +
};

struct CompileNote {
    NoteKind Kind;
    int32_t Position;  // of the construct in the expression, from 0
    // The escape as written ("\\b"), the class's name ("alpha"), the group's "(?" or
    // the quantifier's second character.
    std::string Text;
};

// Where the two dialects read `expression` differently: the notes of the classic
// dialect's reading (with the modifiers of `options`), whichever dialect `options`
// names, in the order of the constructs; a construct that stops the classic
// compilation is the last. So a validator can warn that an expression means
// something else to Regex and mirev-local, or show a classic user what PCRE2 would
// make of it. Never throws a RegexError: compile the expression for its errors.
std::vector<CompileNote> CompileNotes(std::string_view expression,
                                      const PatternOptions& options = {});

// A byte range of the subject, 0-based, End excluded.
struct Span {
    size_t Start = 0;
    size_t End = 0;
    size_t Length() const { return End - Start; }
    bool operator==(const Span&) const = default;
};

// A named group: its name and its number, as Pattern::GroupNames lists them.
struct GroupName {
    std::string Name;
    int Number = 0;
    bool operator==(const GroupName&) const = default;
};

// One match: the whole match and the groups, as positions in the searched text and
// as views of it. A Match refers to that text, which must outlive it; it keeps the
// group names it needs itself.
class Match {
  public:
    Match() = default;
    // What a search found in `subject`: its slots, made relative to the subject. Only
    // the search can make the key, so this is not for callers.
    Match(detail::MatchKey, std::string_view subject, const detail::MatchScratch& scratch,
          const detail::PatternData& pattern);

    size_t Start() const { return Spans[0].Start; }
    size_t End() const { return Spans[0].End; }
    size_t Length() const { return Spans[0].Length(); }
    std::string_view Text() const { return Subject.substr(Start(), Length()); }
    // Where a walk over every match searches next: the end, or one character further
    // after an empty match, so that the walk moves on (as FindAll and Regex::ExecNext
    // do). In UTF-8 mode the character is a UTF-8 one, or a byte that starts none.
    size_t NextSearchStart() const { return End() + (Length() == 0 ? EmptyMatchStep() : 0); }

    // Groups 1 to GroupCount(); 0 is the whole match. A group that took no part in
    // the match, or a number the pattern has no group for, gives nothing.
    int GroupCount() const { return Groups; }
    std::optional<Span> GroupSpan(int n) const;
    std::optional<std::string_view> Group(int n) const;
    // The group called `name` (names are unique); a name no group has gives nothing,
    // as an unknown number does.
    std::optional<Span> GroupSpan(std::string_view name) const;
    std::optional<std::string_view> Group(std::string_view name) const;

  private:
    friend struct detail::PatternData;
    static constexpr size_t Unset = static_cast<size_t>(-1);
    // Refills a Match that a walk reuses, keeping the memory of its extra groups.
    void Assign(std::string_view subject, const detail::MatchScratch& scratch,
                const detail::PatternData& pattern);
    void FillExtraSpans(const detail::MatchScratch& scratch);
    const Span& SpanOf(size_t n) const { return n < NSUBEXP ? Spans[n] : Extra[n - NSUBEXP]; }
    size_t EmptyMatchStep() const;

    std::string_view Subject;
    // Groups below NSUBEXP in place, the rest (the extended dialect allows many more)
    // on the heap: the common match allocates nothing.
    std::array<Span, NSUBEXP> Spans{};
    std::vector<Span> Extra;
    int Groups = 0;
    bool StepsUtf8 = false;  // the pattern's searches step over UTF-8 characters
    // The pattern's names, shared with it; null when it names no group.
    std::shared_ptr<const std::vector<GroupName>> Names;
};

// Per-search working memory (capture slots, backtracking stack, loop marks) that a
// caller holds to make repeated searches allocate nothing. Use one per thread; it
// serves any pattern. The calls without one use a scratch of the calling thread.
class SearchCache {
  public:
    SearchCache();
    ~SearchCache();
    SearchCache(SearchCache&&) noexcept;
    SearchCache& operator=(SearchCache&&) noexcept;
    SearchCache(const SearchCache&) = delete;
    SearchCache& operator=(const SearchCache&) = delete;

    // The matcher steps the last search through this cache took: what MatchStepLimit
    // counts (a node visit, or sixteen characters of a repeat's run), and what the
    // failure memo saves. A workbench shows it to say why a search was fast or slow.
    int64_t LastSearchSteps() const;

  private:
    friend class Pattern;
    std::unique_ptr<detail::MatchScratch> Scratch;
};

class MatchRange;
struct CompileResult;

namespace detail {
template <typename T>
inline constexpr bool IsStdString = false;
template <typename Traits, typename Allocator>
inline constexpr bool IsStdString<std::basic_string<char, Traits, Allocator>> = true;
}  // namespace detail

// A temporary string: a search of one would leave its Match viewing freed memory, so
// the calls that return views refuse it (as std::regex does).
template <typename S>
concept TemporaryString =
    !std::is_lvalue_reference_v<S> && detail::IsStdString<std::remove_cvref_t<S>>;

// A replacement computed per match: it either returns the text (anything a
// std::string can append) or appends it to the output string it is given.
template <typename F>
concept ReplacementAppender = std::invocable<F&, const Match&, std::string&>;
template <typename F>
concept ReplacementFunction = ReplacementAppender<F> ||
    requires(F& f, const Match& m, std::string& out) {
    out.append(std::invoke(f, m));
};

class Pattern {
  public:
    // Compiles `expression`; throws RegexError (code and position) when it does not
    // compile. A NUL byte cannot stand in an expression: it raises 105 at its place.
    explicit Pattern(std::string_view expression, PatternOptions options = {});

    // Compiles `expression` without throwing: the pattern, or the error that stopped
    // it, and the notes on the expression either way.
    static CompileResult Compile(std::string_view expression, PatternOptions options = {});

    // The leftmost match that starts at or after `from` (0-based); nothing when there
    // is none or `from` lies beyond the text. The whole view is the subject: a NUL
    // byte is an ordinary character. Throws RegexError 1014 or 1016 when a limit of
    // the options stops the search.
    std::optional<Match> Search(std::string_view text, size_t from = 0) const;
    std::optional<Match> Search(std::string_view text, size_t from, SearchCache& cache) const;

    // The match that starts exactly at `pos`: what a search of the text from `pos`
    // finds when it tries no other position. `pos` may be the text's end.
    std::optional<Match> MatchAt(std::string_view text, size_t pos) const;
    std::optional<Match> MatchAt(std::string_view text, size_t pos, SearchCache& cache) const;
    // The match that spans the whole text. Of the ways the pattern can match from the
    // start, the first in the usual order that ends at the end: "a|ab" matches "ab".
    std::optional<Match> FullMatch(std::string_view text) const;
    std::optional<Match> FullMatch(std::string_view text, SearchCache& cache) const;

    // Every match from the start on; after an empty match the next search starts one
    // byte further. The range reads the text lazily: it must outlive the range.
    MatchRange FindAll(std::string_view text) const;

    // The calls that return views into the text refuse a temporary string.
    template <TemporaryString S>
    std::optional<Match> Search(S&&, size_t = 0) const = delete;
    template <TemporaryString S>
    std::optional<Match> Search(S&&, size_t, SearchCache&) const = delete;
    template <TemporaryString S>
    std::optional<Match> MatchAt(S&&, size_t) const = delete;
    template <TemporaryString S>
    std::optional<Match> MatchAt(S&&, size_t, SearchCache&) const = delete;
    template <TemporaryString S>
    std::optional<Match> FullMatch(S&&) const = delete;
    template <TemporaryString S>
    std::optional<Match> FullMatch(S&&, SearchCache&) const = delete;
    template <TemporaryString S>
    MatchRange FindAll(S&&) const = delete;

    // Every match replaced by `replacement`, inserted literally.
    std::string ReplaceAll(std::string_view text, std::string_view replacement) const;
    // The same, built in `out` (emptied first, its capacity reused).
    void ReplaceAll(std::string_view text, std::string_view replacement, std::string& out,
                    SearchCache& cache) const;
    // Every match replaced by what `replace` makes of it: `replace(match)` returns the
    // text, or `replace(match, out)` appends it to the result. It may search with any
    // pattern, this one included.
    template <ReplacementFunction F>
    std::string ReplaceAll(std::string_view text, F&& replace) const;

    // Every match replaced by `replacement` with its references expanded: $0 or $&
    // the whole match, $1 to $9, ${n} and ${name} a group ($2 when group 2 took no
    // part is empty), $$ a dollar sign. A reference to a group the pattern does not
    // have raises 1019, any other $ 1020, both with the position in `replacement`.
    std::string Substitute(std::string_view text, std::string_view replacement) const;

    std::string_view Expression() const;
    const PatternOptions& Options() const;
    int GroupCount() const;
    // The named groups in the order of their numbers; unnamed groups are not listed.
    const std::vector<GroupName>& GroupNames() const;
    // The compiled program (byte 0 = 216), its listing, and the search hints.
    std::string_view ProgramBytes() const;
    std::string Dump() const;
    SearchHints Hints() const;

  private:
    friend class MatchRange;
    // Calls `append(context, match, out)` for every match, building the result in `out`.
    using AppendReplacement = void (*)(void* context, const Match& match, std::string& out);
    void Rebuild(std::string_view text, std::string& out, AppendReplacement append,
                 void* context) const;

    explicit Pattern(std::shared_ptr<const detail::PatternData> data) : Data(std::move(data)) {}
    std::shared_ptr<const detail::PatternData> Data;
};

// What Pattern::Compile gives: the pattern when the expression compiles, else the
// error with its code, position and message; in both cases the notes of
// CompileNotes, for a tool that shows users what their expression means here.
struct CompileResult {
    std::optional<Pattern> Compiled;
    std::optional<RegexError> Error;
    std::vector<CompileNote> Notes;

    explicit operator bool() const { return Compiled.has_value(); }
};

template <ReplacementFunction F>
std::string Pattern::ReplaceAll(std::string_view text, F&& replace) const {
    std::string out;
    Rebuild(
        text, out,
        [](void* context, const Match& match, std::string& to) {
            F& function = *static_cast<std::remove_reference_t<F>*>(context);
            if constexpr (ReplacementAppender<F>) {
                std::invoke(function, match, to);
            } else {
                to.append(std::invoke(function, match));
            }
        },
        const_cast<void*>(static_cast<const void*>(std::addressof(replace))));
    return out;
}

// `text` as an expression that matches exactly it, in either dialect: every byte but
// letters, digits, '_' and those from 0x80 on is quoted, the control characters and
// white space as \xhh, the rest with a backslash (so that free spacing keeps them).
std::string Escape(std::string_view text);

// The matches of one pattern in one text, found one at a time as the range is walked.
class MatchRange {
  public:
    class Iterator {
      public:
        using value_type = Match;
        using difference_type = std::ptrdiff_t;
        using iterator_concept = std::input_iterator_tag;

        Iterator() = default;
        const Match& operator*() const { return *Current; }
        const Match* operator->() const { return &*Current; }
        Iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !Current.has_value(); }

      private:
        friend class MatchRange;
        Iterator(const Pattern* pattern, std::string_view text);
        const Pattern* Owner = nullptr;
        std::string_view Text;
        std::optional<Match> Current;
    };

    Iterator begin() const { return Iterator(&Owner, Text); }
    std::default_sentinel_t end() const { return {}; }

  private:
    friend class Pattern;
    MatchRange(const Pattern& pattern, std::string_view text) : Owner(pattern), Text(text) {}
    Pattern Owner;  // a copy: the range stays valid after the pattern it came from
    std::string_view Text;
};

}  // namespace regexpr
