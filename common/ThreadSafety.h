#pragma once
// Lets clang's -Wthread-safety check which lock guards which field. The
// macros expand to nothing under g++. `Mutex` is a std::mutex the analysis
// knows as a capability; `std::lock_guard lock(mutex)` holds it for a scope
// (the specialisation below), so existing lock lines need no change.

#include <mutex>

#if defined(__clang__)
#define ZORVA_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define ZORVA_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) ZORVA_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY ZORVA_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) ZORVA_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) ZORVA_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) ZORVA_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) ZORVA_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
#define REQUIRES(...) ZORVA_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) ZORVA_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZORVA_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ZORVA_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) ZORVA_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) ZORVA_THREAD_ATTRIBUTE(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS ZORVA_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace zorva {

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    // For code that runs with the lock held but where the analysis cannot
    // see it taken (a callback called under it); checks nothing at run time.
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

private:
    std::mutex mutex_;
};

}  // namespace zorva

// std::lock_guard over a zorva::Mutex, told to the analysis as holding it.
namespace std {
template <>
class SCOPED_CAPABILITY lock_guard<zorva::Mutex> {
public:
    using mutex_type = zorva::Mutex;
    explicit lock_guard(zorva::Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    lock_guard(zorva::Mutex& mutex, std::adopt_lock_t) REQUIRES(mutex) : mutex_(mutex) {}
    ~lock_guard() RELEASE() { mutex_.unlock(); }
    lock_guard(const lock_guard&) = delete;
    lock_guard& operator=(const lock_guard&) = delete;

private:
    zorva::Mutex& mutex_;
};

}  // namespace std
