#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace velora {

template <class T>
class CountedHandle;

// The number of handles that hold an object, kept inside the object. It is
// a plain count, not an atomic one: an object of this kind is shared only on
// the one thread that uses it (it may be handed to another thread whole, as
// any object may, but never used by two at once), and a handle copy then
// costs one add instead of a locked one.
//
// A copy of the object is a new object that nobody holds yet, so the count
// is neither copied nor overwritten.
class HandleCount {
public:
    HandleCount() noexcept = default;
    HandleCount(const HandleCount&) noexcept {}
    HandleCount& operator=(const HandleCount&) noexcept { return *this; }

    // How many handles hold the object: 0 for one made on the stack.
    std::uint32_t holderCount() const noexcept { return holders_; }

protected:
    ~HandleCount() = default;

private:
    template <class T>
    friend class CountedHandle;

    std::uint32_t holders_ = 0;
};

// Shared ownership of an object that counts its own holders (`T` derives
// from HandleCount): a handle is one pointer wide, and copying one touches
// the object alone, with no control block beside it. When the last handle
// goes, `lastHandleGone(T*)`, found beside `T`, decides what becomes of the
// object: made by whoever hands out the first handle, so only they know
// whether to delete or keep it.
//
// Only `adopt` makes a handle from a plain pointer, so that an object on the
// stack or inside another never gets one.
template <class T>
class CountedHandle {
public:
    CountedHandle() noexcept = default;
    CountedHandle(std::nullptr_t) noexcept {}
    CountedHandle(const CountedHandle& other) noexcept : object_(other.object_) { hold(); }
    CountedHandle(CountedHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~CountedHandle() { drop(object_); }

    CountedHandle& operator=(const CountedHandle& other) noexcept
    {
        CountedHandle(other).swap(*this);
        return *this;
    }
    CountedHandle& operator=(CountedHandle&& other) noexcept
    {
        CountedHandle(std::move(other)).swap(*this);
        return *this;
    }
    CountedHandle& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // The first handle of an object nobody holds yet.
    static CountedHandle adopt(T* object) noexcept
    {
        CountedHandle handle;
        handle.object_ = object;
        handle.hold();
        return handle;
    }

    // The handle lets go before the object may go, as the object may hold
    // further handles whose release could look back here.
    void reset() noexcept { drop(std::exchange(object_, nullptr)); }
    void swap(CountedHandle& other) noexcept { std::swap(object_, other.object_); }

    T* get() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    // How many handles hold the object; 0 for an empty handle.
    long use_count() const noexcept { return object_ != nullptr ? object_->holderCount() : 0; }

    friend bool operator==(const CountedHandle& left, const CountedHandle& right) noexcept
    {
        return left.object_ == right.object_;
    }
    friend bool operator==(const CountedHandle& handle, std::nullptr_t) noexcept { return handle.object_ == nullptr; }

private:
    void hold() const noexcept
    {
        if (object_ != nullptr) {
            ++static_cast<HandleCount&>(*object_).holders_;
        }
    }

    static void drop(T* object) noexcept
    {
        if (object != nullptr && --static_cast<HandleCount&>(*object).holders_ == 0) {
            lastHandleGone(object);
        }
    }

    T* object_ = nullptr;
};

}  // namespace velora
