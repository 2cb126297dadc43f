// fuzz/invariants.cpp: the checks behind fuzz/invariants.hpp.
#include "fuzz/invariants.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "regexpr/program.hpp"

namespace regexpr::fuzz {

using namespace detail::program;

namespace {

// Compilation codes of the table that an expression can reach. 100 needs a null
// text, which no public operation passes; 105, 114 and 119 are consistency checks
// that no expression reaches, so meeting one is a finding too.
constexpr int32_t ReachableCompileErrors[] = {101, 102, 103, 104, 106, 107, 108, 109, 110, 111,
                                              112, 113, 115, 116, 122, 124, 125, 126, 127};

// Search codes that mean a limit was hit, not a broken program.
constexpr int32_t BacktrackLimitError = 1014;
constexpr int32_t StepLimitError = 1016;

bool IsReachableCompileError(int32_t code) {
    return std::find(std::begin(ReachableCompileErrors), std::end(ReachableCompileErrors), code) !=
           std::end(ReachableCompileErrors);
}

// Explicit brace bounds have at most 8 digits.
constexpr int32_t BraceBoundMax = 99'999'999;

struct NodeInfo {
    size_t Offset;
    bool IsRepeatOperand;
};

// Walks the nodes in the order they lie in the buffer and checks each one's own
// bytes; returns every node start. A repeat's operand node follows its header.
std::vector<NodeInfo> WalkNodes(const uint8_t* bytes, size_t size, Dialect dialect) {
    std::vector<NodeInfo> nodes;
    size_t at = 1;
    bool nextIsOperand = false;
    while (at < size) {
        Require(at + NodeHeaderSize <= size, "a node header runs past the program");
        const uint8_t* node = bytes + at;
        const uint8_t op = OpOf(node);
        Require(IsEmittable(op), "an opcode that is never emitted");
        nodes.push_back({at, nextIsOperand});
        if (nextIsOperand) {
            Require(IsRepeatOperand(op), "a simple repeat over an operand it cannot count");
            Require(LinkOf(node) == 0, "a simple repeat's operand node has a link");
        }
        nextIsOperand = false;
        size_t next = at + NodeHeaderSize;
        switch (OpcodeTable.Entry[op].Kind) {
            case Operand::Text: {
                const void* nul = std::memchr(bytes + next, 0, size - next);
                Require(nul != nullptr, "a literal without its 0 byte");
                const auto length =
                    static_cast<size_t>(static_cast<const uint8_t*>(nul) - (bytes + next));
                Require(length >= 1, "an empty literal");
                if (nodes.back().IsRepeatOperand) {
                    Require(length == 1, "a repeated literal of more than one character");
                }
                next += length + 1;
                break;
            }
            case Operand::Small: {
                Require(next + SmallSetSize <= size, "a small set runs past the program");
                const uint8_t* set = bytes + next;
                Require(set[0] <= set[1] && set[1] <= set[2], "small set members out of order");
                // The classic dialect never takes NUL into a set, so a 0 there can only
                // be the empty set's filler; the extended one takes NUL as a member and
                // writes an empty set as a map.
                if (dialect == Dialect::Classic) {
                    Require(set[0] != 0 || set[2] == 0, "a small set that holds 0 among members");
                }
                next += SmallSetSize;
                break;
            }
            case Operand::Bitmap:
                Require(next + BitmapSize <= size, "a bitmap runs past the program");
                next += BitmapSize;
                break;
            case Operand::Group:
                Require(next + 1 <= size, "a back-reference runs past the program");
                Require(bytes[next] >= 1 && bytes[next] <= 9, "a back-reference to group 0 or >9");
                next += 1;
                break;
            case Operand::Number:
                Require(next + NumberSize <= size, "a group number runs past the program");
                next += NumberSize;
                break;
            case Operand::Ranges: {
                Require(next + AsciiMapSize + RangeCountSize <= size,
                        "a code-point set runs past the program");
                const auto count = static_cast<size_t>(RangeCount(node));
                Require(next + AsciiMapSize + RangeCountSize + count * RangeSize <= size,
                        "code-point ranges run past the program");
                char32_t after = 0x80;
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t* range = RangesOf(node) + i * RangeSize;
                    const char32_t first = ReadCodePoint(range);
                    const char32_t last = ReadCodePoint(range + CodePointSize);
                    Require(first >= after && first <= last && last <= 0x10FFFF,
                            "code-point ranges out of order, touching or out of range");
                    after = last + 2;
                }
                next += static_cast<size_t>(NodeSpan(node)) - NodeHeaderSize;
                break;
            }
            case Operand::Node:
                nextIsOperand = true;
                break;
            case Operand::Braces: {
                Require(at + BracesOperandOffset <= size, "braces run past the program");
                const int32_t min = BracesMin(node);
                const int32_t max = BracesMax(node);
                Require(min >= 0 && min <= max, "brace bounds out of order");
                Require(min <= BraceBoundMax, "a brace minimum of more than 8 digits");
                Require(max <= BraceBoundMax || max == BracesOpenMax, "a brace maximum too large");
                next = at + BracesOperandOffset;
                nextIsOperand = true;
                break;
            }
            default:
                break;
        }
        at = next;
    }
    Require(at == size, "the nodes do not end exactly at the end of the program");
    Require(!nextIsOperand, "a simple repeat without its operand node");
    return nodes;
}

// Follows the nodes of a program whose layout WalkNodes and the link checks have
// passed: where a stretch of nodes ends, and how many characters it matches.
class PathReader {
  public:
    PathReader(const uint8_t* bytes, size_t nodeCount) : Bytes(bytes), StepsLeft(4 * nodeCount) {}

