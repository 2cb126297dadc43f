// tests/differential/real_world_test.cpp: expressions as users of PCRE2, RE2 and
// std::regex write them for logs and configuration, run with Pattern's defaults over
// ~100 KB of generated log text: every match and every group must equal PCRE2's.
// Validators, anchored at both ends, are run as applications run them: over each line
// of the text alone. The UTF-8 rows run in UTF-8 mode over ~100 KB of mixed UTF-8 text.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/differential/extended_peer.hpp"
#include "tests/differential/log_text.hpp"
#include "tests/differential/utf8_text.hpp"

namespace differential {
namespace {

// Large enough for every kind of line to appear many times, small enough for seconds
// under the sanitizers.
constexpr size_t LogTextBytes = 100'000;
// Fixed, so that each run searches the same text; both the log text and the UTF-8 text are
// generated from it. Another seed gives other text, in which a row may find nothing and then fail.
constexpr uint64_t LogTextSeed = 22;

// Name becomes part of the gtest test name, so it may hold only letters, digits and underscores
// and must be unique within its table. Expression views a string literal, which lives as long as
// the program; literals written side by side are joined into one expression.
struct RealWorld {
    const char* Name;
    std::string_view Expression;
};

// The row's name in gtest's listing instead of the struct's bytes.
void PrintTo(const RealWorld& row, std::ostream* out) {
    *out << row.Name;
}

// The raw strings use the delimiter re because expressions may contain a parenthesis followed by a
// quote. StrictIpv4 limits each part to 0-255: on "256." the first three alternatives fail, the
// last takes only 25, and the dot then fails against the 6. In CombinedAccessLog18Groups group 13,
// the query, is optional, so a request without one also compares an unset group.
const RealWorld Network[] = {
    {"StrictIpv4", R"re(\b(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.)re"
                   R"re((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\b)re"},
    {"LooseIpv4", R"re(\b(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})\b)re"},
    {"Ipv4BracesOverGroup",
     R"re(\b(?:(?:25[0-5]|2[0-4]\d|1?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|1?\d?\d)\b)re"},
    {"MacAddress", R"re(\b(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\b)re"},
    {"UrlWithQuery",
     R"re((?<scheme>https?)://(?<host>[\w.-]+)(?::(?<port>\d+))?(?<path>/[^\s?#"]*)?)re"
     R"re((?:\?(?<query>[^\s#"]*))?)re"},
    {"QueryParameters", R"re([?&]([^=&\s"]+)=([^&\s"#]*))re"},
    {"EmailLike", R"re(\b[\w.+-]+@[\w-]+(?:\.[\w-]+)+\b)re"},
    {"CombinedAccessLog18Groups",
     R"re((?m)^(\S+) (\S+) (\S+) \[(\d{2})/(\w{3})/(\d{4}):(\d{2}):(\d{2}):(\d{2}) ([+-]\d{4})\] )re"
     R"re("(\w+) ([^ ?"]*)(?:\?([^ "]*))? (HTTP/[\d.]+)" (\d{3}) (\d+|-) "([^"]*)" "([^"]*)"$)re"},
};

// In SemanticVersion "1.2.3-rc.1+b5" gives groups 1, 2, 3, rc.1 and b5. FreeSpacingDate is an
// ordinary literal because it needs a real newline: that ends the # comment, so the T after it is
// still part of the expression. In a raw string the comment would run on to the end and swallow
// the T.
const RealWorld DatesAndVersions[] = {
    {"IsoDateTime",
     R"re((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})?)re"},
    {"NamedDate", R"re((?<year>\d{4})-(?<month>0[1-9]|1[0-2])-(?<day>0[1-9]|[12]\d|3[01]))re"},
    {"SemanticVersion",
     R"re(\bv?(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))re"
     R"re((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)re"
     R"re((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?\b)re"},
    {"ClockTime", R"re(\b([01]\d|2[0-3]):([0-5]\d):([0-5]\d)\b)re"},
    {"AccessLogDate", R"re(\[(\d{2})/(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)/(\d{4}))re"},
    {"FreeSpacingDate", "(?x) (\\d{4}) - (\\d{2}) - (\\d{2})   # year, month, day\n T"},
};

