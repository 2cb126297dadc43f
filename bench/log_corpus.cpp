// bench/log_corpus.cpp: implements log_corpus.hpp.
#include "log_corpus.hpp"

#include <array>
#include <random>
#include <vector>

namespace bench {
namespace {

constexpr std::array<std::string_view, 5> Levels{"INFO", "DEBUG", "WARN", "ERROR", "TRACE"};
constexpr std::array<std::string_view, 6> Actions{"GET", "PUT", "POST", "DELETE", "open", "close"};
constexpr std::array<std::string_view, 6> Users{"alice", "bob", "carol", "dave", "erin", "mallory"};
constexpr std::array<std::string_view, 4> Zones{"Z", "+02:00", "-05:00", "+05:30"};

// One line in this many is a message line alone; the others are log records.
constexpr uint64_t ContinuationEvery = 4;

// One record in this many omits the milliseconds of its time.
constexpr uint64_t NoMillisecondsEvery = 7;

// One record in this many says Timeout, as a caseless search should find.
constexpr uint64_t TimeoutEvery = 11;

// Messages are cut to this many bytes: a log line stays a line of a terminal or two.
constexpr size_t MessageBytes = 160;

// The ASCII lines of text, without quotes (a message is quoted), none empty.
std::vector<std::string_view> MessageLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, std::min(end - start, MessageBytes));
        bool plain = !line.empty();
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            plain = plain && u >= 0x20 && u < 0x7F && c != '"' && c != '\\';
        }
        if (plain) lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty()) lines.push_back("no text given");
    return lines;
}

std::string Hex(std::mt19937_64& random, int digits) {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < digits; ++i) out += hex[random() % hex.size()];
    return out;
}

std::string Uuid(std::mt19937_64& random) {
    return Hex(random, 8) + '-' + Hex(random, 4) + '-' + Hex(random, 4) + '-' + Hex(random, 4) +
           '-' + Hex(random, 12);
}

// value in at least width digits, zeros in front.
std::string Padded(uint64_t value, size_t width) {
    std::string digits = std::to_string(value);
    return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

// A time that moves forwards by under a second a record, from 2024-03-01 on.
std::string Timestamp(uint64_t record, uint64_t millis) {
    constexpr uint64_t perDay = 86'400'000;
    constexpr uint64_t days = 28;
    const uint64_t ms = millis % perDay;
    std::string out = "2024-03-" + Padded(1 + millis / perDay % days, 2) + "T" +
                      Padded(ms / 3'600'000, 2) + ":" + Padded(ms / 60'000 % 60, 2) + ":" +
                      Padded(ms / 1000 % 60, 2);
    if (record % NoMillisecondsEvery != 0) out += "." + Padded(ms % 1000, 3);
    return out += Zones[record % Zones.size()];
}

std::string Record(std::mt19937_64& random, uint64_t record, uint64_t millis,
                   std::string_view message) {
    std::string line = Timestamp(record, millis);
    line.append(" ").append(Levels[random() % Levels.size()]);
    line.append(" req=").append(Uuid(random));
    line.append(" client=")
        .append(std::to_string(10 + random() % 240))
        .append(".")
        .append(std::to_string(random() % 256))
        .append(".")
        .append(std::to_string(random() % 256))
        .append(".")
        .append(std::to_string(1 + random() % 254));
    line.append(" user=").append(Users[random() % Users.size()]);
    line.append(" action=").append(Actions[random() % Actions.size()]);
    line.append(" status=").append(std::to_string(200 + random() % 4 * 100 + random() % 5));
    line.append(" latency_ms=").append(std::to_string(random() % 5000));
    if (record % TimeoutEvery == 0) line.append(" Timeout after retry");
    line.append(" msg=\"").append(message).append("\"\n");
    return line;
}

}  // namespace

std::string MakeLogCorpus(std::string_view text, size_t bytes, uint64_t seed) {
    const std::vector<std::string_view> messages = MessageLines(text);
    std::mt19937_64 random(seed);
    std::string out;
    out.reserve(bytes + 512);
    uint64_t millis = 0;
    for (uint64_t n = 0; out.size() < bytes; ++n) {
        const std::string_view message = messages[n % messages.size()];
        if (n % ContinuationEvery == ContinuationEvery - 1) {
            out.append("    ").append(message).append("\n");
            continue;
        }
        millis += random() % 1000;
        out += Record(random, n, millis, message);
    }
    out.resize(bytes);
    return out;
}

}  // namespace bench
