// tests/engine/backtrack_stack_test.cpp: the chunked backtracking stack keeps its
// entries in order across chunk boundaries, in both directions, and holds exactly as
// many entries as its limit allows, wherever the limit falls in a chunk.
#include <gtest/gtest.h>

#include <cstdint>

#include "regexpr/backtrack_stack.hpp"

namespace regexpr::detail {
namespace {

BacktrackStack::Entry Numbered(int32_t n) {
    return {nullptr, static_cast<uint32_t>(n), n, -n, static_cast<uint8_t>(n % 7)};
}

// Pushes entries until the stack refuses one; returns how many it took.
int32_t Fill(BacktrackStack& stack, int32_t from) {
    int32_t n = from;
    while (stack.Push(Numbered(n))) ++n;
    return n - from;
}

// Pops `count` entries, checking that they come back newest first.
void ExpectPops(BacktrackStack& stack, int32_t newest, int32_t count) {
    for (int32_t n = newest; n > newest - count; --n) {
        ASSERT_FALSE(stack.Empty()) << "at " << n;
        const BacktrackStack::Entry& top = stack.Back();
        ASSERT_EQ(top.Count, n);
        ASSERT_EQ(top.Node, static_cast<uint32_t>(n));
        ASSERT_EQ(top.Aux, -n);
        ASSERT_EQ(top.Kind, n % 7);
        stack.Pop();
    }
}

TEST(BacktrackStack, HoldsExactlyItsLimit) {
    // Limits before, at and after chunk boundaries (chunks grow 1024, 2048, 4096...).
    for (const int64_t limit : {0, 1, 1023, 1024, 1025, 3071, 3072, 3073, 20000}) {
        BacktrackStack stack;
        stack.Reset(limit);
        EXPECT_TRUE(stack.Empty());
        EXPECT_EQ(Fill(stack, 0), limit) << "limit " << limit;
        ExpectPops(stack, static_cast<int32_t>(limit) - 1, static_cast<int32_t>(limit));
        EXPECT_TRUE(stack.Empty()) << "limit " << limit;
    }
}

TEST(BacktrackStack, GoesUpAndDownAcrossChunks) {
    BacktrackStack stack;
    stack.Reset(100000);
    ASSERT_TRUE(stack.Push(Numbered(0)));
    // Hover over the boundary between the first two chunks, then go deep and back.
    for (int32_t n = 1; n < 1024; ++n) ASSERT_TRUE(stack.Push(Numbered(n)));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(stack.Push(Numbered(1024)));
        ASSERT_TRUE(stack.Push(Numbered(1025)));
        ExpectPops(stack, 1025, 3);
        ASSERT_TRUE(stack.Push(Numbered(1023)));
    }
    for (int32_t n = 1024; n < 50000; ++n) ASSERT_TRUE(stack.Push(Numbered(n)));
    ExpectPops(stack, 49999, 30000);
    for (int32_t n = 20000; n < 60000; ++n) ASSERT_TRUE(stack.Push(Numbered(n)));
    ExpectPops(stack, 59999, 60000);
    EXPECT_TRUE(stack.Empty());
}

TEST(BacktrackStack, ResetAndReleaseLeaveAnEmptyUsableStack) {
    BacktrackStack stack;
    stack.Reset(1 << 20);
    EXPECT_EQ(Fill(stack, 0), 1 << 20);
    stack.ReleaseAbove(4096);
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(Fill(stack, 0), 1 << 20);
    stack.Reset(5000);
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(Fill(stack, 7), 5000);
    ExpectPops(stack, 5006, 5000);
    EXPECT_TRUE(stack.Empty());
}

}  // namespace
}  // namespace regexpr::detail
