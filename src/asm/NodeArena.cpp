#include "asm/NodeArena.hpp"

#include "asm/Node.hpp"
#include "support/LargePages.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace velora {

namespace {

// The first block comes from the heap, which hands the same memory to the
// next compile: the nodes of all but long programs (some 200) fit in it.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kAlign = alignof(std::max_align_t);

constexpr std::size_t alignedUp(std::size_t bytes)
{
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

}  // namespace

// The blocks and the count of holds on them: one for the owner while it
// holds them and one for each piece handed out and not yet given back. The
// first block carries this object at its start.
class NodeArena::Blocks {
public:
    static Blocks* create() { return new (::operator new(kFirstBlockBytes)) Blocks(); }

    // On the owner's thread only, while it holds the blocks.
    void* allocate(std::size_t bytes)
    {
        bytes = alignedUp(bytes);
        if (static_cast<std::size_t>(end_ - next_) < bytes) {
            grow(bytes);
        }
        void* piece = next_;
        next_ += bytes;
        holds_.fetch_add(1, std::memory_order_relaxed);
        return piece;
    }

    // On any thread: the last hold frees every block.
    void release() noexcept
    {
        if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            destroy();
        }
    }

private:
    // The start of every block after the first, so that the blocks can be
    // found and given back.
    struct Mapped {
        Mapped* previous;
        std::size_t bytes;
    };
    static constexpr std::size_t kHeaderBytes = alignedUp(sizeof(Mapped));

    Blocks() noexcept
        : next_(reinterpret_cast<char*>(this) + alignedUp(sizeof(Blocks))),
          end_(reinterpret_cast<char*>(this) + kFirstBlockBytes)
    {
    }

    // The rest of the current block is left unused: pieces are a node each,
    // so little is lost.
    void grow(std::size_t bytes)
    {
        if (bytes > SIZE_MAX - kHeaderBytes) {
            throw std::bad_alloc();
        }
        const std::size_t length = std::max(large_pages::kSliceBytes, kHeaderBytes + bytes);
        char* block = static_cast<char*>(large_pages::allocate(length));
        mapped_ = new (block) Mapped{mapped_, length};
        next_ = block + kHeaderBytes;
        end_ = block + length;
    }

    // The blocks after the first, newest first. A long program's nodes fill
    // hundreds of megabytes, which take a tenth of a second to give back:
    // they go a large page's worth at a time, asking to stop between pieces,
    // and what a stop leaves waits for the thread's next compile
    // (support/ReleaseAfterStop.hpp).
    class MappedList {
    public:
        explicit MappedList(Mapped* newest) noexcept : newest_(newest) {}
        MappedList(MappedList&& other) noexcept : newest_(std::exchange(other.newest_, nullptr)) {}
        MappedList& operator=(MappedList&&) = delete;
        ~MappedList()
        {
            if (newest_ != nullptr) {
                releaseInPieces(*this, [this] { return releasePiece(); });
            }
        }

    private:
        bool releasePiece() noexcept
        {
            if (newest_ == nullptr) {
                return false;
            }
            for (std::size_t freed = 0; newest_ != nullptr && freed < large_pages::kPageBytes;) {
                Mapped* previous = newest_->previous;
                freed += newest_->bytes;
                large_pages::release(newest_, newest_->bytes);
                newest_ = previous;
            }
            return true;
        }

        Mapped* newest_;
    };

    void destroy() noexcept
    {
        const MappedList mapped(mapped_);
        this->~Blocks();
        ::operator delete(static_cast<void*>(this));
    }

    std::atomic<std::size_t> holds_{1};
    char* next_;
    char* end_;
    Mapped* mapped_ = nullptr;
};

// The allocator that allocate_shared keeps in each node's control block.
template <class T>
class NodeArena::Allocator {
    static_assert(alignof(T) <= kAlign);

public:
    using value_type = T;

    explicit Allocator(Blocks* blocks) noexcept : blocks(blocks) {}
    template <class U>
    Allocator(const Allocator<U>& other) noexcept : blocks(other.blocks)
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(blocks->allocate(count * sizeof(T)));
    }
    void deallocate(T*, std::size_t) noexcept { blocks->release(); }

    friend bool operator==(const Allocator& a, const Allocator& b) noexcept { return a.blocks == b.blocks; }

    Blocks* blocks;
};

NodeArena::~NodeArena()
{
    if (blocks_ != nullptr) {
        blocks_->release();
    }
}

std::shared_ptr<Node> NodeArena::make(int type, int asmId, int deviceCount)
{
    if (blocks_ == nullptr) {
        blocks_ = Blocks::create();
    }
    return std::allocate_shared<Node>(Allocator<Node>(blocks_), type, asmId, deviceCount);
}

}  // namespace velora
