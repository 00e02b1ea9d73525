// Where results come from and go to. Code generation makes a result for
// nearly every node it evaluates and drops it as soon as the parent has read
// it; building and destroying the whole object each time cost more than the
// work most nodes do. So a result whose last handle goes is emptied field
// by field (each check is cheap when the field is empty, as it mostly is)
// and kept on its thread for the next request.

#include "asm/EvalResults.hpp"

#include "support/ThreadHeapObject.hpp"

#include <vector>

namespace velora {

namespace {

// Beyond this many kept results the rest go back to the heap, so that one
// burst of live results does not stay with the thread for good.
constexpr std::size_t kMostKept = 1024;
// A kept result's text keeps its buffer up to this size.
constexpr std::size_t kKeptTextCapacity = 64;

// The kept results of a thread. Their list gets its full size once, so that
// handing a result back never allocates; they go back to the heap with the
// thread.
struct KeptResults {
    KeptResults() { results.reserve(kMostKept); }
    ~KeptResults()
    {
        for (EvalResults* result : results) {
            delete result;
        }
    }
    KeptResults(const KeptResults&) = delete;
    KeptResults& operator=(const KeptResults&) = delete;

    std::vector<EvalResults*> results;
};

using ThreadKeptResults = ThreadHeapObject<KeptResults>;

// Empties a result as a default-made one, keeping the buffers that are
// cheap to keep.
void empty(EvalResults& results)
{
    results.values.clear();
    if (!results.code.empty()) {
        results.code.clear();
    }
    results.returned = false;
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

}  // namespace

void lastHandleGone(EvalResults* results) noexcept
{
    // Emptied first: what it holds (records, nodes, waves) goes when the
    // last handle does, as if it were destroyed.
    empty(*results);
    // The list was made with the thread's first result (a result dropped
    // on another thread, or while its thread ends, goes to the heap); it
    // has room for every result it keeps.
    KeptResults* list = ThreadKeptResults::existing();
    if (list == nullptr || list->results.size() >= kMostKept) {
        delete results;
        return;
    }
    list->results.push_back(results);
}

EvalResultsHandle makeEvalResults()
{
    KeptResults* list = ThreadKeptResults::forThread();
    if (list != nullptr && !list->results.empty()) {
        EvalResults* results = list->results.back();
        list->results.pop_back();
        return EvalResultsHandle::adopt(results);
    }
    return EvalResultsHandle::adopt(new EvalResults());
}

EvalResultsHandle makeEvalResults(VarType type)
{
    EvalResultsHandle results = makeEvalResults();
    results->setVarType(type);
    return results;
}

}  // namespace velora
