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
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // PCRE2's syntax and meanings (bytes, no UTF-8 yet): what users of PCRE2, RE2,
    // Python, Rust and std::regex write. The default of Pattern.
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

// One match: the whole match and the groups, as positions in the searched text and
// as views of it. A Match refers to that text, which must outlive it.
class Match {
  public:
    Match() = default;
    // What a search found in `subject`: its slots, made relative to the subject. Only
    // the search can make the key, so this is not for callers.
    Match(detail::MatchKey, std::string_view subject, const detail::MatchScratch& scratch,
          int groups);

    size_t Start() const { return Spans[0].Start; }
    size_t End() const { return Spans[0].End; }
    size_t Length() const { return Spans[0].Length(); }
    std::string_view Text() const { return Subject.substr(Start(), Length()); }
    // Where a walk over every match searches next: the end, or one byte further after
    // an empty match, so that the walk moves on (as FindAll and Regex::ExecNext do).
    size_t NextSearchStart() const { return End() + (Length() == 0 ? 1 : 0); }

    // Groups 1 to GroupCount(); 0 is the whole match. A group that took no part in
    // the match, or a number the pattern has no group for, gives nothing.
    int GroupCount() const { return Groups; }
    std::optional<Span> GroupSpan(int n) const;
    std::optional<std::string_view> Group(int n) const;

  private:
    friend struct detail::PatternData;
    static constexpr size_t Unset = static_cast<size_t>(-1);
    std::string_view Subject;
    std::array<Span, NSUBEXP> Spans{};
    int Groups = 0;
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

  private:
    friend class Pattern;
    std::unique_ptr<detail::MatchScratch> Scratch;
};

class MatchRange;

class Pattern {
  public:
    // Compiles `expression`; throws RegexError (code and position) when it does not
    // compile. A NUL byte cannot stand in an expression: it raises 105 at its place.
    explicit Pattern(std::string_view expression, PatternOptions options = {});

    // The leftmost match that starts at or after `from` (0-based); nothing when there
    // is none or `from` lies beyond the text. The whole view is the subject: a NUL
    // byte is an ordinary character. Throws RegexError 1014 or 1016 when a limit of
    // the options stops the search.
    std::optional<Match> Search(std::string_view text, size_t from = 0) const;
    std::optional<Match> Search(std::string_view text, size_t from, SearchCache& cache) const;

    // Every match from the start on; after an empty match the next search starts one
    // byte further. The range reads the text lazily: it must outlive the range.
    MatchRange FindAll(std::string_view text) const;

    // Every match replaced by `replacement`, inserted literally.
    std::string ReplaceAll(std::string_view text, std::string_view replacement) const;
    // The same, built in `out` (emptied first, its capacity reused).
    void ReplaceAll(std::string_view text, std::string_view replacement, std::string& out,
                    SearchCache& cache) const;

    // Every match replaced by `replacement` with its references expanded: $0 or $&
    // the whole match, $1 to $9 and ${n} group n ($2 when group 2 took no part is
    // empty), $$ a dollar sign. A reference to a group the pattern does not have
    // raises 1019, any other $ 1020, both with the position in `replacement`.
    std::string Substitute(std::string_view text, std::string_view replacement) const;

    std::string_view Expression() const;
    const PatternOptions& Options() const;
    int GroupCount() const;
    // The compiled program (byte 0 = 216), its listing, and the search hints.
    std::string_view ProgramBytes() const;
    std::string Dump() const;
    SearchHints Hints() const;

  private:
    friend class MatchRange;
    std::shared_ptr<const detail::PatternData> Data;
};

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
