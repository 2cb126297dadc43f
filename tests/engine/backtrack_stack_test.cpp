// tests/engine/backtrack_stack_test.cpp: the chunked backtracking stack keeps its
// frames, of every kind and with every field, in order across chunk boundaries, in
// both directions, and holds exactly as many entries as its limit allows, wherever the
// limit falls in a chunk.
#include <gtest/gtest.h>

#include <cstdint>

#include "regexpr/backtrack_stack.hpp"

namespace regexpr::detail {
namespace {

// A frame whose kind varies with n and that carries n in every field of its kind.
const char* PositionOf(int32_t n) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(n) + 1);
}

Frame Numbered(int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    switch (n % 4) {
        case 0:
            return Frame::Alternative(u, PositionOf(n));
        case 1:
            return Frame::Fewer(u, PositionOf(n), n, -n);
        case 2:
            return Frame::Slot(n, PositionOf(n));
        default:
            return Frame::LoopMark(u, PositionOf(n));
    }
}

// Checks that `frame` is Numbered(n), field by field.
void ExpectNumbered(const Frame& frame, int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    switch (n % 4) {
        case 0:
            ASSERT_EQ(frame.Kind(), FrameKind::TryAlternative);
            ASSERT_EQ(frame.Alternative(), u);
            ASSERT_EQ(frame.At(), PositionOf(n));
            break;
        case 1:
            ASSERT_EQ(frame.Kind(), FrameKind::TryFewer);
            ASSERT_EQ(frame.Repeat(), u);
            ASSERT_EQ(frame.Start(), PositionOf(n));
            ASSERT_EQ(frame.Count(), n);
            ASSERT_EQ(frame.Unit(), -n);
            break;
        case 2:
            ASSERT_EQ(frame.Kind(), FrameKind::RestoreSlot);
            ASSERT_EQ(frame.Slot(), n);
            ASSERT_EQ(frame.Saved(), PositionOf(n));
            break;
        default:
            ASSERT_EQ(frame.Kind(), FrameKind::RestoreLoopMark);
            ASSERT_EQ(frame.Loop(), u);
            ASSERT_EQ(frame.Saved(), PositionOf(n));
            break;
    }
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
        ASSERT_NO_FATAL_FAILURE(ExpectNumbered(stack.Back(), n)) << "at " << n;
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