    // Lengths count UTF-8 characters rather than bytes: a literal's are its bytes that
    // start one.
    void CountCodePoints(bool codePoints) { CodePoints = codePoints; }

    // Where the alternatives of the chain that starts at `first` meet: the last one's
    // link.
    size_t ChainEnd(size_t first) {
        const uint8_t* alternative = Bytes + first;
        while (const uint8_t* next = NextInChain(alternative)) {
            Step();
            alternative = next;
        }
        return first + static_cast<size_t>((alternative - (Bytes + first)) + LinkOf(alternative));
    }

    // The node after the one at `at` on the path a match that passes it takes: past an
    // alternation its end, past a look-around or an atomic group the node after its
    // SUBMATCHEND.
    size_t After(size_t at) {
        Step();
        const uint8_t* node = Bytes + at;
        if (OpOf(node) == ALTERNATIVE) return ChainEnd(at);
        const size_t next = at + static_cast<size_t>(LinkOf(node));
        if (IsSubmatch(OpOf(node))) return next + static_cast<size_t>(LinkOf(Bytes + next));
        return next;
    }

    // Follows the path from `from` until `end`, which it must reach without a loop or
    // PROGEND in between.
    void Reach(size_t from, size_t end) {
        for (size_t at = from; at != end; at = After(at)) {
            const uint8_t op = OpOf(Bytes + at);
            Require(op != PROGEND && op != LOOPBACK && op != SUBMATCHEND,
                    "a body whose path does not end at its own SUBMATCHEND");
        }
    }

    // The characters every path from `from` to `end` matches; none when they differ
    // or a repeat lets them vary.
    std::optional<int64_t> FixedLength(size_t from, size_t end) {
        int64_t length = 0;
        for (size_t at = from; at != end; at = After(at)) {
            const uint8_t* node = Bytes + at;
            const uint8_t op = OpOf(node);
            Require(op != PROGEND && op != SUBMATCHEND, "a path that passes its end");
            const std::optional<int64_t> own = NodeLength(at);
            if (!own) return std::nullopt;
            length += *own;
        }
        return length;
    }

  private:
    std::optional<int64_t> NodeLength(size_t at) {
        const uint8_t* node = Bytes + at;
        const uint8_t op = OpOf(node);
        switch (op) {
            case LITERAL:
            case LITERALCI: {
                const std::string_view text = TextView(node);
                if (!CodePoints) return static_cast<int64_t>(text.size());
                return std::count_if(text.begin(), text.end(), [](char c) {
                    return (static_cast<uint8_t>(c) & 0xC0) != 0x80;
                });
            }
            case UTFANY:
            case UTFSET:
            case ANYCHAR:
            case DIGIT:
            case NONDIGIT:
            case SMALLSETIN:
            case SMALLSETOUT:
            case BITSET:
                return 1;
            case BRACES:
                if (BracesMin(node) != BracesMax(node)) return std::nullopt;
                if (const auto unit = NodeLength(at + BracesOperandOffset)) {
                    return *unit * BracesMin(node);
                }
                return std::nullopt;
            case ALTERNATIVE: {
                const size_t end = ChainEnd(at);
                std::optional<int64_t> common;
                for (const uint8_t* alternative = node; alternative != nullptr;
                     alternative = NextInChain(alternative)) {
                    // A branch behind NOMATCH (X{0} keeping its groups) never matches.
                    if (OpOf(OperandOf(alternative)) == NOMATCH) continue;
                    const size_t offset = static_cast<size_t>(alternative - Bytes);
                    const auto length = FixedLength(offset + NodeHeaderSize, end);
                    if (!length || (common && *common != *length)) return std::nullopt;
                    common = length;
                }
                return common;
            }
            case ATOMIC: {
                const size_t end = at + static_cast<size_t>(LinkOf(node));
                return FixedLength(at + NodeHeaderSize, end);
            }
            case LOOPBACK:
            case STARSIMPLE:
            case PLUSSIMPLE:
            case BACKREF:
            case BACKREFCI:
            case BACKREFWIDE:
            case BACKREFWIDECI:
            case BACKREFFOLD:
                return std::nullopt;
            default:
                // Assertions, nested look-arounds, group marks, EMPTY, REMARK,
                // STEPBACK and NOMATCH take no characters.
                return 0;
        }
    }

