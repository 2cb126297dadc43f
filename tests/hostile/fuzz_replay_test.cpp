// tests/hostile/fuzz_replay_test.cpp: runs the stored fuzz inputs (seed corpus and
// reproducers of past findings) through one fuzz target's entry point and its checks,
// without libFuzzer, in every build. The build links it with one target's source and
// names that target's folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr const char* ReplayFolders[] = {REGEXPR_FUZZ_CORPUS, REGEXPR_FUZZ_REGRESSIONS};

TEST(FuzzReplay, StoredInputsKeepTheInvariants) {
    size_t replayed = 0;
    for (const char* folder : ReplayFolders) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
            // A broken invariant aborts the process: the last name printed is the culprit.
            std::cout << "replaying " << entry.path().string() << std::endl;
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u) << "no stored inputs found";
}

}  // namespace
