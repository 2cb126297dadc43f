// regexpr/pattern.cpp: Pattern, Match, MatchRange and SearchCache over the compiler
// and the matcher, around PatternData, the one immutable block every copy of a Pattern
// shares, and the scratch each thread keeps for the calls without a cache.
#include "regexpr/pattern.hpp"

#include <utility>

#include "regexpr/compiled.hpp"
#include "regexpr/compiler.hpp"
#include "regexpr/limit_rules.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/substitution.hpp"

namespace regexpr {

namespace detail {

struct PatternData {
    std::string Expression;
    PatternOptions Options;
    std::unique_ptr<const CompiledPattern> Compiled;
    SearchLimits Limits;

    std::optional<Match> Search(std::string_view text, size_t from, MatchScratch& scratch) const;
    // The same, in `found`: a walk over all matches overwrites one Match in place.
    void SearchInto(std::string_view text, size_t from, MatchScratch& scratch,
                    std::optional<Match>& found) const;

    // Slot n of the scratch as a span of the subject at `begin`; unset beyond
    // `groups`. All of them are built in their places: a default-constructed array
    // would be zeroed first.
    static Span CapturedSpan(size_t n, const char* begin, const MatchScratch& scratch, int groups);
    template <size_t... N>
    static std::array<Span, NSUBEXP> CapturedSpans(const char* begin, const MatchScratch& scratch,
                                                   int groups, std::index_sequence<N...>) {
        return {CapturedSpan(N, begin, scratch, groups)...};
    }

  private:
    // Runs the search; on true the slots of the scratch hold the match in `subject`,
    // which is `text` with an address even when empty.
    bool Find(std::string_view text, size_t from, MatchScratch& scratch,
              std::string_view& subject) const;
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
            options.SpaceChars.value_or(std::string(space)),
            options.WordChars.value_or(std::string(word)),
            flip,
            options.CaseFlipContext};
}

// Pattern raises every error of the engine as a RegexError at once.
[[noreturn]] void Raise(const EngineError& error) {
    throw RegexError::FromCode(CodeOf(error.Code), error.Position);
}

MatchScratch& ThreadScratch() {
    thread_local MatchScratch scratch;
    return scratch;
}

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
                       std::string_view& subject) const {
    if (from > text.size()) return false;
    // An empty view may carry no pointer; its one position still needs an address.
    static constexpr char EmptyText[1] = {};
    const char* begin = text.data() != nullptr ? text.data() : EmptyText;
    subject = std::string_view(begin, text.size());
    Matcher matcher(*Compiled, scratch, Limits, begin, begin + text.size());
    const SearchResult result = matcher.Run(begin + from);
    if (result == SearchResult::Failed) {
        throw RegexError::FromCode(CodeOf(matcher.Error().Code), matcher.Error().Position);
    }
    return result == SearchResult::Matched;
}

// Both build the Match where the caller keeps it, never in a default-constructed
// optional: a Match is a few hundred bytes, and a walk whose searches each end at the
// next match a few bytes on would spend a noticeable part of its time zeroing and
// copying it.
std::optional<Match> PatternData::Search(std::string_view text, size_t from,
                                         MatchScratch& scratch) const {
    std::string_view subject;
    if (!Find(text, from, scratch, subject)) return std::nullopt;
    return std::optional<Match>(std::in_place, MatchKey{}, subject, scratch, Compiled->Groups);
}

void PatternData::SearchInto(std::string_view text, size_t from, MatchScratch& scratch,
                             std::optional<Match>& found) const {
    std::string_view subject;
    if (Find(text, from, scratch, subject)) {
        found.emplace(MatchKey{}, subject, scratch, Compiled->Groups);
    } else {
        found.reset();
    }
}

Span PatternData::CapturedSpan(size_t n, const char* begin, const MatchScratch& scratch,
                               int groups) {
    const char* start = scratch.Start[n];
    const char* end = scratch.End[n];
    if (n > static_cast<size_t>(groups) || start == nullptr || end == nullptr) {
        return {Match::Unset, Match::Unset};
    }
    // A capture whose end lies before its start (a back-reference inside its own
    // group on a later pass) holds the empty text.
    const auto first = static_cast<size_t>(start - begin);
    const auto last = static_cast<size_t>(end - begin);
    return {first, last < first ? first : last};
}

}  // namespace detail

std::optional<Span> Match::GroupSpan(int n) const {
    if (n < 0 || n > Groups || Spans[static_cast<size_t>(n)].Start == Unset) return std::nullopt;
    return Spans[static_cast<size_t>(n)];
}

Match::Match(detail::MatchKey, std::string_view subject, const detail::MatchScratch& scratch,
             int groups)
    : Subject(subject),
      Spans(detail::PatternData::CapturedSpans(subject.data(), scratch, groups,
                                               std::make_index_sequence<NSUBEXP>{})),
      Groups(groups) {}

std::optional<std::string_view> Match::Group(int n) const {
    const std::optional<Span> span = GroupSpan(n);
    if (!span) return std::nullopt;
    return Subject.substr(span->Start, span->Length());
}

SearchCache::SearchCache() : Scratch(std::make_unique<detail::MatchScratch>()) {}
SearchCache::~SearchCache() = default;
SearchCache::SearchCache(SearchCache&&) noexcept = default;
SearchCache& SearchCache::operator=(SearchCache&&) noexcept = default;

Pattern::Pattern(std::string_view expression, PatternOptions options) {
    if (const size_t nul = expression.find('\0'); nul != std::string_view::npos) {
        throw RegexError::FromCode(CodeOf(ErrorCode::JunkOnEnd), static_cast<int32_t>(nul));
    }
    auto data = std::make_shared<detail::PatternData>();
    detail::CompileResult result = detail::Compile(expression, detail::SettingsOf(options));
    if (result.Error) detail::Raise(result.Error);
    data->Compiled = std::move(result.Compiled);
    data->Expression.assign(expression);
    data->Limits = detail::LimitRules::Of(options);
    data->Options = std::move(options);
    Data = std::move(data);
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

std::string Pattern::Substitute(std::string_view text, std::string_view replacement) const {
    const detail::Substitution substitution(replacement, GroupCount());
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
    return Data->Compiled->Groups;
}
std::string_view Pattern::ProgramBytes() const {
    return Data->Compiled->ProgramBytes();
}
std::string Pattern::Dump() const {
    return DumpProgram(ProgramBytes());
}
SearchHints Pattern::Hints() const {
    return Data->Compiled->Hints();
}

MatchRange::Iterator::Iterator(const Pattern* pattern, std::string_view text)
    : Owner(pattern), Text(text), Current(pattern->Search(text, 0)) {}

MatchRange::Iterator& MatchRange::Iterator::operator++() {
    detail::ThreadScratchUse use;
    Owner->Data->SearchInto(Text, Current->NextSearchStart(), use.Scratch, Current);
    return *this;
}

}  // namespace regexpr
