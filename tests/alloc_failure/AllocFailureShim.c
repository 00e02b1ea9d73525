// Makes chosen heap allocations of one thread fail, so that tests can walk
// a compile's every allocation and see what running out of memory there
// does. Preloaded (LD_PRELOAD) into a child interpreter, which arms it on
// the thread that compiles: from then on that thread's allocations are
// counted, and the k-th fails, once or with every one after it. Other
// threads, and the thread while disarmed, allocate as usual.
//
// The real allocator is glibc's own entry points, which need no look-up
// (a dlsym would itself allocate). The counters are initial-exec
// thread-locals: a preloaded library's lie in the thread's fixed block, so
// reading them never allocates.

#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdint.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

#define THREAD_LOCAL static __thread __attribute__((tls_model("initial-exec")))

// 0 while disarmed.
THREAD_LOCAL long failAt;
THREAD_LOCAL int failAfterwards;
THREAD_LOCAL long counted;
THREAD_LOCAL long failures;

static int failThisOne(void)
{
    if (failAt == 0) {
        return 0;
    }
    ++counted;
    if (counted == failAt || (failAfterwards && counted > failAt)) {
        ++failures;
        return 1;
    }
    return 0;
}

// Counts this thread's allocations from now on and fails the k-th (k >= 1),
// and every later one too when `fromThenOn` is set.
void ordo_alloc_failure_arm(long k, int fromThenOn)
{
    counted = 0;
    failures = 0;
    failAfterwards = fromThenOn;
    failAt = k;
}

// Stops failing; returns how many allocations failed since arming.
long ordo_alloc_failure_disarm(void)
{
    failAt = 0;
    return failures;
}

void* malloc(size_t size)
{
    if (failThisOne()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    if (failThisOne()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    // A realloc to size 0 frees; it is no allocation.
    if (size != 0 && failThisOne()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size)
{
    if (failThisOne()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    if (failThisOne()) {
        return ENOMEM;
    }
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == NULL) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

void* valloc(size_t size)
{
    return memalign(4096, size);
}
