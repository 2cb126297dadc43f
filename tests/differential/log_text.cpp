// tests/differential/log_text.cpp: the line makers behind GenerateLogText. Each kind of
// line draws its fields from small pools, with near misses (an octet of 256, a month of
// 13, a version with a leading zero, a host label ending in a hyphen) so that strict
// expressions have something to refuse.
#include "tests/differential/log_text.hpp"

#include <array>
#include <string_view>

#include "tests/differential/pattern_generator.hpp"

namespace differential {

namespace {

// The view points at a string literal, so it outlives the pool even when that is a local array of
// the caller. The pool must not be empty, as the drawn index has to name an entry. Callers wrap
// the result in std::string before joining with +, which takes no string_view; += takes it as it
// is.
template <typename Pool>
std::string_view Pick(Rng& rng, const Pool& pool) {
    return pool[rng.Below(static_cast<uint32_t>(std::size(pool)))];
}

// Gives 0 to bound - 1 without leading zeros, so the width varies: a bound of 1000 yields one to
// three digits.
std::string Number(Rng& rng, uint32_t bound) {
    return std::to_string(rng.Below(bound));
}

// Pads to two digits with a zero, which holds only for a bound of at most 100. A draw of 7 gives
// "07", one of 12 gives "12".
std::string TwoDigits(Rng& rng, uint32_t bound) {
    const uint32_t n = rng.Below(bound);
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// One draw per digit, while the case holds for the whole run; mixed case comes from joining
// several calls.
std::string Hex(Rng& rng, int digits, bool upper) {
    constexpr std::string_view Lower = "0123456789abcdef";
    constexpr std::string_view Upper = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < digits; ++i) out += (upper ? Upper : Lower)[rng.Below(16)];
    return out;
}

// Mostly valid addresses; an octet above 255 or a missing octet now and then.
std::string Ipv4(Rng& rng) {
    const uint32_t octets = rng.Chance(5) ? 3 : 4;
    std::string out;
    for (uint32_t i = 0; i < octets; ++i) {
        // The wider bound only makes a bad octet possible: of its 400 values, the 144 from 256 to
        // 399 are out of range.
        out += (i > 0 ? "." : "") + Number(rng, rng.Chance(8) ? 400 : 256);
    }
    return out;
}

// The bounds reach just past the calendar on purpose of near misses: months run 00 to 13, days 00
// to 32 and hours 00 to 24, while minutes and seconds stay valid. Days are not matched to months,
// so 02-31 can occur.
std::string IsoDateTime(Rng& rng) {
    std::string out = "20" + TwoDigits(rng, 30) + "-" + TwoDigits(rng, 14) + "-" +
                      TwoDigits(rng, 33) + "T" + TwoDigits(rng, 25) + ":" + TwoDigits(rng, 60) +
                      ":" + TwoDigits(rng, 60);
    // The fraction is not padded, so it has one to three digits, as in ".7" or ".250".
    if (rng.Chance(50)) out += "." + Number(rng, 1000);
    // The empty entry leaves the time without a zone.
    constexpr std::array<std::string_view, 4> Zones = {"Z", "+02:00", "-05:30", ""};
    return out + std::string(Pick(rng, Zones));
}

// The case is drawn once, so one identifier never mixes cases. The last group sometimes has 11
// digits instead of 12, which a strict expression must refuse. No digit is fixed to mark a version
// or variant.
std::string Uuid(Rng& rng) {
    const bool upper = rng.Chance(20);
    return Hex(rng, 8, upper) + "-" + Hex(rng, 4, upper) + "-" + Hex(rng, 4, upper) + "-" +
           Hex(rng, 4, upper) + "-" + Hex(rng, rng.Chance(5) ? 11 : 12, upper);
}

// The extra "0" before the last number makes the near miss: 7 becomes "07" and 12 becomes "012".
std::string Version(Rng& rng) {
    std::string out = (rng.Chance(30) ? "v" : "") + Number(rng, 12) + "." + Number(rng, 30) + "." +
                      (rng.Chance(5) ? "0" : "") + Number(rng, 20);
    // Two of the five entries are empty, so two picks in five give a version without a pre-release
    // part.
    constexpr std::array<std::string_view, 5> Pre = {"-rc.1", "-alpha", "-beta.2.x", "", ""};
    out += Pick(rng, Pre);
    if (rng.Chance(20)) out += "+build." + Number(rng, 999);
    return out;
}

std::string Url(Rng& rng) {
    constexpr std::array<std::string_view, 4> Hosts = {"example.com", "api.internal.net",
                                                       "cdn-3.example.org", "localhost"};
    constexpr std::array<std::string_view, 4> Paths = {"/", "/api/v1/items", "/static/app.js",
                                                       "/search"};
    std::string out =
        std::string(rng.Chance(70) ? "https" : "http") + "://" + std::string(Pick(rng, Hosts));
    // The port may be any number from 0 to 8999, 0 included.
    if (rng.Chance(25)) out += ":" + Number(rng, 9000);
    out += Pick(rng, Paths);
    if (rng.Chance(60)) out += "?q=" + Number(rng, 100) + "&sort=asc&page=" + Number(rng, 9);
    return out;
}

// Between them the names hold a dot, a hyphen, an underscore, a digit and a capital, so an
// expression for plain lower-case letters takes only some of them whole.
constexpr std::array<std::string_view, 5> Users = {"alice", "bob", "carol.o-neil", "dave_2", "Eve"};
// "Foo" has the shape of a month but is none.
constexpr std::array<std::string_view, 6> Months = {"Jan", "Feb", "Oct", "Nov", "Dec", "Foo"};
constexpr std::array<std::string_view, 4> Methods = {"GET", "POST", "DELETE", "PUT"};
// The same level appears in three spellings, which tells caseless expressions from case-sensitive
// ones.
constexpr std::array<std::string_view, 6> Levels = {"INFO",  "WARN",  "ERROR",
                                                    "DEBUG", "error", "Error"};
// "the the" gives expressions that look for a doubled word, by a back-reference, something to
// find.
constexpr std::array<std::string_view, 8> Messages = {
    "request failed: timeout after 30s", "connection reset by peer",
    "permission denied for user",        "cache miss took 120ms",
    "user logged in successfully",       "retrying the the request",
    "failure in module parser-errors",   "processing item"};

// The status is a hundred from 200 to 500 plus 0 to 4: draws of 2 and 4 give 404. User, size and
// referrer may each be a lone "-". The day can be 00, but hours, minutes and seconds are in range.
std::string AccessLine(Rng& rng) {
    const bool hasQuery = rng.Chance(50);
    std::string line = Ipv4(rng) + " - " + std::string(rng.Chance(60) ? "-" : Pick(rng, Users)) +
                       " [" + TwoDigits(rng, 32) + "/" + std::string(Pick(rng, Months)) + "/20" +
                       TwoDigits(rng, 30) + ":" + TwoDigits(rng, 24) + ":" + TwoDigits(rng, 60) +
                       ":" + TwoDigits(rng, 60) + (rng.Chance(50) ? " +0200" : " -0500") + "] \"" +
                       std::string(Pick(rng, Methods)) + " /items/" + Number(rng, 1000) +
                       (hasQuery ? "?id=" + Number(rng, 99) + "&x=y" : "") + " HTTP/1.1\" " +
                       std::to_string(200 + 100 * rng.Below(4) + rng.Below(5)) + " " +
                       (rng.Chance(10) ? "-" : Number(rng, 50000)) + " \"" +
                       (rng.Chance(30) ? "-" : Url(rng)) + "\" \"Mozilla/5.0 (X11; Linux x86_64)\"";
    return line;
}

// Two blanks follow the level, and some lines end in three, for expressions about runs of blanks
// and trailing space.
std::string AppLine(Rng& rng) {
    return IsoDateTime(rng) + " " + std::string(Pick(rng, Levels)) + "  [worker-" + Number(rng, 8) +
           "] " + std::string(Pick(rng, Messages)) + " id=" + Uuid(rng) +
           (rng.Chance(20) ? " took " + Number(rng, 900) + "ms" : "") +
           (rng.Chance(10) ? "   " : "");
}

// The path holds single backslashes and a blank inside its quotes, so splitting at blanks alone
// cuts it. Its user is drawn apart from the one in user=, so the two may differ. The line ends in
// a key with an empty value.
std::string KeyValueLine(Rng& rng) {
    return "user=" + std::string(Pick(rng, Users)) + " ip=" + Ipv4(rng) + " path=\"C:\\Users\\" +
           std::string(Pick(rng, Users)) + "\\My Docs\\report " + Number(rng, 9) +
           ".txt\" ok=" + (rng.Chance(50) ? "true" : "false") + " empty=";
}

// The third field is always empty. The quoted field holds a comma and doubled quotes, so splitting
// at each comma miscounts; a final comma adds a sixth, empty field.
std::string CsvLine(Rng& rng) {
    return Number(rng, 1000) + "," + std::string(Pick(rng, Users)) + ",," +
           (rng.Chance(50) ? "\"quoted, with \"\"inner\"\" quotes\"" : "plain") + "," +
           Number(rng, 100) + "." + Number(rng, 100) + (rng.Chance(20) ? "," : "");
}

// The single-quoted note keeps the whole line from being strict JSON, so it serves expressions
// that pick out parts. "007" is a near miss for a number. The mac's second pair is upper case, and
// the separator before its fifth pair may be a hyphen, which breaks a uniform-separator rule.
std::string JsonLine(Rng& rng) {
    constexpr std::array<std::string_view, 6> Numbers = {"-12.5e3", "0",    "42",
                                                         "3.14",    "1E-7", "007"};
    return "{\"id\": " + std::string(Pick(rng, Numbers)) +
           ", \"name\": \"a \\\"quoted\\\" word\", \"ok\": true, \"mac\": \"" + Hex(rng, 2, false) +
           ":" + Hex(rng, 2, true) + ":" + Hex(rng, 2, false) + ":" + Hex(rng, 2, false) +
           (rng.Chance(50) ? "-" : ":") + Hex(rng, 2, false) + ":" + Hex(rng, 2, rng.Chance(50)) +
           "\", \"color\": \"#" + Hex(rng, rng.Chance(40) ? 3 : 6, false) +
           "\", \"note\": 'single " + Number(rng, 9) + "', \"nil\": null}";
}

std::string MiscLine(Rng& rng) {
    // The order matters: the tests on kind below add a tail to the first two entries, and the
    // others keep their trailing blank. The accented letters are single bytes and not valid UTF-8.
    // The "BEGIN block" entry contains a line feed, so it spans two lines of text.
    constexpr std::array<std::string_view, 6> Lines = {
        "upgraded libfoo from ",           "contact ",
        "caf\xe9 na\xefve r\xe9sum\xe9 ",  "BEGIN block\nwith two lines END ",
        "price $12.50 [tag] [Other_Tag] ", "Testing running singing "};
    const uint32_t kind = rng.Below(static_cast<uint32_t>(Lines.size()));
    std::string line(Lines[kind]);
    if (kind == 0) line += Version(rng) + " to " + Version(rng);
    if (kind == 1) {
        line += std::string(Pick(rng, Users)) + (rng.Chance(80) ? "@example.com" : "@localhost") +
                " or " + Url(rng);
    }
    return line;
}

// A line holding one value alone, as a form or a configuration file gives it to a
// validator: host names and labels, passwords, identifiers, numbers, each pool with
// values on both sides of the usual rules (a label ending in a hyphen, a password
// without a capital, a keyword, a leading zero).
std::string ValueLine(Rng& rng) {
    constexpr std::array<std::string_view, 10> Hosts = {"web-01",
                                                        "db3",
                                                        "cdn-3.example.org",
                                                        "-edge",
                                                        "edge-",
                                                        "under_score",
                                                        "api.internal.net",
                                                        "ok.example-.com",
                                                        "a..b",
                                                        "x"};
    constexpr std::array<std::string_view, 8> Passwords = {
        "Secr3tPassw0rd", "short1A",  "alllowercase123", "NOLOWER123",
        "NoDigitsHere",   "Passw0rd", "Aaa11112222",     "P4ss word with Blanks"};
    constexpr std::array<std::string_view, 8> Identifiers = {
        "if", "while", "my_var", "_tmp2", "9lives", "for_each", "return", "Ok"};
    constexpr std::array<std::string_view, 6> Numbers = {"0",       "007",      "42",
                                                         "1000000", "12345678", "3.25"};
    // The five kinds are equally likely; 4 falls through to the long label.
    const uint32_t kind = rng.Below(5);
    if (kind == 0) return std::string(Pick(rng, Hosts));
    if (kind == 1) return std::string(Pick(rng, Passwords));
    if (kind == 2) return std::string(Pick(rng, Identifiers));
    if (kind == 3) return std::string(Pick(rng, Numbers));
    // A label of 63 characters, the longest allowed, or of 64.
    return std::string(rng.Chance(50) ? 63 : 64, 'l');
}

}  // namespace

// All draws come from one Rng, so adding, removing or reordering a draw in any line maker changes
// all the text after it for a given seed.
std::string GenerateLogText(size_t bytes, uint64_t seed) {
    Rng rng(seed);
    std::string text;
    // The size is checked between lines, so the last line is always whole and the text may run
    // past `bytes`; with 0 it stays empty.
    while (text.size() < bytes) {
        // The limits are cumulative: 91 to 96 gives a value line, so 6 in 100, and 97 to 99 leaves
        // the line empty.
        const uint32_t kind = rng.Below(100);
        if (kind < 25) {
            text += AccessLine(rng);
        } else if (kind < 50) {
            text += AppLine(rng);
        } else if (kind < 60) {
            text += KeyValueLine(rng);
        } else if (kind < 70) {
            text += CsvLine(rng);
        } else if (kind < 80) {
            text += JsonLine(rng);
        } else if (kind < 91) {
            text += MiscLine(rng);
        } else if (kind < 97) {
            text += ValueLine(rng);
        }  // else an empty line
        // The ending is added for an empty line too, so each pass makes the text grow and the loop
        // ends. The occasional "\r\n" tests how expressions treat a CR before the line's end.
        text += rng.Chance(5) ? "\r\n" : "\n";
    }
    return text;
}

}  // namespace differential