    // Every walk ends within a few visits per node; more means the links run in a
    // circle.
    void Step() {
        Require(StepsLeft > 0, "links that run in a circle");
        --StepsLeft;
    }

    const uint8_t* Bytes;
    size_t StepsLeft;
    bool CodePoints = false;
};

// Each look-around's and atomic group's link lands on a SUBMATCHEND, its own and no
// other's, which its body's path reaches; each alternative of a look-behind starts with
// a STEPBACK of the alternative's length, and no STEPBACK stands anywhere else.
void CheckBodies(const uint8_t* bytes, const std::vector<NodeInfo>& nodes) {
    std::vector<size_t> ends;
    std::vector<size_t> stepBacks;
    for (const NodeInfo& info : nodes) {
        const uint8_t* node = bytes + info.Offset;
        const uint8_t op = OpOf(node);
        if (op == SUBMATCHEND) ends.push_back(info.Offset);
        if (IsStepBack(op)) stepBacks.push_back(info.Offset);
    }
    std::vector<size_t> endsReached;
    std::vector<size_t> stepBacksExpected;
    for (const NodeInfo& info : nodes) {
        const uint8_t* node = bytes + info.Offset;
        const uint8_t op = OpOf(node);
        if (!IsSubmatch(op)) continue;
        const size_t end = info.Offset + static_cast<size_t>(LinkOf(node));
        Require(OpOf(bytes + end) == SUBMATCHEND,
                "a look-around or atomic group whose link is no SUBMATCHEND");
        endsReached.push_back(end);
        const size_t body = info.Offset + NodeHeaderSize;
        PathReader paths(bytes, nodes.size());
        paths.Reach(body, end);
        if (!IsLookBehind(op)) continue;
        Require(OpOf(bytes + body) == ALTERNATIVE, "a look-behind body that is no alternation");
        Require(paths.ChainEnd(body) == end, "a look-behind's alternatives that end elsewhere");
        for (const uint8_t* alternative = bytes + body; alternative != nullptr;
             alternative = NextInChain(alternative)) {
            const size_t first = static_cast<size_t>(alternative - bytes) + NodeHeaderSize;
            Require(IsStepBack(OpOf(bytes + first)),
                    "a look-behind alternative that does not start with STEPBACK");
            stepBacksExpected.push_back(first);
            paths.CountCodePoints(OpOf(bytes + first) == UTFSTEPBACK);
            const std::optional<int64_t> length = paths.FixedLength(first, end);
            Require(length.has_value(), "a look-behind alternative without one fixed length");
            Require(*length == StepBackLength(bytes + first),
                    "a STEPBACK that steps back other than its alternative's length");
        }
    }
    std::sort(endsReached.begin(), endsReached.end());
    Require(std::adjacent_find(endsReached.begin(), endsReached.end()) == endsReached.end(),
            "a SUBMATCHEND that ends two bodies");
    Require(endsReached == ends, "a SUBMATCHEND that ends no body");
    std::sort(stepBacksExpected.begin(), stepBacksExpected.end());
    Require(stepBacksExpected == stepBacks, "a STEPBACK that starts no look-behind alternative");
}

// A walk's outcome: every match with every group as offsets (an unset group as two -1),
// and the code of the error that ended it, if one did.
struct WalkOutcome {
    std::vector<int64_t> Spans;
    std::optional<int32_t> Error;
    bool operator==(const WalkOutcome&) const = default;
};

WalkOutcome WalkEveryMatch(const Pattern& pattern, std::string_view subject) {
    WalkOutcome outcome;
    try {
        for (const Match& match : pattern.FindAll(subject)) {
            for (int n = 0; n <= match.GroupCount(); ++n) {
                const std::optional<Span> span = match.GroupSpan(n);
                outcome.Spans.push_back(span ? static_cast<int64_t>(span->Start) : -1);
                outcome.Spans.push_back(span ? static_cast<int64_t>(span->End) : -1);
            }
        }
    } catch (const RegexError& error) {
        outcome.Error = error.ErrorId;
    }
    return outcome;
}

// The engine settings compared with the backtracker alone.
struct EngineSetting {
    MatchEngine Engine;
    int64_t AutomatonBudget;
    const char* Broken;  // the finding when the setting's walk differs
};

// A cache this small holds a state or two: the DFA clears it again and again, then gives
// up for the backtracker, in a subject of a few hundred bytes.
constexpr int64_t SmallAutomatonBudget = 4096;

constexpr EngineSetting ComparedEngines[] = {
    {MatchEngine::Auto, DefaultAutomatonBudget,
     "the default engine's walk differs from the backtracker's"},
    {MatchEngine::Automata, DefaultAutomatonBudget,
     "the automata's walk differs from the backtracker's"},
    {MatchEngine::Auto, SmallAutomatonBudget,
     "with a small DFA cache the walk differs from the backtracker's"},
};

}  // namespace

