#pragma once

#include <memory>
#include <utility>

namespace velora {

// An owning pointer whose copies copy what it points to: a member that is
// usually empty costs one pointer, while the class that holds it keeps plain
// value semantics.
template <typename T>
class CopiedPtr {
public:
    CopiedPtr() = default;
    CopiedPtr(const CopiedPtr& other) : held_(copyOf(other.held_)) {}
    CopiedPtr(CopiedPtr&&) noexcept = default;
    CopiedPtr& operator=(const CopiedPtr& other)
    {
        if (this != &other) {
            held_ = copyOf(other.held_);
        }
        return *this;
    }
    CopiedPtr& operator=(CopiedPtr&&) noexcept = default;

    // Replaces what is held by a new T made from args.
    template <typename... Args>
    T& emplace(Args&&... args)
    {
        held_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *held_;
    }
    void reset() { held_.reset(); }

    explicit operator bool() const { return held_ != nullptr; }
    T* get() const { return held_.get(); }
    T& operator*() const { return *held_; }
    T* operator->() const { return held_.get(); }

private:
    static std::unique_ptr<T> copyOf(const std::unique_ptr<T>& held)
    {
        return held ? std::make_unique<T>(*held) : nullptr;
    }

    std::unique_ptr<T> held_;
};

}  // namespace velora
