// bench/user_suite.cpp: implements user_suite.hpp.
// Private: the rows, the check of one row across the engines with its groups, and the
// benchmark bodies.
#include "user_suite.hpp"

#include <benchmark/benchmark.h>

#include <iomanip>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "groups.hpp"
#include "log_corpus.hpp"
#include "patterns.hpp"
#include "verify.hpp"
#include "word_list.hpp"

namespace bench {
namespace {

// Widths of the verdict table's columns.
constexpr int NameColumn = 22;
constexpr int EngineColumn = 13;

// A word row's expression is shown cut to this many bytes in the report's context.
constexpr size_t ShownBytes = 80;

// A row carries at most two texts: Re2 goes to engines of that dialect and Perl to all others. A
// missing text makes RunOne report Unsupported with the reason stored here.
struct Row {
    std::string Name;
    std::string Shown;                // the expression as the report names it
    std::optional<PeerPattern> Perl;  // Pattern and PCRE2; nullopt: not translatable
    std::optional<PeerPattern> Re2;
    std::string Unsupported;  // why Re2 (or Perl) is missing
};

Row TranslatedRow(const Pattern& pattern) {
    Row row;
    row.Name = pattern.Name;
    row.Shown = std::string(pattern.Expression) + (pattern.Caseless ? "  (modifier i)" : "");
    for (const auto& [dialect, slot] :
         {std::pair{Dialect::Perl, &row.Perl}, std::pair{Dialect::Re2, &row.Re2}}) {
        // The try sits inside the loop so that one dialect's refusal leaves the other usable:
        // (a)\1 throws for RE2 but still fills the Perl slot. If both throw, the RE2 message,
        // coming second, is the one kept.
        try {
            *slot = Translate(pattern.Expression, pattern.Caseless, dialect);
        } catch (const std::exception& e) {
            row.Unsupported = e.what();
        }
    }
    return row;
}

// Builds a row without Translate: both dialects receive the same text, so the expression must mean
// the same in each engine. A Words count of 0 selects the fixed expression; otherwise that many
// drawn words are joined into one alternation.
Row LogRow(const UserPattern& pattern) {
    const std::string text = pattern.Words == 0 ? std::string(pattern.Expression)
                                                : JoinAlternation(DrawWords(pattern.Words));
    const PeerPattern peer{
        .Text = text, .Caseless = pattern.Caseless, .Utf8 = true, .DotAll = false};
    // Only the report's label is shortened; the engines get the full text. A 500-word alternation
    // appears as "500 words: ", its first 80 bytes and "...".
    std::string shown =
        text.size() > ShownBytes
            ? std::to_string(pattern.Words) + " words: " + text.substr(0, ShownBytes) + "..."
            : text;
    shown += "  (UTF-8)";
    if (pattern.Caseless) shown += "  (caseless)";
    Row row;
    row.Name = pattern.Name;
    row.Shown = shown;
    row.Perl = peer;
    row.Re2 = peer;
    return row;
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const Pattern& p : SearchPatterns) rows.push_back(TranslatedRow(p));
    for (const UserPattern& p : UserPatterns) rows.push_back(LogRow(p));
    return rows;
}

// Outcome starts as Agrees and is lowered by the first step that fails. Once CheckRow is done,
// Searcher is set only for engines that still agree, so it must not be dereferenced under another
// verdict. Matches can stay filled after a disagreement.
struct Checked {
    GroupEngine Engine;
    PeerPattern Text;
    Verdict Outcome = Verdict::Agrees;
    std::string Detail;
    size_t Matches = 0;
    std::shared_ptr<GroupSearcher> Searcher;
};

// Takes one engine through choosing the text, compiling and searching, and the verdict names the
// step that stopped it: Unsupported, Rejected or Failed. Exceptions end here, so one engine cannot
// stop the row. Agrees from this function means only that the search finished; CheckRow does the
// comparison. spans is filled only on success.
Checked RunOne(const GroupEngine& engine, const Row& row, std::string_view subject,
               std::vector<Span>& spans) {
    Checked c;
    c.Engine = engine;
    const std::optional<PeerPattern>& text = engine.Syntax == Dialect::Re2 ? row.Re2 : row.Perl;
    if (!text) {
        c.Outcome = Verdict::Unsupported;
        c.Detail = row.Unsupported;
        return c;
    }
    c.Text = *text;
    try {
        c.Searcher = engine.Make(c.Text);
    } catch (const std::exception& e) {
        c.Outcome = Verdict::Rejected;
        c.Detail = e.what();
        return c;
    }
    try {
        spans = c.Searcher->FindAll(subject);
        // Spans lie flat, one slot for the match plus one per group. With 2 groups each match
        // takes 3 slots, so 12 spans are 4 matches.
        c.Matches = spans.size() / (static_cast<size_t>(c.Searcher->Groups()) + 1);
    } catch (const std::exception& e) {
        c.Outcome = Verdict::Failed;
        c.Detail = e.what();
        c.Searcher.reset();
    }
    return c;
}

// The unset marker is tested first, since its fields are not a real position. Other spans print as
// half-open intervals: Pos 5 and Len 3 give [5,8).
std::string Describe(Span s) {
    if (s == UnsetGroup) return "unset";
    return "[" + std::to_string(s.Pos) + "," + std::to_string(s.Pos + s.Len) + ")";
}

// How a peer's matches and groups differ from the reference's, or nullopt.
std::optional<std::string> Difference(const Checked& reference, const std::vector<Span>& expected,
                                      const Checked& peer, const std::vector<Span>& actual) {
    const int groups = reference.Searcher->Groups();
    // Group counts must match before the spans are compared, because both lists are then read with
    // the same number of slots per match.
    if (peer.Searcher->Groups() != groups) {
        return peer.Engine.Name + " counts " + std::to_string(peer.Searcher->Groups()) +
               " groups, " + std::string(GroupReference) + " " + std::to_string(groups);
    }
    const std::optional<size_t> at = FirstDifference(expected, actual);
    if (!at) return std::nullopt;
    const size_t width = static_cast<size_t>(groups) + 1;
    // The flat index is split into match and group, both counted from 0: with 2 groups the width
    // is 3, so index 7 is match #2, group 1. The index may lie past the end of the shorter list
    // when one engine found more matches, hence the size checks that print "none".
    return peer.Engine.Name + " finds " + std::to_string(peer.Matches) + " matches, " +
           std::string(GroupReference) + " " + std::to_string(reference.Matches) +
           "; first difference at match #" + std::to_string(*at / width) + ", group " +
           std::to_string(*at % width) + ": " + std::string(GroupReference) + " " +
           (*at < expected.size() ? Describe(expected[*at]) : "none") + ", " + peer.Engine.Name +
           " " + (*at < actual.size() ? Describe(actual[*at]) : "none");
}

// Runs the engines in the given order and compares each peer with the reference. The reference
// engine must come first: its spans are kept for the whole row and results.front() is taken as its
// outcome, while a peer's spans last for one iteration.
std::vector<Checked> CheckRow(const Row& row, std::string_view subject,
                              const std::vector<GroupEngine>& engines) {
    std::vector<Checked> results;
    std::vector<Span> reference;
    for (const GroupEngine& engine : engines) {
        std::vector<Span> spans;
        Checked c = RunOne(engine, row, subject, engine.Name == GroupReference ? reference : spans);
        if (engine.Name != GroupReference && c.Outcome == Verdict::Agrees) {
            const bool referenceOk = !results.empty() && results.front().Outcome == Verdict::Agrees;
            const std::optional<std::string> difference =
                referenceOk ? Difference(results.front(), reference, c, spans)
                            : std::optional<std::string>(
                                  "no reference: " + std::string(GroupReference) + " failed");
            if (difference) {
                // Without a working reference nothing can be said about a peer's matches, so it is
                // marked Failed and not counted as a disagreement.
                c.Outcome = referenceOk ? Verdict::Disagrees : Verdict::Failed;
                c.Detail = *difference;
                // Frees the compiled searcher at once, as only agreeing engines are timed.
                // Difference has already read its group count.
                c.Searcher.reset();
            }
        }
        results.push_back(std::move(c));
    }
    return results;
}

void PrintRow(std::ostream& log, const Row& row, const std::vector<Checked>& checked) {
    log << std::left << std::setw(NameColumn) << row.Name;
    for (const Checked& c : checked) {
        const std::string cell = c.Outcome == Verdict::Agrees ? std::to_string(c.Matches)
                                                              : std::string(VerdictName(c.Outcome));
        // setw applies to the next output only, so the width is set again for every cell, while
        // std::left stays in force on the stream.
        log << ' ' << std::setw(EngineColumn) << cell;
    }
    log << '\n';
    // Details come in a second pass, so they stand below the finished table line and do not break
    // its columns.
    for (const Checked& c : checked) {
        if (c.Outcome == Verdict::Disagrees) {
            log << "!!! DISAGREEMENT on user/" << row.Name << ": " << c.Detail << '\n';
        } else if (c.Outcome != Verdict::Agrees) {
            log << "    user/" << row.Name << " / " << c.Engine.Name << ": "
                << VerdictName(c.Outcome) << ": " << c.Detail << '\n';
        }
    }
}

// The lambda holds its own shared_ptr, which keeps the searcher alive after the row's results are
// destroyed. subject is only a view, so its text must last until the benchmarks have run.
void RegisterRead(const std::string& name, std::shared_ptr<GroupSearcher> searcher,
                  std::string_view subject) {
    benchmark::RegisterBenchmark(name.c_str(), [searcher, subject](benchmark::State& state) {
        try {
            for (auto _ : state) benchmark::DoNotOptimize(searcher->ReadAll(subject));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(subject.size()));
    })->Unit(benchmark::kMillisecond);
}

void RegisterRow(const Row& row, const std::vector<Checked>& checked, std::string_view subject) {
    benchmark::AddCustomContext("user:" + row.Name, row.Shown);
    for (const Checked& c : checked) {
        const std::string suffix = row.Name + "/" + c.Engine.Name;
        if (c.Outcome == Verdict::Agrees) {
            RegisterRead("user/" + suffix, c.Searcher, subject);
        } else if (c.Outcome == Verdict::Disagrees) {
            const std::string message = "disagrees with pattern: " + c.Detail;
            benchmark::RegisterBenchmark(("user/" + suffix).c_str(),
                                         [message](benchmark::State& state) {
                                             // The error is set before the loop, which then runs
                                             // zero times; the entry stays in the report with the
                                             // message in place of a time.
                                             state.SkipWithError(message.c_str());
                                             for (auto _ : state) {
                                             }
                                         });
        }
        // Compile time needs a text the engine accepted, not a correct search, so engines that
        // disagreed or failed while searching are still measured here.
        if (c.Outcome == Verdict::Unsupported || c.Outcome == Verdict::Rejected) continue;
        benchmark::RegisterBenchmark(
            ("user-compile/" + suffix).c_str(),
            [compile = c.Engine.CompileOnly, text = c.Text](benchmark::State& state) {
                for (auto _ : state) compile(text);
            })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

void PrepareUserSuite(std::string_view text, size_t logBytes, std::ostream& log,
                      bool registerBenchmarks, SuiteReport& report) {
    // Static because the registered benchmarks keep views of it and run after this function
    // returns. It is built on the first call only; later calls reuse that corpus whatever text and
    // logBytes they pass.
    static const std::string corpus = MakeLogCorpus(text, logBytes, LogCorpusSeed);
    const std::vector<GroupEngine> engines = GroupEngines();
    log << "\ngroups table on " << corpus.size()
        << " bytes of the log corpus: every match and every group against " << GroupReference
        << " (cells: match counts)\n";
    log << std::left << std::setw(NameColumn) << "pattern";
    for (const GroupEngine& engine : engines) {
        log << ' ' << std::setw(EngineColumn) << engine.Name;
    }
    log << '\n';
    std::string order;
    for (const Row& row : Rows()) {
        order.append(order.empty() ? "" : ",").append(row.Name);
        const std::vector<Checked> checked = CheckRow(row, corpus, engines);
        PrintRow(log, row, checked);
        for (const Checked& c : checked) {
            if (c.Outcome == Verdict::Disagrees) ++report.Disagreements;
        }
        // Counts once per row, whereas Disagreements grows by one for each differing engine.
        // front() relies on a non-empty engine list with the reference at its head.
        if (checked.front().Outcome != Verdict::Agrees) ++report.ReferenceErrors;
        if (registerBenchmarks) RegisterRow(row, checked, corpus);
    }
    if (registerBenchmarks) {
        // Publishes the row names in table order, joined by commas, for whoever reads the
        // benchmark output.
        benchmark::AddCustomContext("user_order", order);
        benchmark::AddCustomContext("user_corpus_bytes", std::to_string(corpus.size()));
    }
}

}  // namespace bench