void CheckEnginesAgree(std::string_view expression, PatternOptions options,
                       std::string_view subject) {
    options.Engine = MatchEngine::Backtracking;
    const WalkOutcome reference = WalkEveryMatch(Pattern(expression, options), subject);
    if (reference.Error == BacktrackLimitError || reference.Error == StepLimitError) return;
    for (const EngineSetting& setting : ComparedEngines) {
        options.Engine = setting.Engine;
        options.AutomatonBudget = setting.AutomatonBudget;
        Require(WalkEveryMatch(Pattern(expression, options), subject) == reference, setting.Broken);
    }
}

void Require(bool holds, std::string_view what, const char* file, int line) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken at %s:%d: %.*s\n", file, line,
                 static_cast<int>(what.size()), what.data());
    std::abort();
}

size_t VisibleLength(std::string_view subject) {
    return std::min(subject.size(), subject.find('\0'));
}

void CheckCompileError(const Regex& regex, const RegexError& error, std::string_view expression) {
    if (!IsReachableCompileError(error.ErrorId)) {
        std::fprintf(stderr, "compilation raised %d: %s\n", error.ErrorId, error.what());
    }
    Require(IsReachableCompileError(error.ErrorId), "a compilation code outside the table");
    Require(error.ErrorPos >= 0 && static_cast<size_t>(error.ErrorPos) <= VisibleLength(expression),
            "an error position outside the expression");
    const std::string message =
        regex.ErrorText(error.ErrorId) + " (pos " + std::to_string(error.ErrorPos) + ")";
    Require(message == error.what(), "a compilation message that is not text + position");
    Require(regex.LastError() == error.ErrorId, "LastError differs from the code raised");
}

void CheckSearchError(const Regex& regex, const RegexError& error) {
    if (error.ErrorId != BacktrackLimitError && error.ErrorId != StepLimitError) {
        std::fprintf(stderr, "search raised %d: %s\n", error.ErrorId, error.what());
    }
    Require(error.ErrorId == BacktrackLimitError || error.ErrorId == StepLimitError,
            "a search error other than the two limits");
    Require(error.ErrorPos == 0, "a search error with a position");
    Require(regex.ErrorText(error.ErrorId) == error.what(), "a search message with extras");
}

