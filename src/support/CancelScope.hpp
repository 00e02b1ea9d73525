#pragma once

#include "support/CancelCallback.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace velora {

struct CompileState;

// Where a compile asks whether to stop. The code generator, the wave
// generator and the planner are handed the hook and poll it in their long
// loops (every evaluated node, the planner's and the optimiser's walks).
// Loops deep in a stage that are handed none ask the hook of the compile on
// their thread through the helpers below: the scanner, every waveform
// function's sample loop, wave-file reading, sample packing, writing the
// image. Walks over the whole program ask every kCancelStride steps
// (CancelCountdown), since a poll reads the clock only every few polls and a
// stage boundary alone would ask too seldom: the planner's graph walks, load
// planning, play-config propagation, cache planning, every optimiser pass,
// register allocation and constant reloading (per use of a constant too),
// the copy of the records for the assembler, the line table, the listing
// and the assembler's two passes. Nothing moves hundreds of megabytes
// without asking: a long AsmList grows in runs (AsmList.hpp) and moves into
// a vector piece by piece (moveInto), the program's pieces ask before each
// piece (AsmPieces.hpp), a shared wave set apart copies its samples piece
// by piece (Signal::cancellableCopy), a vector growing to millions of
// entries grows through pushBackCancellable and a hash map or position
// index of many through reserveCancellable (the wave table's look-ups,
// support/PositionIndex.hpp), and scanning a wave folder asks at every
// entry. The end of a pass whose effects are undone asks between its undos
// (frontend/UndoStack.hpp). The pipeline and the driver ask again
// between stages, so that no stage runs on a program left half-done.

// Unwinds a compile whose host asked it to stop, so that nothing after the
// request runs: no later stage, no assembling of a half-finished program.
// Made, it marks the compile as stopped, so that what the unwinding drops
// waits to be freed after the stop (see ReleaseAfterStop.hpp).
class CompileCancelled : public std::exception {
public:
    CompileCancelled() noexcept { markStopped(); }
    const char* what() const noexcept override { return "The compile was cancelled."; }
};

// Makes a host's cancel hook the hook of the compile on this thread while the
// scope lives. Work deep inside a stage that is handed no hook of its own
// (the scanner, sample loops, wave-file reading, sample packing) asks it
// through stopIfCancelled. Scopes nest; an empty hook leaves the outer one.
class CancelScope {
public:
    explicit CancelScope(const std::weak_ptr<CancelCallback>& hook);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    std::shared_ptr<CancelCallback> hook_;  // kept alive while it is asked
    CompileState& state_;
    CancelCallback* outer_;
};

// Throws CompileCancelled when the hook of this thread's compile asks to stop;
// does nothing without a hook.
void stopIfCancelled();

// Throws CompileCancelled when `hook` is set and asks to stop.
void stopIfCancelled(const std::shared_ptr<CancelCallback>& hook);

// For a loop over many small steps: asks the hook every `stride` steps, so
// that a step costs a count, not a call.
class CancelCountdown {
public:
    explicit CancelCountdown(uint32_t stride) : stride_(stride), left_(stride) {}
    void tick()
    {
        if (--left_ == 0) {
            left_ = stride_;
            stopIfCancelled();
        }
    }

private:
    uint32_t stride_;
    uint32_t left_;
};

// Steps of a walk over program entries or planner nodes between two
// questions to the hook: each step costs a few microseconds at most, and the
// hook reads its clock only every few questions.
inline constexpr uint32_t kCancelStride = 256;

// Elements a loop handles between two questions to the hook: at most a few
// hundred microseconds of the slowest per-sample work, or of touching fresh
// pages, which on some machines cost 60 µs each.
inline constexpr std::size_t kCancelPiece = std::size_t{1} << 14;

// Bytes a loop that only copies or fills memory handles between two
// questions: eight pages, which when fresh cost up to a few hundred
// microseconds on a loaded machine. The hook reads its clock only every few
// questions, so a piece must stay far below the time a stop may take.
inline constexpr std::size_t kCancelPieceBytes = std::size_t{1} << 15;

// Elements of T in such a piece: records of a program list are much larger
// than samples, and as many of them would fill hundreds of fresh pages.
template <typename T>
constexpr std::size_t cancelPieceOf()
{
    return std::max<std::size_t>(1, kCancelPieceBytes / sizeof(T));
}

// Runs body(begin, end) over [0, count) in pieces of at most `piece`
// elements, asking the hook between pieces: work of one piece never asks.
template <typename Body>
void forEachCancellablePiece(std::size_t count, Body&& body, std::size_t piece = kCancelPiece)
{
    for (std::size_t begin = 0; begin < count; begin += piece) {
        if (begin != 0) {
            stopIfCancelled();
        }
        body(begin, begin + std::min(piece, count - begin));
    }
}