// Rows that work by line set (?m), since ^ and $ would otherwise hold only at the ends of the
// whole text. EmptyLines matches the empty text, so both walks must also step past an empty match
// in the same way. BlockAcrossLines needs (?s) for its dot to take newlines, and its lazy group
// ends at the first END.
const RealWorld LogLines[] = {
    {"CaselessWordError", R"re((?i)\berror\b)re"},
    {"ErrorRestOfLine", R"re(ERROR (.*))re"},
    {"LevelAndWorker", R"re((?m)^(\S+) (INFO|WARN|ERROR|DEBUG) +\[([^\]]+)\] (.*)$)re"},
    {"LinesWithTimeout", R"re((?m)^.*\btimeout\b.*$)re"},
    {"LazyToDuration", R"re(\b(?:WARN|ERROR)\b.*?\b(\d+)ms\b)re"},
    {"CaselessFailures", R"re((?mi)^.*?(?:fail(?:ed|ure)?|denied).*$)re"},
    {"TrailingBlanks", R"re((?m)[ \t]+\r?$)re"},
    {"EmptyLines", R"re((?m)^$)re"},
    {"RepeatedWord", R"re(\b(\w+)\s+\1\b)re"},
    {"BlockAcrossLines", R"re((?s)BEGIN(.*?)END)re"},
    {"HorizontalSpaceRuns", R"re(\h{2,})re"},
    {"FirstAndLastToken", R"re(\A\S+|\S+\s*\Z)re"},
};

