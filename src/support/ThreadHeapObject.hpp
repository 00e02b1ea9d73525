#pragma once

namespace velora {

// One object of a kind per thread, on the heap, reached through one plain
// thread-local pointer: the room for thread-local data that the C library
// keeps for modules loaded late is small (see the module's tests), and a
// pointer to constant-initialised data costs one access and no
// initialisation check. The object is made on first use and goes with the
// thread. While and after the thread ends there is none, so that an owner
// freed then (a kept buffer, a result dropped late) finds nothing to hand
// itself to rather than a destroyed object. `Tag` tells apart two kinds that
// keep the same type.
template <class T, class Tag = T>
class ThreadHeapObject {
public:
    // The thread's object, made on first use; null once the thread is ending.
    static T* forThread()
    {
        if (state_.object == nullptr && !state_.ended) {
            state_.object = new T();
            thread_local const Release release;
            (void)release;
        }
        return state_.object;
    }

    // The same without making it: null when there is none.
    static T* existing() noexcept { return state_.object; }

private:
    struct State {
        T* object;
        bool ended;
    };
    struct Release {
        ~Release()
        {
            // Gone from the pointer first: freeing the object may free owners
            // that look for it.
            T* object = state_.object;
            state_.ended = true;
            state_.object = nullptr;
            delete object;
        }
    };
    static thread_local State state_;
};

template <class T, class Tag>
thread_local typename ThreadHeapObject<T, Tag>::State ThreadHeapObject<T, Tag>::state_{};

}  // namespace velora
