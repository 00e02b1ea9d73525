// Where results come from and go to. Code generation makes a result for
// nearly every node it evaluates and drops it as soon as the parent has read
// it; building and destroying the whole object each time cost more than the
// work most nodes do. So a result whose last handle goes is emptied field
// by field (each check is cheap when the field is empty, as it mostly is)
// and kept on its thread for the next request.

#include "asm/EvalResults.hpp"

#include "support/ThreadState.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace velora {

namespace {

// Beyond this many kept results the rest go back to the heap, so that one
// burst of live results does not stay with the thread for good.
constexpr std::size_t kMostKept = 1024;
// A kept result's text keeps its buffer up to this size.
constexpr std::size_t kKeptTextCapacity = 64;

// The kept results of a thread, in room of their full number made once, so
// that handing a result back never allocates and taking or keeping one
// calls nothing; they go back to the heap with the thread.
struct KeptResults {
    KeptResults() = default;
    ~KeptResults()
    {
        for (std::size_t i = 0; i < count; ++i) {
            delete results[i];
        }
    }
    KeptResults(const KeptResults&) = delete;
    KeptResults& operator=(const KeptResults&) = delete;

    std::array<EvalResults*, kMostKept> results;
    std::size_t count = 0;
};

using ThreadKeptResults = ThreadPart<KeptResults, &ThreadState::keptResults>;

// Whether emptying a result takes more than forgetting its one value: what
// most results hold is a value and nothing else.
bool holdsMore(const EvalResults& results)
{
    return results.valueCount() > 1 || !results.code.empty() || results.node || results.waveform ||
           results.element || !results.text.empty() || results.text.capacity() > kKeptTextCapacity;
}

// Empties the rest of a result as a default-made one, keeping the buffers
// that are cheap to keep. Out of line, so that the common way through
// lastHandleGone saves no registers and calls nothing.
[[gnu::noinline]] void emptyTheRest(EvalResults& results)
{
    results.values.clear();
    if (!results.code.empty()) {
        results.code.clear();
    }
    if (results.node) {
        results.node.reset();
    }
    if (results.waveform) {
        results.waveform.reset();
    }
    if (results.text.capacity() > kKeptTextCapacity) {
        std::string().swap(results.text);
    } else {
        results.text.clear();
    }
    if (results.element) {
        results.element.reset();
    }
}

[[gnu::noinline]] void freeResult(EvalResults* results)
{
    delete results;
}

// The thread's first result, and one asked for while all are in use, are
// made anew.
[[gnu::noinline]] EvalResultsHandle makeFreshResult()
{
    // Makes the thread's list, so that results dropped later are kept.
    ThreadKeptResults::forThread();
    return EvalResultsHandle::adopt(new EvalResults());
}

}  // namespace

void lastHandleGone(EvalResults* results) noexcept
{
    // Emptied first: what it holds (records, nodes, waves) goes when the
    // last handle does, as if it were destroyed. A single value is not
    // emptied, only forgotten: the next result overwrites it.
    if (holdsMore(*results)) {
        emptyTheRest(*results);
    }
    results->values.clear();
    results->returned = false;
    // The list was made with the thread's first result (a result dropped
    // on another thread, or while its thread ends, goes to the heap); it
    // has room for every result it keeps.
    KeptResults* list = ThreadKeptResults::existing();
    if (list == nullptr || list->count >= kMostKept) {
        freeResult(results);
        return;
    }
    list->results[list->count++] = results;
}

EvalResultsHandle makeEvalResults()
{
    KeptResults* list = ThreadKeptResults::existing();
    if (list != nullptr && list->count != 0) {
        return EvalResultsHandle::adopt(list->results[--list->count]);
    }
    return makeFreshResult();
}

EvalResultsHandle makeEvalResults(VarType type)
{
    EvalResultsHandle results = makeEvalResults();
    results->setVarType(type);
    return results;
}

}  // namespace velora
