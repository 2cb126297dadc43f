// regexpr/backtrack_frame.hpp: one frame of the matcher's backtracking stack, either
// a choice point to resume or a value to put back when the path that changed it fails.
#pragma once

#include <cstdint>

namespace regexpr::detail {

enum class FrameKind : uint8_t {
    // A chain of alternatives was entered at At(); Alternative() is the next one to
    // try there. The frame stays while a later alternative remains.
    TryAlternative,
    // A simple repeat (the node at Repeat()) began at Start() and last went on after
    // Count() repetitions of Unit() characters each, or, when its operand takes UTF-8
    // characters, of Span() bytes in all; fewer counts remain to try.
    TryFewer,
    // Capture slot Slot() (numbered by the matcher: one for each start and end) held
    // Saved() before a group node set it.
    RestoreSlot,
    // Loop Loop() (an index into the pattern's LOOPBACK offsets) had the mark Saved()
    // before a pass set it.
    RestoreLoopMark,
    // The body of a look-around or atomic group began here; the matcher's record of
    // the running submatch says which and where. Reaching it while undoing means that
    // the body found no match.
    OpenSubmatch,
};

// A frame is one of the five kinds above, built by the constructor of its kind and read
// through the accessors of that kind alone. The stack bound counts frames, so their size
// sets the memory of a runaway search: the layout stays within 24 bytes, which is what
// DefaultBacktrackLimit assumes. Trivial, so that a new chunk of the stack is not
// written before it is used.
class Frame {
  public:
    Frame() = default;

    static Frame Alternative(uint32_t alternative, const char* at) {
        return {FrameKind::TryAlternative, at, alternative, 0, 0};
    }
    static Frame Fewer(uint32_t repeat, const char* start, int32_t count, int32_t unit) {
        return {FrameKind::TryFewer, start, repeat, count, unit};
    }
    static Frame Slot(int32_t slot, const char* saved) {
        return {FrameKind::RestoreSlot, saved, static_cast<uint32_t>(slot), 0, 0};
    }
    static Frame LoopMark(uint32_t loop, const char* saved) {
        return {FrameKind::RestoreLoopMark, saved, loop, 0, 0};
    }
    static Frame Submatch() { return {FrameKind::OpenSubmatch, nullptr, 0, 0, 0}; }

    FrameKind Kind() const { return Tag; }
    // A value to put back, which a path that went on past a submatch keeps.
    bool IsRestore() const {
        return Tag == FrameKind::RestoreSlot || Tag == FrameKind::RestoreLoopMark;
    }

    // TryAlternative: a program offset, and the position to resume from.
    uint32_t Alternative() const { return Ref; }
    const char* At() const { return Position; }
    void SetAlternative(uint32_t alternative) { Ref = alternative; }

    // TryFewer: a program offset, where the repeat began, the count it last took and
    // the length of one repetition.
    uint32_t Repeat() const { return Ref; }
    const char* Start() const { return Position; }
    int32_t Count() const { return Number; }
    int32_t Unit() const { return Length; }
    int32_t Span() const { return Length; }
    void SetCount(int32_t count) { Number = count; }
    void SetSpan(int32_t span) { Length = span; }

    // RestoreSlot and RestoreLoopMark: which slot or loop, and the value to put back.
    int32_t Slot() const { return static_cast<int32_t>(Ref); }
    uint32_t Loop() const { return Ref; }
    const char* Saved() const { return Position; }

  private:
    Frame(FrameKind kind, const char* position, uint32_t ref, int32_t number, int32_t length)
        : Position(position), Ref(ref), Number(number), Length(length), Tag(kind) {}

    const char* Position;  // At, Start or Saved, by kind
    uint32_t Ref;          // Alternative, Repeat, Slot or Loop, by kind
    int32_t Number;        // Count (TryFewer only)
    int32_t Length;        // Unit or Span (TryFewer only)
    FrameKind Tag;
};

static_assert(sizeof(Frame) <= 24, "DefaultBacktrackLimit assumes frames of 24 bytes");

}  // namespace regexpr::detail
