// Tests of the emitter and the set builder below the parser: a growing emitter writes what
// the sizing and writing passes write, ranges joined a word at a time mark and count what
// adding their characters one by one would, a small set lists its members in order, and a
// whole map written at once is what its members make.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "regexpr/emitter.hpp"
#include "regexpr/program.hpp"
#include "regexpr/set_builder.hpp"

namespace regexpr::detail {
namespace {

using namespace program;

// A few nodes of every kind of append, so that a small buffer grows in the middle of them.
void EmitSample(Emitter& emitter) {
    const std::array<uint8_t, 3> text{'a', 'b', 'c'};
    for (int i = 0; i < 40; ++i) {
        const Node literal = emitter.AppendTextNode(LITERAL, text);
        emitter.InsertNode(STARSIMPLE, literal, NodeHeaderSize);
        emitter.AppendNumberNode(GROUPOPENWIDE, 300 + i);
        emitter.AppendByte(static_cast<uint8_t>(i));
        emitter.LinkTail(literal, emitter.AppendNode(EMPTY));
    }
}

TEST(Emitter, GrowingWritesWhatTheTwoPassesWrite) {
    Emitter sizing;
    EmitSample(sizing);
    std::vector<uint8_t> counted(static_cast<size_t>(sizing.Size()));
    Emitter writing(counted);
    EmitSample(writing);
    ASSERT_EQ(writing.Size(), sizing.Size());

    for (const size_t capacity : {size_t{1}, size_t{7}, size_t{4096}}) {
        Emitter growing(ProgramSizeMax, capacity);
        EmitSample(growing);
        ASSERT_EQ(growing.Size(), sizing.Size()) << "capacity " << capacity;
        const std::unique_ptr<uint8_t[]> program = growing.TakeProgram();
        EXPECT_EQ(std::vector<uint8_t>(program.get(), program.get() + growing.Size()), counted)
            << "capacity " << capacity;
    }
}

TEST(Emitter, SizingAndGrowingStopAtTheSameSize) {
    Emitter sizing;
    EmitSample(sizing);
    const int64_t limit = sizing.Size() - 1;
    auto stopCode = [](Emitter& emitter) {
        try {
            EmitSample(emitter);
        } catch (const CompileStop& stop) {
            return stop.Code;
        }
        return ErrorCode::None;
    };
    Emitter sizingBelow(limit);
    EXPECT_EQ(stopCode(sizingBelow), ErrorCode::ProgramTooBig);
    Emitter growingBelow(limit, 16);
    EXPECT_EQ(stopCode(growingBelow), ErrorCode::ProgramTooBig);
    Emitter growingAt(limit + 1, 16);
    EXPECT_EQ(stopCode(growingAt), ErrorCode::None);
}

// Ranges at and across the ends of the 64-bit words, over a map that already holds some
// of their members.
TEST(MarkRange, MarksAndCountsAsOneCharacterAtATime) {
    struct Case {
        int First;
        int Last;
    };
    constexpr Case Cases[] = {{0, 0},   {63, 63},   {63, 64},   {0, 63},    {64, 127}, {60, 70},
                              {1, 255}, {127, 128}, {191, 193}, {255, 255}, {0, 255},  {97, 122}};
    for (const Case& c : Cases) {
        CharSet map{};
        for (int member : {5, 64, 100, 200}) BitmapSet(map.data(), static_cast<uint8_t>(member));
        CharSet expected = map;
        int32_t newMembers = 0;
        for (int ch = c.First; ch <= c.Last; ++ch) {
            if (!BitmapHas(expected.data(), static_cast<uint8_t>(ch))) ++newMembers;
            BitmapSet(expected.data(), static_cast<uint8_t>(ch));
        }
        EXPECT_EQ(MarkRange(map, c.First, c.Last), newMembers) << c.First << "-" << c.Last;
        EXPECT_EQ(map, expected) << c.First << "-" << c.Last;
    }
}

// The set node a builder writes: by ranges and maps, or by the same members one by one.
std::vector<uint8_t> WrittenSet(bool nulIsMember, auto addMembers) {
    std::array<uint8_t, 256> flips{};
    for (int c = 0; c < 256; ++c) flips[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    SetBuilder set(flips, nulIsMember);
    Emitter emitter(ProgramSizeMax, 64);
    set.Begin(emitter, SETIN);
    addMembers(set);
    set.Finish(emitter);
    const std::unique_ptr<uint8_t[]> program = emitter.TakeProgram();
    return {program.get(), program.get() + emitter.Size()};
}

TEST(SetBuilder, RangesAndMapsWriteWhatTheirMembersWrite) {
    struct Case {
        int First;
        int Last;
    };
    // Small sets (at most three members) and bitmaps, with and without the member 0.
    constexpr Case Cases[] = {{0, 2},   {62, 64},   {65, 65},  {0, 255},
                              {48, 57}, {120, 140}, {250, 255}};
    for (const bool nul : {false, true}) {
        for (const Case& c : Cases) {
            const auto byRange = WrittenSet(nul, [&](SetBuilder& set) {
                set.AddRange(static_cast<uint8_t>(c.First), static_cast<uint8_t>(c.Last));
            });
            const auto byMap = WrittenSet(nul, [&](SetBuilder& set) {
                CharSet map{};
                for (int ch = c.First; ch <= c.Last; ++ch)
                    BitmapSet(map.data(), static_cast<uint8_t>(ch));
                set.AddMap(map);
            });
            const auto oneByOne = WrittenSet(nul, [&](SetBuilder& set) {
                for (int ch = c.First; ch <= c.Last; ++ch) set.AddChar(static_cast<uint8_t>(ch));
            });
            EXPECT_EQ(byRange, oneByOne) << c.First << "-" << c.Last << " nul " << nul;
            EXPECT_EQ(byMap, oneByOne) << c.First << "-" << c.Last << " nul " << nul;
        }
    }
}

// A set of at most three members lists them in ascending order, the last repeated to fill
// the list, whichever words of the map they lie in.
TEST(SetBuilder, SmallSetListsItsMembersInOrder) {
    struct Case {
        std::vector<int> Members;
        std::array<uint8_t, SmallSetSize> List;
    };
    const Case Cases[] = {
        {{}, {0, 0, 0}},
        {{'a'}, {'a', 'a', 'a'}},
        {{'z', 'a'}, {'a', 'z', 'z'}},
        {{200, 5, 64}, {5, 64, 200}},
        {{63, 64, 65}, {63, 64, 65}},
        {{1, 127, 128}, {1, 127, 128}},
        {{253, 254, 255}, {253, 254, 255}},
    };
    for (const Case& c : Cases) {
        const auto written = WrittenSet(false, [&](SetBuilder& set) {
            for (const int member : c.Members) set.AddChar(static_cast<uint8_t>(member));
        });
        ASSERT_EQ(written.size(), size_t{NodeHeaderSize + SmallSetSize});
        EXPECT_EQ(written[0], SMALLSETIN);
        EXPECT_EQ(std::vector<uint8_t>(written.begin() + NodeHeaderSize, written.end()),
                  std::vector<uint8_t>(c.List.begin(), c.List.end()))
            << "first member " << (c.Members.empty() ? -1 : c.Members[0]);
    }
}

// EmitMap writes what Begin, AddMap and Finish write, for every kind of set, small and
// large, with and without the member 0, under a case flip that is not the identity.
TEST(SetBuilder, EmitMapWritesWhatTheMembersWrite) {
    std::array<uint8_t, 256> flips{};
    for (int c = 0; c < 256; ++c) flips[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) {
        flips[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'a' + 'A');
        flips[static_cast<size_t>(c - 'a' + 'A')] = static_cast<uint8_t>(c);
    }
    const std::vector<std::vector<int>> Maps = {
        {}, {0}, {0, 1, 2}, {0, 1, 2, 3}, {'a'}, {'a', 'b', 'c', 'd'}, {9, 10, 11, 12, 13, 32},
    };
    auto written = [&](bool nul, uint8_t kind, const CharSet& map, bool whole) {
        SetBuilder set(flips, nul);
        Emitter emitter(ProgramSizeMax, 64);
        if (whole) {
            set.EmitMap(emitter, kind, map);
        } else {
            set.Begin(emitter, kind);
            set.AddMap(map);
            set.Finish(emitter);
        }
        const std::unique_ptr<uint8_t[]> program = emitter.TakeProgram();
        return std::vector<uint8_t>(program.get(), program.get() + emitter.Size());
    };
    for (const bool nul : {false, true}) {
        for (const uint8_t kind : {SETIN, SETOUT, SETINCI, SETOUTCI}) {
            for (const std::vector<int>& members : Maps) {
                CharSet map{};
                for (const int member : members)
                    BitmapSet(map.data(), static_cast<uint8_t>(member));
                EXPECT_EQ(written(nul, kind, map, true), written(nul, kind, map, false))
                    << "kind " << int{kind} << " members " << members.size() << " nul " << nul;
            }
            CharSet every{};
            for (uint8_t& byte : every) byte = 0xFF;
            EXPECT_EQ(written(nul, kind, every, true), written(nul, kind, every, false))
                << "kind " << int{kind} << " every member, nul " << nul;
        }
    }
}

}  // namespace
}  // namespace regexpr::detail