template <typename T, typename Allocator>
void reserveCancellable(std::vector<T, Allocator>& to, std::size_t capacity);

// Appends `count` copies of `value` piece by piece.
template <typename T, typename Allocator>
void appendCancellable(std::vector<T, Allocator>& to, std::size_t count, const T& value)
{
    reserveCancellable(to, to.size() + count);
    forEachCancellablePiece(
        count, [&](std::size_t begin, std::size_t end) { to.insert(to.end(), end - begin, value); }, cancelPieceOf<T>());
}

// Appends [first, last) piece by piece.
template <typename T, typename Allocator, std::input_iterator Iterator>
void appendCancellable(std::vector<T, Allocator>& to, Iterator first, Iterator last)
{
    const auto count = static_cast<std::size_t>(last - first);
    reserveCancellable(to, to.size() + count);
    forEachCancellablePiece(
        count,
        [&](std::size_t begin, std::size_t end) {
            to.insert(to.end(), first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(end));
        },
        cancelPieceOf<T>());
}

// Makes room for `capacity` elements. A vector that lacks it moves into the
// new storage piece by piece, where reserve by itself would move every
// element without asking. A stop during that move leaves the elements moved
// out, so it suits vectors that a stop discards.
template <typename T, typename Allocator>
void reserveCancellable(std::vector<T, Allocator>& to, std::size_t capacity)
{
    if (capacity <= to.capacity()) {
        return;
    }
    if (to.size() < cancelPieceOf<T>()) {
        to.reserve(capacity);
        return;
    }
    std::vector<T, Allocator> grown(to.get_allocator());
    grown.reserve(capacity);
    appendCancellable(grown, std::make_move_iterator(to.begin()), std::make_move_iterator(to.end()));
    to.swap(grown);
}

// Appends `value`; a long vector that is full grows to twice its size
// through reserveCancellable.
template <typename T>
void pushBackCancellable(std::vector<T>& to, T&& value)
{
    if (to.size() == to.capacity()) {
        reserveCancellable(to, std::max<std::size_t>(1, 2 * to.size()));
    }
    to.push_back(std::move(value));
}

// Nodes of a hash map that a rehash moves without asking: a node relinked
// in a large table costs a cache miss, so ten milliseconds at most.
inline constexpr std::size_t kRehashedAtOnce = std::size_t{1} << 16;

namespace detail {

// The growth of reserveCancellable below, out of line: the question comes
// before every entry a large table takes, the growth seldom.
template <typename Map>
[[gnu::noinline]] void growHashMapCancellable(Map& map, std::size_t count)
{
    if (map.size() < kRehashedAtOnce) {
        map.reserve(std::max(count, 2 * map.size()));
        return;
    }
    Map grown(0, map.hash_function(), map.key_eq(), map.get_allocator());
    grown.reserve(std::max(count, 4 * map.size()));
    try {
        forEachCancellablePiece(
            map.size(),
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t moved = begin; moved < end; ++moved) {
                    grown.insert(map.extract(map.begin()));
                }
            },
            kCancelStride);
    } catch (...) {
        keepAfterStop(std::move(grown));
        throw;
    }
    map.swap(grown);
}

}  // namespace detail

// Room in a hash map of nodes (std::unordered_map) for `count` entries. A
// map that lacks it grows to at least twice its size, as it would by
// itself; beyond kRehashedAtOnce nodes (a rehash of a few hundred thousand
// takes a tenth of a second) it grows into a fresh map instead, its nodes
// moved over kCancelStride at a time (moving a node allocates nothing),
// asking between pieces. A moved node costs several times a relink, as its
// key is hashed again: such a map grows fourfold, so that it moves seldom.
// A stop during the move leaves the nodes moved so far out of the map, kept
// with the fresh one until after the stop, so it suits maps that a stop
// discards, which nothing reads again (a stop runs no undo of a pass,
// frontend/UndoStack.hpp).
template <typename Map>
    requires requires(Map& map) { map.insert(map.extract(map.begin())); }
void reserveCancellable(Map& map, std::size_t count)
{
    if (static_cast<double>(count) >= static_cast<double>(map.bucket_count()) * map.max_load_factor()) {
        detail::growHashMapCancellable(map, count);
    }
}

// `count` copies of `value`, made piece by piece.
template <typename T>
std::vector<T> filledCancellable(std::size_t count, const T& value)
{
    std::vector<T> filled;
    appendCancellable(filled, count, value);
    return filled;
}

// A copy of [first, last), made piece by piece.
template <typename Iterator>
auto copiedCancellable(Iterator first, Iterator last)
{
    std::vector<typename std::iterator_traits<Iterator>::value_type> copy;
    appendCancellable(copy, first, last);
    return copy;
}

}  // namespace velora
