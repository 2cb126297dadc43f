// regexpr/pattern.cpp: Pattern, Match, MatchRange and SearchCache over the compiler
// and the matcher. Private: PatternData, the one immutable block every copy of a
// Pattern shares, and the scratch each thread keeps for the calls without a cache.
#include "regexpr/pattern.hpp"

#include "regexpr/compiled.hpp"
#include "regexpr/compiler.hpp"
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
};

namespace {

// A search that needed a stack this large gives the memory back afterwards, so that
// one runaway search does not pin it to the thread for good.
constexpr size_t RetainedStackEntriesMax = size_t{1} << 16;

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

int32_t ModifierBits(const PatternOptions& options) {
    return (options.IgnoreCase ? ModifierBitI : 0) | (options.CyrillicRanges ? ModifierBitR : 0) |
           (options.DotMatchesNewline ? ModifierBitS : 0);
}

}  // namespace

std::optional<Match> PatternData::Search(std::string_view text, size_t from,
                                         MatchScratch& scratch) const {
    // Every path returns this object, which is then built in the caller's place: a
    // Match is a few hundred bytes, and a search that ends at the next match a few
    // bytes on would spend a noticeable part of its time copying it.
    std::optional<Match> found;
    if (from > text.size()) return found;
    // An empty view may carry no pointer; its one position still needs an address.
    static constexpr char EmptyText[1] = {};
    const char* begin = text.data() != nullptr ? text.data() : EmptyText;
    ThrowingSink errors;
    Matcher matcher(*Compiled, scratch, Limits, errors, begin, begin + text.size());
    if (!matcher.Search(begin + from)) return found;

    Match& match = found.emplace();
    match.Subject = std::string_view(begin, text.size());
    match.Groups = Compiled->Groups;
    for (int n = 0; n <= Compiled->Groups; ++n) {
        const char* start = scratch.Start[static_cast<size_t>(n)];
        const char* end = scratch.End[static_cast<size_t>(n)];
        if (start == nullptr || end == nullptr) {
            match.Spans[static_cast<size_t>(n)] = {Match::Unset, Match::Unset};
            continue;
        }
        // A capture whose end lies before its start (a back-reference inside its own
        // group on a later pass) holds the empty text.
        const auto first = static_cast<size_t>(start - begin);
        const auto last = static_cast<size_t>(end - begin);
        match.Spans[static_cast<size_t>(n)] = {first, last < first ? first : last};
    }
    return found;
}

}  // namespace detail

std::optional<Span> Match::GroupSpan(int n) const {
    if (n < 0 || n > Groups || Spans[static_cast<size_t>(n)].Start == Unset) return std::nullopt;
    return Spans[static_cast<size_t>(n)];
}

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
    if (options.CaseFlip == nullptr) options.CaseFlip = FlipCase;
    const detail::CompileSettings settings{detail::ModifierBits(options), options.SpaceChars,
                                           options.WordChars, options.CaseFlip,
                                           options.CaseFlipContext};
    detail::ThrowingSink errors;
    data->Compiled = detail::Compile(expression, settings, errors);
    data->Expression.assign(expression);
    data->Limits = {std::max<int64_t>(options.BacktrackLimit, 1),
                    options.MatchStepLimit < 0 ? NoMatchStepLimit : options.MatchStepLimit,
                    std::max<int64_t>(options.MemoBudget, 0),
                    options.MemoStart < 0 ? AutoMemoStart : options.MemoStart};
    data->Options = std::move(options);
    Data = std::move(data);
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
         match = data.Search(text, match->NextSearchStart(), scratch)) {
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
    detail::ThrowingSink errors;
    const detail::Substitution substitution(replacement, GroupCount(), errors);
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
    Current = Owner->Search(Text, Current->NextSearchStart());
    return *this;
}

}  // namespace regexpr
