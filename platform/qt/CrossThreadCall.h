#pragma once
// A call handed from a worker thread to the thread of a QObject, run there
// from its event loop.
//
// Qt's event queue orders what the worker wrote before the call, but
// Debian's Qt does that with futexes and atomics that ThreadSanitizer does
// not see, so every such hand-over looked like a race. The annotations
// tell it about the hand-over; our own accesses stay checked. They vanish
// from other builds.

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ZORVA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORVA_THREAD_SANITIZER 1
#endif
#endif

#ifdef ZORVA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
// ThreadSanitizer's runtime has these, its public header does not.
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace zorva {

namespace cross_thread {

// One key for every hand-over, as if all of Qt's queues were one lock.
inline char handOverKey;

// Qt allocates the call, moves it in, and may free it on the worker (when
// the receiver is done first) inside invokeMethod, ordered only by its own
// reference count: the worker's accesses there are not ours to check.
class QtQueueSection {
public:
    QtQueueSection() {
#ifdef ZORVA_THREAD_SANITIZER
        __tsan_release(&handOverKey);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    }
    ~QtQueueSection() {
#ifdef ZORVA_THREAD_SANITIZER
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
    }
    QtQueueSection(const QtQueueSection&) = delete;
    QtQueueSection& operator=(const QtQueueSection&) = delete;
};

template <typename Call>
class HandedCall {
public:
    explicit HandedCall(Call call) : call_(std::move(call)) {}

    void operator()() {
#ifdef ZORVA_THREAD_SANITIZER
        __tsan_acquire(&handOverKey);
#endif
        call_();
    }

private:
    Call call_;
};

}  // namespace cross_thread

// Queues `call` to run on `context`'s thread; it is dropped unrun when
// `context` is destroyed first.
template <typename Call>
void PostToThreadOf(QObject* context, Call call) {
    const cross_thread::QtQueueSection section;
    QMetaObject::invokeMethod(context, cross_thread::HandedCall<Call>(std::move(call)),
                              Qt::QueuedConnection);
}

}  // namespace zorva
