// bench/suite.cpp: implements suite.hpp.
// Private: the verification of one pattern across the engines, the verdict table, and the
// benchmark bodies (each captures shared state so that it outlives registration).
#include "suite.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "engine.hpp"
#include "patterns.hpp"
#include "regexpr/regex.hpp"
#include "tests/differential/utf8_text.hpp"
#include "threads.hpp"
#include "user_suite.hpp"
#include "verify.hpp"

namespace bench {
namespace {

// Width of the pattern column in the verdict table.
constexpr int NameColumn = 20;

// Width of each engine column in the verdict table.
constexpr int EngineColumn = 13;

// One engine's result for one pattern, carried from the check through the printed table to
// registration. In a finished row Subject is set just where Outcome is Agrees; the other verdicts
// leave it empty, so code that times a pair has to test Outcome first.
struct Checked {
    EngineInfo Engine;
    PeerPattern Text;
    // Agrees is the starting value and at first means no more than "nothing went wrong yet"; the
    // callers compare the spans and may lower it.
    Verdict Outcome = Verdict::Agrees;
    std::string Detail;  // why the pair is not measured, or the difference found
    size_t Matches = 0;
    std::shared_ptr<Searcher> Subject;  // kept for timing when the pair agrees
};

// Compiles and runs one engine on a pattern already in its dialect; the verdict is
// Agrees until compared.
Checked RunPrepared(const EngineInfo& engine, PeerPattern text, std::string_view subject,
                    std::vector<Span>& spans) {
    Checked c;
    c.Engine = engine;
    // The text is stored before compiling because Make reads it from here and RegisterCompile
    // later takes its copy from here.
    c.Text = std::move(text);
    try {
        // Handlers are tried in order, so the narrower Unsupported has to stand before
        // std::exception, or a pattern the engine cannot express could be reported as Rejected.
        c.Subject = engine.Make(c.Text);
    } catch (const Unsupported& e) {
        c.Outcome = Verdict::Unsupported;
        c.Detail = e.what();
        return c;
    } catch (const std::exception& e) {
        c.Outcome = Verdict::Rejected;
        c.Detail = e.what();
        return c;
    }
    // A separate try block tells a failure while searching (Failed) from one while compiling
    // (Rejected). RegisterPattern relies on that: a Failed pair did compile, so its compilation
    // can still be timed.
    try {
        spans = c.Subject->FindMatches(subject);
        c.Matches = spans.size();
    } catch (const std::exception& e) {
        c.Outcome = Verdict::Failed;
        c.Detail = e.what();
        // Dropping the searcher keeps the rule that a pair which cannot be timed holds none. If
        // FindMatches threw, spans keeps what the caller passed in.
        c.Subject.reset();
    }
    return c;
}

// Translates, compiles and runs one engine; the verdict is Agrees until compared.
Checked RunOne(const EngineInfo& engine, const Pattern& pattern, std::string_view subject,
               std::vector<Span>& spans) {
    PeerPattern text;
    try {
        // Translation comes before compiling, so an Unsupported thrown here ends with an empty
        // Text and no searcher. That row is logged, but RegisterPattern registers nothing for it.
        text = Translate(pattern.Expression, pattern.Caseless, engine.Syntax);
    } catch (const Unsupported& e) {
        Checked c;
        c.Engine = engine;
        c.Outcome = Verdict::Unsupported;
        c.Detail = e.what();
        return c;
    }
    return RunPrepared(engine, std::move(text), subject, spans);
}

// Runs every engine on the subject and compares each with this engine, which comes
// first in rank order.
std::vector<Checked> CheckPattern(const Pattern& pattern, std::string_view subject,
                                  const std::vector<EngineInfo>& engines) {
    std::vector<Checked> results;
    // Filled when the loop reaches ReferenceEngine and read for the engines after it. The
    // reference therefore has to come first in engines; a peer met earlier would find results
    // empty and be marked Failed.
    std::vector<Span> reference;
    for (const EngineInfo& engine : engines) {
        if (engine.Name == ReferenceEngine) {
            results.push_back(RunOne(engine, pattern, subject, reference));
            continue;
        }
        std::vector<Span> spans;
        Checked c = RunOne(engine, pattern, subject, spans);
        const bool referenceOk = !results.empty() && results.front().Outcome == Verdict::Agrees;
        // With no reference spans there is nothing to agree with. If the reference failed and a
        // peer found 40 matches, comparing against the empty list would report a disagreement; the
        // peer becomes Failed instead, and the pattern counts once, as a reference error.
        if (c.Outcome == Verdict::Agrees && !referenceOk) {
            c.Outcome = Verdict::Failed;
            c.Detail = "no reference: " + std::string(ReferenceEngine) + " failed";
            c.Subject.reset();
        } else if (c.Outcome == Verdict::Agrees && FirstDifference(reference, spans)) {
            c.Outcome = Verdict::Disagrees;
            c.Detail = DescribeDifference(subject, ReferenceEngine, reference, engine.Name, spans);
            c.Subject.reset();
        }
        results.push_back(std::move(c));
    }
    return results;
}

// Writes one table line: the match count where the pair agrees, else the name of the verdict. A
// cell of 0 thus means that the engine ran and found nothing, as the reference did.
void PrintRow(std::ostream& log, std::string_view name, const std::vector<Checked>& row) {
    log << std::left << std::setw(NameColumn) << name;
    for (const Checked& c : row) {
        // The cell is built as one string because setw applies to the next output alone; count and
        // verdict name then pad to the same width.
        std::string cell = c.Outcome == Verdict::Agrees ? std::to_string(c.Matches)
                                                        : std::string(VerdictName(c.Outcome));
        log << ' ' << std::setw(EngineColumn) << cell;
    }
    log << '\n';
}

// Prints the reasons that do not fit in the table, one line for each pair that does not agree.
// Disagreements get the "!!!" mark so that they stand out from engines that merely could not take
// part.
void PrintNotes(std::ostream& log, std::string_view name, const std::vector<Checked>& row) {
    for (const Checked& c : row) {
        if (c.Outcome == Verdict::Agrees) continue;
        if (c.Outcome == Verdict::Disagrees) {
            log << "!!! DISAGREEMENT on " << name << ": " << c.Detail << '\n';
        } else {
            log << "    " << name << " / " << c.Engine.Name << ": " << VerdictName(c.Outcome)
                << ": " << c.Detail << '\n';
        }
    }
}

// Registers a timed global search. The body runs long after the row it came from is gone, so it
// holds the searcher by shared_ptr; subject is just a view, and its characters must live until the
// benchmarks have run.
void RegisterSearch(const std::string& name, std::shared_ptr<Searcher> searcher,
                    std::string_view subject) {
    benchmark::RegisterBenchmark(name.c_str(), [searcher, subject](benchmark::State& state) {
        size_t matches = 0;
        // An engine that passed verification may still throw here; catching it turns this one
        // benchmark into an errored entry and lets the rest of the run go on.
        try {
            for (auto _ : state) {
                matches = searcher->CountMatches(subject);
                benchmark::DoNotOptimize(matches);
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        // Bytes are iterations times subject size, so 10 passes over 16 MiB report 160 MiB
        // processed. The matches counter is the count of the last pass, not a sum over passes.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(subject.size()));
        state.counters["matches"] = static_cast<double>(matches);
    })->Unit(benchmark::kMillisecond);
}

// Registers a benchmark that does nothing but report message, so that a disagreement shows in the
// results under the name its timing would have had. The message is captured by value because the
// caller's string is a temporary.
void RegisterError(const std::string& name, const std::string& message) {
    benchmark::RegisterBenchmark(name.c_str(), [message](benchmark::State& state) {
        // SkipWithError comes before the loop, which then runs zero times.
        state.SkipWithError(message.c_str());
        for (auto _ : state) {
        }
    });
}

// Times compilation alone. It copies the function and the text out of c, which is destroyed before
// the benchmarks run; the caller must have checked that CompileOnly is set.
void RegisterCompile(const std::string& name, const Checked& c) {
    benchmark::RegisterBenchmark(name.c_str(), [compile = c.Engine.CompileOnly,
                                                text = c.Text](benchmark::State& state) {
        for (auto _ : state) compile(text);
    })->Unit(benchmark::kMicrosecond);
}

// Turns a verified row into benchmarks named like search/date/pcre2. Unsupported and Rejected
// pairs get none; Failed ones get no search entry.
void RegisterPattern(const Pattern& pattern, const std::vector<Checked>& row,
                     std::string_view subject) {
    benchmark::AddCustomContext(
        "pattern:" + std::string(pattern.Name),
        std::string(pattern.Expression) + (pattern.Caseless ? "  (modifier i)" : ""));
    for (const Checked& c : row) {
        const std::string suffix = std::string(pattern.Name) + "/" + c.Engine.Name;
        if (c.Outcome == Verdict::Agrees) {
            RegisterSearch("search/" + suffix, c.Subject, subject);
        } else if (c.Outcome == Verdict::Disagrees) {
            RegisterError("search/" + suffix, "disagrees with regexpr: " + c.Detail);
        }
        // These three verdicts have in common that Make succeeded, so compiling the text again is
        // expected to work. Engines without a CompileOnly function are passed over.
        if (c.Outcome == Verdict::Agrees || c.Outcome == Verdict::Disagrees ||
            c.Outcome == Verdict::Failed) {
            if (c.Engine.CompileOnly) RegisterCompile("compile/" + suffix, c);
        }
    }
}

// The deep subject has one right answer: a single match over all of it.
void PrepareDeep(std::ostream& log, const std::vector<EngineInfo>& engines, bool registerThem,
                 SuiteReport& report) {
    // Static because the registered searches keep a view of it and run after this function has
    // returned.
    static const std::string subject = MakeDeepSubject(DeepSubjectRepeats);
    // The answer is known beforehand: 524288 times "ab" plus the "x" is 1048577 bytes, so the one
    // span is {0, 1048577}. The reference engine is thus checked like its peers rather than
    // trusted as the measure.
    const std::vector<Span> expected{{0, subject.size()}};
    log << "\ndeep subject: " << DeepPattern.Expression << " on " << subject.size()
        << " bytes of \"ab\"... then \"x\"\n";
    for (const EngineInfo& engine : engines) {
        // A stack overflow would end the whole process and cannot be caught as an exception, so
        // such engines have to be left out before they run.
        if (!engine.SurvivesDeepSubjects) {
            log << "    " << engine.Name << ": not run (its recursion overflows the stack)\n";
            continue;
        }
        std::vector<Span> spans;
        Checked c = RunOne(engine, DeepPattern, subject, spans);
        if (c.Outcome == Verdict::Agrees && FirstDifference(expected, spans)) {
            c.Outcome = Verdict::Disagrees;
            c.Detail = DescribeDifference(subject, "expected", expected, engine.Name, spans);
        }
        if (c.Outcome != Verdict::Agrees) {
            log << "    " << engine.Name << ": " << VerdictName(c.Outcome) << ": " << c.Detail
                << '\n';
            if (engine.Name == ReferenceEngine) ++report.ReferenceErrors;
            continue;
        }
        log << "    " << engine.Name << ": one match over the whole subject\n";
        if (registerThem) RegisterSearch("deep/" + engine.Name, c.Subject, subject);
    }
}

// Times SetInputString alone. The engine object is made once, before the timed loop, so its
// construction is not in the figure; corpus is a view and must still exist when the benchmark
// runs.
void RegisterInputCopy(std::string_view corpus) {
    benchmark::RegisterBenchmark("input-copy/regexpr", [corpus](benchmark::State& state) {
        regexpr::Regex engine;
        for (auto _ : state) engine.SetInputString(corpus);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(corpus.size()));
    })->Unit(benchmark::kMillisecond);
}

// The engines of the UTF-8 table: ours through Pattern, which takes PCRE2's syntax as it
// stands, first as the reference, then PCRE2 interpreted and JIT-compiled.
constexpr std::string_view Utf8Reference = "pattern-extended";
constexpr std::array<std::string_view, 3> Utf8Engines = {Utf8Reference, "pcre2", "pcre2-jit"};

// The UTF-8 rows: every engine on the UTF-8 corpus, checked against ours; those that
// agree are registered as utf8/<row>/<engine>.
void PrepareUtf8(std::ostream& log, const std::vector<EngineInfo>& all, bool registerThem,
                 SuiteReport& report) {
    // Static for the same reason as the deep subject: registered searches view it after this
    // function returns. It is made in a verify-only run too, since the checks search it.
    static const std::string corpus =
        differential::GenerateUtf8Text(Utf8CorpusBytes, Utf8CorpusSeed);
    // The outer loop goes over Utf8Engines, so the order of that array decides the columns and
    // puts the reference first, whatever the order of all. A name that all does not hold simply
    // gets no column.
    std::vector<EngineInfo> engines;
    for (std::string_view name : Utf8Engines) {
        for (const EngineInfo& engine : all) {
            if (engine.Name == name) engines.push_back(engine);
        }
    }
    log << "\nUTF-8 rows on " << corpus.size() << " bytes of mixed UTF-8 text, against "
        << Utf8Reference << " (cells: match counts)\n";
    log << std::left << std::setw(NameColumn) << "pattern";
    for (const EngineInfo& engine : engines) log << ' ' << std::setw(EngineColumn) << engine.Name;
    log << '\n';
    std::string order;
    for (const Utf8Pattern& pattern : Utf8Patterns) {
        order.append(order.empty() ? "" : ",").append(pattern.Name);
        // The expression is not passed through Translate: these engines read the same syntax, so
        // one text is built for the row and copied into each RunPrepared call.
        const PeerPattern text{.Text = std::string(pattern.Expression),
                               .Caseless = pattern.Caseless,
                               .Utf8 = pattern.Utf8,
                               .DotAll = false};
        std::vector<Checked> row;
        std::vector<Span> reference;
        for (const EngineInfo& engine : engines) {
            std::vector<Span> spans;
            Checked c = RunPrepared(engine, text, corpus, spans);
            if (engine.Name == Utf8Reference) {
                // Must happen before the peers' turn, as they are compared with this list.
                reference = spans;
                if (c.Outcome != Verdict::Agrees) ++report.ReferenceErrors;
            } else if (c.Outcome == Verdict::Agrees && FirstDifference(reference, spans)) {
                c.Outcome = Verdict::Disagrees;
                c.Detail = DescribeDifference(corpus, Utf8Reference, reference, engine.Name, spans);
                c.Subject.reset();
                ++report.Disagreements;
            }
            row.push_back(std::move(c));
        }
        PrintRow(log, pattern.Name, row);
        PrintNotes(log, pattern.Name, row);
        // A verify-only run still checks and logs each row, and stops here before anything is
        // registered.
        if (!registerThem) continue;
        benchmark::AddCustomContext("utf8:" + std::string(pattern.Name),
                                    std::string(pattern.Expression) +
                                        (pattern.Utf8 ? "  (UTF-8)" : "  (bytes)") +
                                        (pattern.Caseless ? "  (caseless)" : ""));
        for (const Checked& c : row) {
            const std::string name = "utf8/" + std::string(pattern.Name) + "/" + c.Engine.Name;
            // The other verdicts appear in the log notes alone. Unlike RegisterPattern, this table
            // times searching and not compilation.
            if (c.Outcome == Verdict::Agrees) {
                RegisterSearch(name, c.Subject, corpus);
            } else if (c.Outcome == Verdict::Disagrees) {
                RegisterError(name,
                              "disagrees with " + std::string(Utf8Reference) + ": " + c.Detail);
            }
        }
    }
    if (registerThem) {
        benchmark::AddCustomContext("utf8_order", order);
        benchmark::AddCustomContext("utf8_corpus_bytes", std::to_string(corpus.size()));
    }
}

}  // namespace

// Shows translation only: nothing is compiled or searched, so a text listed here may still be
// rejected by its engine.
void ListTranslations(std::ostream& out) {
    const std::vector<EngineInfo> engines = Engines();
    auto list = [&](const Pattern& pattern) {
        out << pattern.Name << ": " << pattern.Expression
            << (pattern.Caseless ? "  (modifier i)" : "") << '\n';
        for (const EngineInfo& engine : engines) {
            out << "    " << std::left << std::setw(EngineColumn) << engine.Name;
            try {
                const PeerPattern peer =
                    Translate(pattern.Expression, pattern.Caseless, engine.Syntax);
                out << peer.Text << (peer.Caseless ? "  (caseless)" : "") << '\n';
            } catch (const std::exception& e) {
                // The reason takes the place of the text, so one untranslatable pattern does not
                // cut the listing short.
                out << "(" << e.what() << ")\n";
            }
        }
    };
    for (const Pattern& pattern : SearchPatterns) list(pattern);
    list(DeepPattern);
}

// Verifies and registers table by table, with the same report passed to each part so that its
// counts add up. The checks run whether or not registerBenchmarks is set; the flag governs just
// what is handed to Google Benchmark.
SuiteReport PrepareSuite(std::string_view corpus, std::ostream& log, bool registerBenchmarks,
                         size_t logBytes) {
    SuiteReport report;
    const std::vector<EngineInfo> engines = Engines();
    log << "verification: whole matches of every engine against " << ReferenceEngine << " on "
        << corpus.size() << " bytes (cells: match counts)\n";
    log << std::left << std::setw(NameColumn) << "pattern";
    for (const EngineInfo& engine : engines) log << ' ' << std::setw(EngineColumn) << engine.Name;
    log << '\n';

    // Joins the names in table order, as in "literal,literal-mixed,literal-ci", so that a reader
    // of the output can restore the order of the rows.
    std::string order;
    for (const Pattern& pattern : SearchPatterns) {
        order.append(order.empty() ? "" : ",").append(pattern.Name);
    }
    if (registerBenchmarks) benchmark::AddCustomContext("pattern_order", order);

    for (const Pattern& pattern : SearchPatterns) {
        const std::vector<Checked> row = CheckPattern(pattern, corpus, engines);
        PrintRow(log, pattern.Name, row);
        for (const Checked& c : row) {
            // Counts pairs, not patterns: two peers that differ on one pattern add 2.
            if (c.Outcome == Verdict::Disagrees) ++report.Disagreements;
        }
        // The front of the row is the reference engine, so engines must not be empty and must
        // start with it. When it fails, its peers are Failed rather than Disagrees, and the
        // pattern adds 1 here and nothing above.
        if (row.front().Outcome != Verdict::Agrees) ++report.ReferenceErrors;
        PrintNotes(log, pattern.Name, row);
        // Registration copies the shared pointers it needs; the row then dies with this pass,
        // which frees the searchers that no benchmark holds.
        if (registerBenchmarks) RegisterPattern(pattern, row, corpus);
    }
    PrepareDeep(log, engines, registerBenchmarks, report);
    PrepareUtf8(log, engines, registerBenchmarks, report);
    PrepareUserSuite(corpus, logBytes, log, registerBenchmarks, report);
    if (registerBenchmarks) {
        RegisterInputCopy(corpus);
        RegisterThreadBenchmarks(corpus);
        benchmark::AddCustomContext("corpus_bytes", std::to_string(corpus.size()));
    }
    log << '\n' << std::flush;
    return report;
}

}  // namespace bench
