// regexpr/pattern.cpp: Pattern, Match, MatchRange and SearchCache over the compiler
// and the matcher, around PatternData, the one immutable block every copy of a Pattern
// shares, and the scratch each thread keeps for the calls without a cache.
#include "regexpr/pattern.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__MINGW32__)
#include <pthread.h>
#endif

#include "regexpr/compiled.hpp"
#include "regexpr/compiler.hpp"
#include "regexpr/dump.hpp"
#include "regexpr/limit_rules.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/substitution.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr {

namespace detail {

struct PatternData {
    // NUL-terminated, as the parser reads it.
    std::string Expression;
    PatternOptions Options;
    // In the block itself: a compilation then allocates one block less.
    CompiledPattern Compiled;
    SearchLimits Limits;
    // The named groups, shared with every Match that may look one up; null when the
    // pattern names none, so that its matches share nothing.
    std::shared_ptr<const std::vector<GroupName>> Names;

    std::optional<Match> Search(std::string_view text, size_t from, MatchScratch& scratch,
                                Anchoring anchoring = Anchoring::None) const;
    // The same, in `found`: a walk over all matches overwrites one Match in place.
    void SearchInto(std::string_view text, size_t from, MatchScratch& scratch,
                    std::optional<Match>& found) const;

    // The capture slots of a scratch over the subject at Begin, read through plain
    // pointers taken once: a Match copies up to NSUBEXP of them per search.
    struct Slots {
        const char* const* Starts;
        const char* const* Ends;
        const char* Begin;
        size_t Groups;

        Slots(const MatchScratch& scratch, const char* begin, int groups)
            : Starts(std::data(scratch.Start)),
              Ends(std::data(scratch.End)),
              Begin(begin),
              Groups(static_cast<size_t>(groups)) {}
        // Slot n as a span of the subject; unset beyond Groups.
        Span At(size_t n) const;
    };
    // Slots 0 to NSUBEXP - 1, all built in their places: a default-constructed array
    // would be zeroed first.
    template <size_t... N>
    static std::array<Span, NSUBEXP> CapturedSpans(const Slots& slots, std::index_sequence<N...>) {
        return {slots.At(N)...};
    }