// Several rows depend on where a match has to stop. HexColour takes #fff and #a1b2c3 but not
// #abcd, because after three digits \b fails and a second group of three is not there. JsonNumber
// splits 007 into the matches 0, 0 and 7, as a leading 0 takes no further digits. CsvQuotedOrPlain
// keeps doubled quotes, so "a""b" gives a""b in group 1.
const RealWorld DataFormats[] = {
    {"CsvFields", R"re([^,\n]*)re"},
    {"CsvQuotedOrPlain", R"re("((?:[^"]|"")*)"|([^,\n]+))re"},
    {"Uuid",
     R"re(\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b)re"},
    {"UuidCaseless", R"re((?i)\b[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}\b)re"},
    {"QuotedWithEscapes", R"re("((?:[^"\\]|\\.)*)")re"},
    {"SingleQuotedLazy", R"re('(.*?)')re"},
    {"SameQuoteByName", R"re((?<q>['"])(.*?)\k<q>)re"},
    {"JsonNumber", R"re(-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?)re"},
    {"JsonMember",
     R"re("(\w+)"\s*:\s*("(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?|true|false|null))re"},
    {"WindowsPath", R"re(\b[A-Za-z]:\\(?:[^\\/:*?"<>|\r\n]+\\)*[^\\/:*?"<>|\r\n]*)re"},
    {"KeyValue", R"re(\b(\w+)=("[^"]*"|\S*))re"},
    {"HexColour", R"re(#(?:[0-9a-fA-F]{3}){1,2}\b)re"},
    {"Words", R"re(\w+)re"},
    {"PosixCapitalised", R"re([[:upper:]][[:lower:]]+)re"},
    {"CaselessPosixGerund", R"re((?i)\b[[:alpha:]]+ing\b)re"},
    {"QuotedBrackets", R"re(\Q[\E(\w+)\Q]\E)re"},
    {"Price", R"re(\$(\d+(?:\.\d{2})?))re"},
    {"Latin1Byte", R"re(\w*\x{e9}\w*)re"},
};

// Look-arounds, atomic groups and possessive quantifiers as they are used to pick a field
// by its context, to rule a word out, or to keep a scan from backtracking.
const RealWorld LookArounds[] = {
    {"GerundStems", R"re(\b\w+(?=ing\b))re"},
    {"NumberNotInsideAnIdentifier", R"re((?<![\w.])\d+(?![\w.]))re"},
    {"UserAfterKey", R"re((?<=user=)\w+)re"},
    {"AtomicQuotedString", R"re("(?>[^"\\]+|\\.)*")re"},
    {"PossessiveDigitsNotBeforeDot", R"re(\d++(?!\.))re"},
    {"HostBehindEitherScheme", R"re((?<=https|http)://[^/\s:"]++)re"},
    {"ThousandsSeparatorPlaces", R"re(\B(?=(\d{3})+(?!\d)))re"},
    {"BracketContents", R"re((?<=\[)[^\[\]\n]+(?=\]))re"},
    {"CsvFieldsAfterStartOrComma", R"re((?m)(?<=^|,)[^,\n]*)re"},
    {"WordRepeatedLaterOnTheLine", R"re(\b(\w+)\b(?=.*\b\1\b))re"},
    {"CaselessUuidAfterId", R"re((?i)(?<=\bid=)[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}\b)re"},
    {"Ipv4NotInLongerDigitRuns", R"re((?<![\d.])(?:\d{1,3}\.){3}\d{1,3}(?![\d.]))re"},
    {"UppercaseWordsButMethods", R"re(\b(?!(?:GET|POST|PUT|DELETE)\b)[A-Z]{3,}\b)re"},
    {"PriceAfterDollar", R"re((?<=\$)\d++(?:\.\d{2})?+)re"},
    {"AtomicWordEndingInEd", R"re((?>\w+)(?<=ed)\b)re"},
    {"UnrolledQuotedPossessive", R"re("[^"\\]*+(?:\\.[^"\\]*+)*+")re"},
    {"IpAfterKeyByAlphaNames",
     R"re((*positive_lookbehind:\bip=)(*negative_lookahead:0)(?:\d++\.){3}\d++)re"},
    {"WarnOrErrorLinesWithoutDebug",
     R"re((?m)^(?!.*\bDEBUG\b)(?=.*\b(?:WARN|ERROR)\b)(?<level>.*?)\b(?:WARN|ERROR)\b.*$)re"},
    {"PathSegmentsBetweenSlashes", R"re((?<=/)(*atomic:[\w.-]+)(?=/))re"},
    {"KeyWithoutValue", R"re(\b\w++=(?=\s|$))re"},
    {"TwoLetterKeyCapturedBehind", R"re((?<=\b(ok|id|ip)=)[^\s,]+)re"},
    {"UserCapturedAheadThenReferred", R"re(\b(?=([\w.+-]+)@)\1@[\w-]+(?:\.[\w-]+)*)re"},
};

// Validators as forms and configuration checks use them, anchored at both ends.
const RealWorld Validators[] = {
    {"Password", R"re(^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{8,}$)re"},
    {"HostnameLabel", R"re(^(?!-)[A-Za-z0-9-]{1,63}(?<!-)$)re"},
    {"Hostname",
     R"re(^(?=.{1,253}$)(?:(?!-)[A-Za-z0-9-]{1,63}(?<!-)\.)*(?!-)[A-Za-z0-9-]{1,63}(?<!-)$)re"},
    {"IdentifierButKeyword", R"re(^(?!(?:if|else|for|while|return)$)[A-Za-z_]\w*$)re"},
    {"IntegerWithoutLeadingZero", R"re(^(?!0\d)\d+$)re"},
    {"PossessivePassword", R"re(^(?=[^\d\n]*+\d)(?=[^a-z\n]*+[a-z])(?>\S{8,64})$)re"},
    {"NoCharacterThreeTimesInARow", R"re(^(?!.*(.)\1\1).{6,}$)re"},
    {"NoTrailingBlanks", R"re(^(?=.*\S)(?!.*[ \t]\r?$).*$)re"},
};

// Expressions over mixed UTF-8 text in UTF-8 mode (PCRE2 with UTF): dots, ranges and
// classes that must take whole characters, properties, caseless words beyond ASCII,
// and the word classes with and without Unicode classes ((*UCP)).
const RealWorld Utf8Rows[] = {
    {"DotWordsNaive", R"re(\bna.ve\b|caf.|.l.ve)re"},
    {"DotsBetweenBlanks", R"re( .{3,8} )re"},
    {"LatinOneRange", R"re([à-ÿ]+)re"},
    {"LatinOneRangeCaseless", R"re((?i)[à-ÿ]+)re"},
    {"Letters", R"re(\p{L}+)re"},
    {"CyrillicRuns", R"re(\p{Cyrillic}+)re"},
    {"GreekWordsByScript", R"re((*UCP)\b\p{sc:Greek}+\b)re"},
    {"HanAndKana", R"re([\p{Han}\p{Katakana}\p{Hiragana}]+)re"},
    {"CaselessMoscow", R"re((?i)москва)re"},
    {"CaselessSophos", R"re((?i)σοφος)re"},
    {"CaselessStrasse", R"re((?i)straße)re"},
    {"CaselessKelvin", R"re((?i)\d+\s?k\b)re"},
    {"AsciiWords", R"re(\b\w+\b)re"},
    {"UnicodeWords", R"re((*UCP)\b\w+\b)re"},
    {"UnicodeDigits", R"re((*UCP)\d+)re"},
    {"CapitalisedWords", R"re(\b\p{Lu}\p{Ll}+)re"},
    {"Quoted", R"re((?<=«)[^»\n]+(?=»))re"},
    {"UnicodeSpaces", R"re(\h+)re"},
    {"EmojiSymbols", R"re(\p{So}+)re"},
    {"WordBeforeNonAscii", R"re(\w+(?=[^\x00-\x7f]))re"},
    {"TwoCharacterPairs", R"re((?:..){5}!)re"},
};

// Built on first use and then shared by all rows. The reference stays valid to the end of the
// program, so views into the text may be kept.
const std::string& LogText() {
    static const std::string text = GenerateLogText(LogTextBytes, LogTextSeed);
    return text;
}

// The same size and seed as the log text, but from the UTF-8 generator.
const std::string& Utf8Text() {
    static const std::string text = GenerateUtf8Text(LogTextBytes, LogTextSeed);
    return text;
}

// The first match that differs, or that one engine has and the other has not; the
// spans are offsets into LogText().
void ExpectSameMatches(std::string_view expression, const std::vector<GroupSpans>& mine,
                       const std::vector<GroupSpans>& theirs, std::string_view text = LogText()) {
    size_t m = 0;
    while (m < mine.size() && m < theirs.size() && mine[m] == theirs[m]) ++m;
    // Both lists ended together without a difference. Otherwise at least one of them still has a
    // match at m, which the code below relies on.
    if (m == mine.size() && m == theirs.size()) return;
    // DescribeWalk takes a whole walk, so the one match is wrapped in a vector. An index past the
    // end means that this engine has no such match.
    const auto describe = [](const std::vector<GroupSpans>& walk, size_t n) {
        return n < walk.size() ? DescribeWalk(std::vector<GroupSpans>{walk[n]}) : "(none)";
    };
    // With 5 matches of ours equal to the first 5 of 6 from PCRE2, m is 5: ours prints as (none)
    // and the excerpt starts at theirs[5]. Our own match is used only when PCRE2's list is the one
    // that ended.
    const GroupSpans& at = m < theirs.size() ? theirs[m] : mine[m];
    // Slot 0 is the whole match, so the excerpt shows up to 80 bytes from where the differing
    // match starts. The spans must therefore be offsets into the text passed in.
    ADD_FAILURE() << expression << "\n  " << mine.size() << " matches, pcre2 " << theirs.size()
                  << "; first difference at match " << m << ": ours " << describe(mine, m)
                  << ", pcre2 " << describe(theirs, m) << "\n  text \""
                  << Printable(text.substr(static_cast<size_t>(at[0].first), 80)) << "\"";
}

// Has no state of its own; it ties the rows to the test that searches the whole log text with
// default options.
class RealWorldExpression : public testing::TestWithParam<RealWorld> {};

TEST_P(RealWorldExpression, AllMatchesAndGroupsEqualPcre2s) {
    const RealWorld& row = GetParam();
    // One options object goes to both engines, so they cannot be set up differently.
    const DialectOptions defaults;
    const Pcre2Dialect peer(row.Expression, defaults);
    ASSERT_EQ(peer.Error(), "") << row.Expression;
    std::optional<regexpr::Pattern> ours;
    // Fills the optional as well as checking it; the walk below dereferences it, so a compile
    // error has to end the test here.
    ASSERT_EQ(CompileOurs(row.Expression, defaults, ours), "") << row.Expression;

    const WalkResult peerWalk = peer.WalkAll(LogText());
    const WalkResult ourWalk = WalkAll(*ours, LogText());
    // A walk without a value fails the row instead of being left out, unlike the random cases:
    // these expressions are expected to finish on this text. Both values are dereferenced below.
    ASSERT_TRUE(peerWalk.has_value());
    ASSERT_TRUE(ourWalk.has_value());
    // The text must hold what the expression looks for, or the row tests nothing.
    ASSERT_FALSE(peerWalk->empty()) << "the log text has nothing for " << row.Expression;
    ExpectSameMatches(row.Expression, *ourWalk, *peerWalk);
}

// Kept apart from RealWorldExpression because its rows need another mode and another text.
class RealWorldUtf8Expression : public testing::TestWithParam<RealWorld> {};

TEST_P(RealWorldUtf8Expression, AllMatchesAndGroupsEqualPcre2sInUtf8Mode) {
    const RealWorld& row = GetParam();
    // Only the UTF-8 mode is changed; the other options keep their defaults.
    const DialectOptions utf8{.Utf8 = true};
    const Pcre2Dialect peer(row.Expression, utf8);
    ASSERT_EQ(peer.Error(), "") << row.Expression;
    std::optional<regexpr::Pattern> ours;
    ASSERT_EQ(CompileOurs(row.Expression, utf8, ours), "") << row.Expression;

    const WalkResult peerWalk = peer.WalkAll(Utf8Text());
    const WalkResult ourWalk = WalkAll(*ours, Utf8Text());
    ASSERT_TRUE(peerWalk.has_value());
    ASSERT_TRUE(ourWalk.has_value());
    ASSERT_FALSE(peerWalk->empty()) << "the UTF-8 text has nothing for " << row.Expression;
    // The text is passed explicitly because the default is LogText(), and these offsets would show
    // an unrelated excerpt there.
    ExpectSameMatches(row.Expression, *ourWalk, *peerWalk, Utf8Text());
}

// A line's matches with their spans moved from the line to the whole text, so that a
// failure points into LogText() as the whole-text rows' do.
void AppendShifted(const std::vector<GroupSpans>& line, int offset, std::vector<GroupSpans>& out) {
    // Copied, because the spans are changed while the line's own result stays as it was.
    for (GroupSpans spans : line) {
        for (std::pair<int, int>& span : spans) {
            // An unset group keeps its -1. Shifted by 100 it would become 99 and look like a real
            // position.
            if (span.first < 0) continue;
            // For a line starting at 120, the span 3-8 becomes 123-128.
            span.first += offset;
            span.second += offset;
        }
        out.push_back(std::move(spans));
    }
}

class LineValidator : public testing::TestWithParam<RealWorld> {};

// Each line is searched as a subject of its own, so ^ and $ mean the ends of that line without
// (?m), and look-aheads cannot reach into the next one. The matches of all lines are gathered into
// two lists and compared once at the end.
TEST_P(LineValidator, EveryLineJudgedAsPcre2JudgesIt) {
    const RealWorld& row = GetParam();
    const DialectOptions defaults;
    const Pcre2Dialect peer(row.Expression, defaults);
    ASSERT_EQ(peer.Error(), "") << row.Expression;
    std::optional<regexpr::Pattern> ours;
    ASSERT_EQ(CompileOurs(row.Expression, defaults, ours), "") << row.Expression;

    const std::string_view text = LogText();
    std::vector<GroupSpans> mine;
    std::vector<GroupSpans> theirs;
    size_t accepted = 0;
    size_t lines = 0;
    // In "ab\n\ncd" the lines start at 0, 3 and 4, the middle one being empty but still counted. A
    // newline at the very end of the text adds no further line, since start then equals the size.
    for (size_t start = 0; start < text.size(); ++lines) {
        // For a last line without a newline find returns npos, the largest size_t, and min turns
        // it into the end of the text.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const WalkResult peerWalk = peer.WalkAll(line);
        const WalkResult ourWalk = WalkAll(*ours, line);
        // The count goes up only after the loop body, so the message gives the line's index from
        // 0.
        ASSERT_TRUE(peerWalk.has_value()) << "line " << lines;
        ASSERT_TRUE(ourWalk.has_value()) << "line " << lines;
        // Only PCRE2's verdict is counted. A line that just one engine accepts is caught by the
        // comparison at the end.
        if (!peerWalk->empty()) ++accepted;
        AppendShifted(*peerWalk, static_cast<int>(start), theirs);
        AppendShifted(*ourWalk, static_cast<int>(start), mine);
        // Steps over the newline, which belongs to neither line.
        start = end + 1;
    }
    // A validator that accepts every line or none would test little of its expression.
    ASSERT_GT(accepted, 0U) << "no line passes " << row.Expression;
    ASSERT_LT(accepted, lines) << "every line passes " << row.Expression;
    // The shifted spans keep matches from different lines distinct, so equal lists mean that every
    // line was judged alike.
    ExpectSameMatches(row.Expression, mine, theirs);
}

// Without this gtest would number the rows, and a failure would not tell which expression it was.
// The full name reads like Network/RealWorldExpression.AllMatchesAndGroupsEqualPcre2s/StrictIpv4,
// which a test filter can select.
std::string RowName(const testing::TestParamInfo<RealWorld>& info) {
    return info.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Network, RealWorldExpression, testing::ValuesIn(Network), RowName);
INSTANTIATE_TEST_SUITE_P(DatesAndVersions, RealWorldExpression, testing::ValuesIn(DatesAndVersions),
                         RowName);
INSTANTIATE_TEST_SUITE_P(LogLines, RealWorldExpression, testing::ValuesIn(LogLines), RowName);
INSTANTIATE_TEST_SUITE_P(DataFormats, RealWorldExpression, testing::ValuesIn(DataFormats), RowName);
// Some of these rows match positions only: in 1234567 ThousandsSeparatorPlaces finds empty matches
// at 1 and 4, each with group 1 at 4-7, the last three digits its repeat took.
INSTANTIATE_TEST_SUITE_P(LookArounds, RealWorldExpression, testing::ValuesIn(LookArounds), RowName);
// These rows need the UTF-8 fixture. Read as bytes, [à-ÿ] would be the byte C3, the range A0-C3
// and the byte BF instead of a range of characters.
INSTANTIATE_TEST_SUITE_P(Utf8, RealWorldUtf8Expression, testing::ValuesIn(Utf8Rows), RowName);
// These expressions have no (?m), so over the whole text they could match only from its very
// start; the line fixture gives them many subjects.
INSTANTIATE_TEST_SUITE_P(Validators, LineValidator, testing::ValuesIn(Validators), RowName);

}  // namespace
}  // namespace differential
