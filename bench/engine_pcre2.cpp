// bench/engine_pcre2.cpp: PCRE2 (8-bit) as a peer, interpreted and JIT-compiled.
// Registers "pcre2" and "pcre2-jit", for whole matches and for the groups table; nothing is
// exported. Patterns are compiled with PCRE2_DOTALL (our dot matches a line feed) and
// PCRE2_CASELESS under modifier i; the UTF-8 rows with PCRE2_UTF and without PCRE2_DOTALL. CMake
// defines PCRE2_CODE_UNIT_WIDTH=8 for this file, as pcre2.h requires.
#include <pcre2.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine.hpp"
#include "groups.hpp"
#include "scan.hpp"

namespace bench {
namespace {

// The JIT's own stack: it starts small and may grow to this size, which the deep
// subject needs (one frame per pass through its loop); the default 32 KiB would fail.
constexpr size_t JitStackStart = 32 * 1024;
constexpr size_t JitStackMax = size_t{1} << 30;

// PCRE2's default limits stop the interpreter on the deep subject; the other engines
// are measured without limits, so these are lifted to the largest values allowed.
constexpr uint32_t NoLimit = std::numeric_limits<uint32_t>::max();

std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

struct CodeFree {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct JitStackFree {
    void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

std::unique_ptr<pcre2_code, CodeFree> CompilePattern(const PeerPattern& pattern, bool jit) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t options = (pattern.DotAll ? PCRE2_DOTALL : 0) |
                             (pattern.Caseless ? PCRE2_CASELESS : 0) |
                             (pattern.Utf8 ? PCRE2_UTF : 0);
    std::unique_ptr<pcre2_code, CodeFree> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.Text.data()), pattern.Text.size(),
                      options, &error, &offset, nullptr));
    if (!code) {
        throw std::runtime_error("pcre2_compile: " + ErrorMessage(error) + " at offset " +
                                 std::to_string(offset));
    }
    if (jit) {
        const int rc = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
        if (rc != 0) throw std::runtime_error("pcre2_jit_compile: " + ErrorMessage(rc));
    }
    return code;
}

template <bool Jit>
class Pcre2Searcher : public ScanSearcher<Pcre2Searcher<Jit>> {
  public:
    explicit Pcre2Searcher(const PeerPattern& pattern)
        : Code(CompilePattern(pattern, Jit)),
          Utf8(pattern.Utf8),
          Data(pcre2_match_data_create_from_pattern(Code.get(), nullptr)),
          Context(pcre2_match_context_create(nullptr)) {
        if (!Data || !Context) throw std::bad_alloc();
        pcre2_set_match_limit(Context.get(), NoLimit);
        pcre2_set_depth_limit(Context.get(), NoLimit);
        if constexpr (Jit) {
            Stack.reset(pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr));
            if (!Stack) throw std::bad_alloc();
            pcre2_jit_stack_assign(Context.get(), nullptr, Stack.get());
        }
    }

    std::optional<Span> Next(std::string_view subject, size_t from) {
        const auto text = reinterpret_cast<PCRE2_SPTR>(subject.data());
        // In UTF mode the first search of a walk checks the whole subject; the rest skip
        // the check, which would otherwise read the subject again on every call.
        const uint32_t check = Utf8 && from > 0 ? PCRE2_NO_UTF_CHECK : 0;
        const int rc = Jit ? pcre2_jit_match(Code.get(), text, subject.size(), from, check,
                                             Data.get(), Context.get())
                           : pcre2_match(Code.get(), text, subject.size(), from, check, Data.get(),
                                         Context.get());
        if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
        if (rc < 0) throw std::runtime_error("pcre2 match: " + ErrorMessage(rc));
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(Data.get());
        return Span{ovector[0], ovector[1] - ovector[0]};
    }

    // One code point after an empty match in UTF mode, where PCRE2 may not be started
    // inside a character; the subject is valid UTF-8, as the first search checked.
    size_t StepAfterEmpty(std::string_view subject, size_t at) const {
        return StepOverCharacter(subject, at, Utf8);
    }

    pcre2_code* CodeOf() const { return Code.get(); }
    // The last match's offsets: two per group, PCRE2_UNSET for a group that took no part.
    const PCRE2_SIZE* Ovector() const { return pcre2_get_ovector_pointer(Data.get()); }

  private:
    std::unique_ptr<pcre2_code, CodeFree> Code;
    bool Utf8;
    std::unique_ptr<pcre2_match_data, MatchDataFree> Data;
    std::unique_ptr<pcre2_match_context, MatchContextFree> Context;
    std::unique_ptr<pcre2_jit_stack, JitStackFree> Stack;
};

const bool RegisteredInterpreter = RegisterEngine({
    .Name = "pcre2",
    .Rank = 10,
    .Syntax = Dialect::Perl,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<Pcre2Searcher<false>>(p);
    },
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p, false); },
    .SurvivesDeepSubjects = true,
});

const bool RegisteredJit = RegisterEngine({
    .Name = "pcre2-jit",
    .Rank = 11,
    .Syntax = Dialect::Perl,
    .Make = [](const PeerPattern& p) -> std::unique_ptr<Searcher> {
        return std::make_unique<Pcre2Searcher<true>>(p);
    },
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p, true); },
    .SurvivesDeepSubjects = true,
});

// The groups table's PCRE2: the same compiled pattern, every group read from the
// ovector after each match.
template <bool Jit>
class Pcre2GroupSearcher : public ScanGroups<Pcre2GroupSearcher<Jit>> {
  public:
    explicit Pcre2GroupSearcher(const PeerPattern& pattern) : Whole(pattern) {
        uint32_t count = 0;
        pcre2_pattern_info(Whole.CodeOf(), PCRE2_INFO_CAPTURECOUNT, &count);
        Count = static_cast<int>(count);
    }

    int Groups() const override { return Count; }

    bool Next(std::string_view subject, size_t from, std::vector<Span>& groups) {
        if (!Whole.Next(subject, from)) return false;
        const PCRE2_SIZE* ovector = Whole.Ovector();
        for (size_t g = 0; g < groups.size(); ++g) {
            const PCRE2_SIZE start = ovector[2 * g];
            groups[g] = start == PCRE2_UNSET ? UnsetGroup : Span{start, ovector[2 * g + 1] - start};
        }
        return true;
    }

    size_t StepAfterEmpty(std::string_view subject, size_t at) const {
        return Whole.StepAfterEmpty(subject, at);
    }

  private:
    Pcre2Searcher<Jit> Whole;
    int Count = 0;
};

template <bool Jit>
std::unique_ptr<GroupSearcher> MakeGroups(const PeerPattern& p) {
    return std::make_unique<Pcre2GroupSearcher<Jit>>(p);
}

const bool RegisteredGroupInterpreter = RegisterGroupEngine({
    .Name = "pcre2",
    .Rank = 10,
    .Syntax = Dialect::Perl,
    .Make = MakeGroups<false>,
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p, false); },
});

const bool RegisteredGroupJit = RegisterGroupEngine({
    .Name = "pcre2-jit",
    .Rank = 11,
    .Syntax = Dialect::Perl,
    .Make = MakeGroups<true>,
    .CompileOnly = [](const PeerPattern& p) { CompilePattern(p, true); },
});

}  // namespace
}  // namespace bench