  private:
    // Runs the search; on true the slots of the scratch hold the match in `subject`,
    // which is `text` with an address even when empty.
    bool Find(std::string_view text, size_t from, MatchScratch& scratch, std::string_view& subject,
              Anchoring anchoring = Anchoring::None) const;
};

// The key to Match's constructor, which only a search can make.
class MatchKey {
    friend struct PatternData;
    MatchKey() = default;
};

namespace {

// A search that needed a stack this large gives the memory back afterwards, so that
// one runaway search does not pin it to the thread for good.
constexpr size_t RetainedStackEntriesMax = size_t{1} << 16;

// What the compiler reads of `options`: every option left unset takes the dialect's
// default.
detail::CompileSettings SettingsOf(const PatternOptions& options) {
    const bool classic = options.Syntax == Dialect::Classic;
    const std::string_view space = classic ? DefaultSpaceChars : ExtendedSpaceChars;
    const std::string_view word = classic ? DefaultWordChars : ExtendedWordChars;
    CaseFlipFunction flip = options.CaseFlip;
    if (flip == nullptr) flip = classic ? FlipCase : FlipAsciiCase;
    return {options.Syntax,
            detail::ModifierBits(options),
            options.SpaceChars ? ClassChars(*options.SpaceChars) : ClassChars::Static(space),
            options.WordChars ? ClassChars(*options.WordChars) : ClassChars::Static(word),
            flip,
            options.CaseFlipContext};
}

// Pattern raises every error of the engine as a RegexError at once.
[[noreturn]] void Raise(const EngineError& error) {
    throw RegexError::FromCode(CodeOf(error.Code), error.Position);
}

// The named groups of a compiled pattern in the order of their numbers; null when
// there are none.
std::shared_ptr<const std::vector<GroupName>> NamesOf(const CompiledPattern& compiled) {
    std::vector<GroupName> names;
    for (size_t n = 0; n < compiled.GroupNames.size(); ++n) {
        if (!compiled.GroupNames[n].empty()) {
            names.push_back({compiled.GroupNames[n], static_cast<int>(n)});
        }
    }
    if (names.empty()) return nullptr;
    return std::make_shared<const std::vector<GroupName>>(std::move(names));
}

// Compiles `expression` into the block a Pattern shares, or gives the error.
std::shared_ptr<const PatternData> Build(std::string_view expression, PatternOptions options,
                                         EngineError& error) {
    if (const size_t nul = expression.find('\0'); nul != std::string_view::npos) {
        error = {ErrorCode::JunkOnEnd, static_cast<int32_t>(nul)};
        return nullptr;
    }
    // Every member is assigned below or has its initializer. The block's own copy of
    // the expression is what the parser reads: it holds no NUL and ends with one.
    auto data = std::make_shared_for_overwrite<PatternData>();
    data->Expression.assign(expression);
    error = CompileInto(data->Expression, SettingsOf(options), data->Compiled);
    if (error) return nullptr;
    data->Names = NamesOf(data->Compiled);
    data->Limits = LimitRules::Of(options);
    data->Options = std::move(options);
    return data;
}

std::shared_ptr<const PatternData> BuildOrRaise(std::string_view expression,
                                                PatternOptions options) {
    EngineError error;
    auto data = Build(expression, std::move(options), error);
    if (data == nullptr) Raise(error);
    return data;
}

#if defined(__MINGW32__)
// MinGW's emulated thread-local storage frees a thread's block before the destructors
// of its thread_local objects run, so that a scratch destroyed there reads freed memory.
// Each thread's scratch lives on the heap instead, and a thread key, whose destructor
// gets the pointer itself, frees it when the thread ends.
MatchScratch& ThreadScratch() {
    static const pthread_key_t key = [] {
        pthread_key_t made;
        pthread_key_create(&made, [](void* scratch) {
            const std::unique_ptr<MatchScratch> owned(static_cast<MatchScratch*>(scratch));
        });
        return made;
    }();
    thread_local MatchScratch* scratch = nullptr;  // trivially destroyed
    if (scratch == nullptr) {
        auto made = std::make_unique<MatchScratch>();
        scratch = made.get();
        pthread_setspecific(key, made.release());
    }
    return *scratch;
}
#else
MatchScratch& ThreadScratch() {
    thread_local MatchScratch scratch;
    return scratch;
}
#endif

// Gives the thread's scratch back to its normal size whatever way the search ends.
class ThreadScratchUse {
  public:
    ThreadScratchUse() : Scratch(ThreadScratch()) {}
    ~ThreadScratchUse() { Scratch.ReleaseAbove(RetainedStackEntriesMax); }
    ThreadScratchUse(const ThreadScratchUse&) = delete;
    ThreadScratchUse& operator=(const ThreadScratchUse&) = delete;
    MatchScratch& Scratch;
};

}  // namespace

bool PatternData::Find(std::string_view text, size_t from, MatchScratch& scratch,
                       std::string_view& subject, Anchoring anchoring) const {
    if (from > text.size()) return false;
    // An empty view may carry no pointer; its one position still needs an address.
    static constexpr char EmptyText[1] = {};
    const char* begin = text.data() != nullptr ? text.data() : EmptyText;
    subject = std::string_view(begin, text.size());
    Matcher matcher(Compiled, scratch, Limits, begin, begin + text.size());
    const SearchResult result = matcher.Run(begin + from, anchoring);
    if (result == SearchResult::Failed) {
        throw RegexError::FromCode(CodeOf(matcher.Error().Code), matcher.Error().Position);
    }
    return result == SearchResult::Matched;
}

// Both build the Match where the caller keeps it, never in a default-constructed
// optional: a Match is a few hundred bytes, and a walk whose searches each end at the
// next match a few bytes on would spend a noticeable part of its time zeroing and
// copying it.
std::optional<Match> PatternData::Search(std::string_view text, size_t from, MatchScratch& scratch,
                                         Anchoring anchoring) const {
    std::string_view subject;
    if (!Find(text, from, scratch, subject, anchoring)) return std::nullopt;
    return std::optional<Match>(std::in_place, MatchKey{}, subject, scratch, *this);
}

void PatternData::SearchInto(std::string_view text, size_t from, MatchScratch& scratch,
                             std::optional<Match>& found) const {
    std::string_view subject;
    if (!Find(text, from, scratch, subject)) {
        found.reset();
    } else if (found) {
        found->Assign(subject, scratch, *this);
    } else {
        found.emplace(MatchKey{}, subject, scratch, *this);
    }
}

Span PatternData::Slots::At(size_t n) const {
    const char* start = Starts[n];
    const char* end = Ends[n];
    if (n > Groups || start == nullptr || end == nullptr) return {Match::Unset, Match::Unset};
    // A capture whose end lies before its start (a back-reference inside its own
    // group on a later pass) holds the empty text.
    const auto first = static_cast<size_t>(start - Begin);
    const auto last = static_cast<size_t>(end - Begin);
    return {first, last < first ? first : last};
}

}  // namespace detail

