#pragma once
// Whether another thread of this process has reached the wait a test is
// about, read from /proc: a test then closes, answers or tears down knowing
// which call it wakes, instead of sleeping and hoping.

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <string>

namespace zorva::test {

// The calling thread's kernel id.
inline pid_t CurrentThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// True while thread `tid` sleeps in one of these system calls.
inline bool BlockedIn(pid_t tid, std::initializer_list<long> calls) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(file >> number)) {
        return false;  // "running"
    }
    for (long call : calls) {
        if (number == call) {
            return true;
        }
    }
    return false;
}

// In accept, recv or poll, not merely on a lock.
inline bool BlockedInSocketCall(pid_t tid) {
    return BlockedIn(tid, {SYS_recvfrom, SYS_accept, SYS_accept4, SYS_poll, SYS_ppoll});
}

// In a condition or semaphore wait (or on a lock).
inline bool BlockedOnFutex(pid_t tid) {
    return BlockedIn(tid, {SYS_futex});
}

}  // namespace zorva::test