void CheckProgramLayout(std::string_view program, Dialect dialect) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(program.data());
    const size_t size = program.size();
    Require(size >= 1 + 2 * NodeHeaderSize, "a program too short for ALTERNATIVE and PROGEND");
    Require(bytes[0] == ProgramMagic, "a program that does not start with 216");
    Require(OpOf(bytes + 1) == ALTERNATIVE, "a program whose first node is no ALTERNATIVE");

    const std::vector<NodeInfo> nodes = WalkNodes(bytes, size, dialect);
    std::vector<bool> isStart(size, false);
    for (const NodeInfo& node : nodes) isStart[node.Offset] = true;

    int progends = 0;
    size_t groups = 0;
    for (const NodeInfo& info : nodes) {
        const uint8_t* node = bytes + info.Offset;
        if (IsGroupOpen(OpOf(node)) || IsGroupClose(OpOf(node)))
            groups = std::max(groups, static_cast<size_t>(GroupNumberOf(node)));
    }
    std::vector<int> opens(groups + 1);
    std::vector<int> closes(groups + 1);
    for (const NodeInfo& info : nodes) {
        const uint8_t* node = bytes + info.Offset;
        const uint8_t op = OpOf(node);
        const int32_t link = LinkOf(node);
        if (op == PROGEND) {
            ++progends;
            Require(link == 0, "PROGEND with a link");
            continue;
        }
        if (IsGroupOpen(op)) ++opens[static_cast<size_t>(GroupNumberOf(node))];
        if (IsGroupClose(op)) ++closes[static_cast<size_t>(GroupNumberOf(node))];
        if (info.IsRepeatOperand) continue;
        // Every other node leads on: a zero link would leave the matcher without a
        // successor (error 1002).
        Require(link != 0, "a node that leads nowhere");
        Require((op == LOOPBACK) == (link < 0), "a backward link on a node other than LOOPBACK");
        const int64_t target = static_cast<int64_t>(info.Offset) + link;
        Require(target >= 1 && target < static_cast<int64_t>(size), "a link outside the program");
        Require(isStart[static_cast<size_t>(target)], "a link into the middle of a node");
    }
    Require(progends == 1, "not exactly one PROGEND");
    Require(OpOf(bytes + nodes.back().Offset) == PROGEND, "the last node is not PROGEND");
    CheckBodies(bytes, nodes);

    // Groups are numbered 1, 2, ... in order, each with one GROUPOPEN and one
    // GROUPCLOSE; in the extended dialect's wide form, braces over a group repeat the
    // pair in every copy.
    const bool wide = std::any_of(nodes.begin(), nodes.end(), [bytes](const NodeInfo& info) {
        return OpOf(bytes + info.Offset) == GROUPOPENWIDE;
    });
    bool seenMissing = false;
    for (size_t n = 1; n < opens.size(); ++n) {
        Require(opens[n] == closes[n] && (wide || opens[n] <= 1), "group nodes not paired");
        if (opens[n] == 0) seenMissing = true;
        Require(opens[n] == 0 || !seenMissing, "group numbers with a gap");
    }
}

void CheckFirstCandidate(const CandidateFinder& finder, const Pattern& pattern,
                         std::string_view subject, std::optional<MatchSpan> leftmost) {
    const std::string_view visible = subject.substr(0, VisibleLength(subject));
    const size_t candidate = finder.FirstCandidate(visible);
    Require(candidate == std::string_view::npos || candidate <= visible.size(),
            "a first candidate past the end of the subject");
    // A match starts where the search tries a position, at or after the first
    // character the plan finds; it may start before the candidate only when that
    // is the required literal's next occurrence, which the match then contains.
    if (leftmost.has_value()) {
        const auto start = static_cast<size_t>(leftmost->Position - 1);
        const size_t end = start + static_cast<size_t>(leftmost->Length);
        Require(start >= candidate || (candidate != std::string_view::npos && end > candidate),
                "a match that lies wholly before the first candidate");
    }
    // The empty stretch at offset 0 is no stretch before a candidate at 0: an
    // anchored search tries its start even there.
    if (candidate == 0) return;
    const std::string_view before = visible.substr(0, candidate);
    try {
        Require(!pattern.Search(before).has_value(),
                "a search before the first candidate found a match");
    } catch (const RegexError& error) {
        std::fprintf(stderr, "a search before the first candidate raised %d\n", error.ErrorId);
        Require(false, "a search before the first candidate raised an error");
    }
}

MatchSpan CheckCaptures(const Regex& regex, std::string_view subject) {
    const auto length = static_cast<int64_t>(VisibleLength(subject));
    const int32_t position = regex.MatchPosition(0);
    const int32_t matched = regex.MatchLength(0);
    Require(position >= 1 && matched >= 0, "a successful search without slot 0");
    Require(position + int64_t{matched} <= length + 1, "a match that ends past the subject");
    for (int32_t n = 1; n < NSUBEXP; ++n) {
        const int32_t start = regex.MatchPosition(n);
        const int32_t captured = regex.MatchLength(n);
        Require((start == -1) == (captured == -1), "a capture with only one boundary");
        if (start == -1) continue;
        Require(captured >= 0, "a capture that ends before it starts");
        Require(start >= position && start + captured <= position + matched,
                "a capture outside the match");
    }
    Require(regex.MatchPosition(-1) == -1 && regex.MatchPosition(NSUBEXP) == -1,
            "a capture number out of range answered");
    return {position, matched};
}

}  // namespace regexpr::fuzz