Match::Match(detail::MatchKey, std::string_view subject, const detail::MatchScratch& scratch,
             const detail::PatternData& pattern)
    : Subject(subject),
      Spans(detail::PatternData::CapturedSpans({scratch, subject.data(), pattern.Compiled.Groups},
                                               std::make_index_sequence<NSUBEXP>{})),
      Groups(pattern.Compiled.Groups),
      StepsUtf8(pattern.Compiled.Utf8),
      Names(pattern.Names) {
    if (Groups >= NSUBEXP) [[unlikely]]
        FillExtraSpans(scratch);
}

void Match::Assign(std::string_view subject, const detail::MatchScratch& scratch,
                   const detail::PatternData& pattern) {
    Subject = subject;
    Groups = pattern.Compiled.Groups;
    StepsUtf8 = pattern.Compiled.Utf8;
    // Slots beyond Groups are never read, so only the pattern's own are written.
    const detail::PatternData::Slots slots(scratch, subject.data(), Groups);
    const size_t used = std::min(static_cast<size_t>(Groups) + 1, Spans.size());
    for (size_t n = 0; n < used; ++n) Spans[n] = slots.At(n);
    if (Groups >= NSUBEXP) [[unlikely]] {
        FillExtraSpans(scratch);
    } else {
        Extra.clear();
    }
    // A walk keeps one pattern: its names are already here, and copying the pointer
    // anew would cost two atomic operations per match.
    if (Names != pattern.Names) Names = pattern.Names;
}

size_t Match::EmptyMatchStep() const {
    if (!StepsUtf8 || End() >= Subject.size()) return 1;
    char32_t c = 0;
    const char* at = Subject.data() + End();
    return static_cast<size_t>(
        std::max(1, detail::utf8::Decode(at, Subject.data() + Subject.size(), c)));
}

void Match::FillExtraSpans(const detail::MatchScratch& scratch) {
    Extra.clear();
    // The scratch holds a slot for every group of the pattern it searched with.
    const size_t count = std::min(static_cast<size_t>(Groups) + 1, std::size(scratch.Start));
    const detail::PatternData::Slots slots(scratch, Subject.data(), Groups);
    for (size_t n = NSUBEXP; n < count; ++n) Extra.push_back(slots.At(n));
}

std::optional<Span> Match::GroupSpan(int n) const {
    if (n < 0 || n > Groups) return std::nullopt;
    const Span& span = SpanOf(static_cast<size_t>(n));
    if (span.Start == Unset) return std::nullopt;
    return span;
}

std::optional<std::string_view> Match::Group(int n) const {
    const std::optional<Span> span = GroupSpan(n);
    if (!span) return std::nullopt;
    return Subject.substr(span->Start, span->Length());
}

std::optional<Span> Match::GroupSpan(std::string_view name) const {
    if (Names == nullptr) return std::nullopt;
    const auto found = std::find_if(Names->begin(), Names->end(),
                                    [name](const GroupName& group) { return group.Name == name; });
    if (found == Names->end()) return std::nullopt;
    return GroupSpan(found->Number);
}

std::optional<std::string_view> Match::Group(std::string_view name) const {
    const std::optional<Span> span = GroupSpan(name);
    if (!span) return std::nullopt;
    return Subject.substr(span->Start, span->Length());
}

SearchCache::SearchCache() : Scratch(std::make_unique<detail::MatchScratch>()) {}
SearchCache::~SearchCache() = default;
SearchCache::SearchCache(SearchCache&&) noexcept = default;
SearchCache& SearchCache::operator=(SearchCache&&) noexcept = default;

int64_t SearchCache::LastSearchSteps() const {
    return Scratch->LastSteps();
}

// The block is built where Data lives, not handed over: a shared pointer moved into a
// member that was default-constructed first is swapped through memory.
Pattern::Pattern(std::string_view expression, PatternOptions options)
    : Data(detail::BuildOrRaise(expression, std::move(options))) {}

CompileResult Pattern::Compile(std::string_view expression, PatternOptions options) {
    CompileResult result;
    result.Notes = CompileNotes(expression, options);
    detail::EngineError error;
    if (auto data = detail::Build(expression, std::move(options), error)) {
        result.Compiled.emplace(Pattern(std::move(data)));
    } else {
        result.Error.emplace(RegexError::FromCode(CodeOf(error.Code), error.Position));
    }
    return result;
}

std::vector<CompileNote> CompileNotes(std::string_view expression, const PatternOptions& options) {
    PatternOptions classic = options;
    classic.Syntax = Dialect::Classic;
    return detail::CollectNotes(expression, detail::SettingsOf(classic));
}

std::optional<Match> Pattern::Search(std::string_view text, size_t from) const {
    detail::ThreadScratchUse use;
    return Data->Search(text, from, use.Scratch);
}

std::optional<Match> Pattern::Search(std::string_view text, size_t from, SearchCache& cache) const {
    return Data->Search(text, from, *cache.Scratch);
}

std::optional<Match> Pattern::MatchAt(std::string_view text, size_t pos) const {
    detail::ThreadScratchUse use;
    return Data->Search(text, pos, use.Scratch, detail::Anchoring::Start);
}

std::optional<Match> Pattern::MatchAt(std::string_view text, size_t pos, SearchCache& cache) const {
    return Data->Search(text, pos, *cache.Scratch, detail::Anchoring::Start);
}

std::optional<Match> Pattern::FullMatch(std::string_view text) const {
    detail::ThreadScratchUse use;
    return Data->Search(text, 0, use.Scratch, detail::Anchoring::StartAndEnd);
}

std::optional<Match> Pattern::FullMatch(std::string_view text, SearchCache& cache) const {
    return Data->Search(text, 0, *cache.Scratch, detail::Anchoring::StartAndEnd);
}

MatchRange Pattern::FindAll(std::string_view text) const {
    return MatchRange(*this, text);
}

namespace {

// Calls `replace(match, out)` for every match and copies the text between them.
template <typename Replace>
void RebuildWith(const detail::PatternData& data, std::string_view text,
                 detail::MatchScratch& scratch, std::string& out, Replace&& replace) {
    out.clear();
    size_t copied = 0;
    for (std::optional<Match> match = data.Search(text, 0, scratch); match;
         data.SearchInto(text, match->NextSearchStart(), scratch, match)) {
        out.append(text.substr(copied, match->Start() - copied));
        replace(*match, out);
        copied = match->End();
    }
    out.append(text.substr(copied));
}

}  // namespace

std::string Pattern::ReplaceAll(std::string_view text, std::string_view replacement) const {
    std::string out;
    detail::ThreadScratchUse use;
    RebuildWith(*Data, text, use.Scratch, out,
                [replacement](const Match&, std::string& to) { to.append(replacement); });
    return out;
}

void Pattern::ReplaceAll(std::string_view text, std::string_view replacement, std::string& out,
                         SearchCache& cache) const {
    RebuildWith(*Data, text, *cache.Scratch, out,
                [replacement](const Match&, std::string& to) { to.append(replacement); });
}

void Pattern::Rebuild(std::string_view text, std::string& out, AppendReplacement append,
                      void* context) const {
    detail::ThreadScratchUse use;
    RebuildWith(
        *Data, text, use.Scratch, out,
        [append, context](const Match& match, std::string& to) { append(context, match, to); });
}

std::string Pattern::Substitute(std::string_view text, std::string_view replacement) const {
    const detail::Substitution substitution(replacement, GroupCount(), GroupNames());
    if (substitution.Error()) detail::Raise(substitution.Error());
    std::string out;
    detail::ThreadScratchUse use;
    RebuildWith(
        *Data, text, use.Scratch, out, [&substitution](const Match& match, std::string& to) {
            substitution.AppendTo(to, [&match](int n) { return match.Group(n).value_or(""); });
        });
    return out;
}

std::string_view Pattern::Expression() const {
    return Data->Expression;
}
const PatternOptions& Pattern::Options() const {
    return Data->Options;
}
int Pattern::GroupCount() const {
    return Data->Compiled.Groups;
}
const std::vector<GroupName>& Pattern::GroupNames() const {
    static const std::vector<GroupName> None;
    return Data->Names != nullptr ? *Data->Names : None;
}
std::string_view Pattern::ProgramBytes() const {
    return Data->Compiled.ProgramBytes();
}
std::string Pattern::Dump() const {
    return detail::ListProgram(ProgramBytes(), Data->Compiled.Settings.Syntax,
                               Data->Compiled.SetSources);
}
SearchHints Pattern::Hints() const {
    return Data->Compiled.Hints();
}

MatchRange::Iterator::Iterator(const Pattern* pattern, std::string_view text)
    : Owner(pattern), Text(text), Current(pattern->Search(text, 0)) {}

MatchRange::Iterator& MatchRange::Iterator::operator++() {
    detail::ThreadScratchUse use;
    Owner->Data->SearchInto(Text, Current->NextSearchStart(), use.Scratch, Current);
    return *this;
}

}  // namespace regexpr
