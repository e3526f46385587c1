/*
 * Reads tags on a pool of worker threads and hands the results over in batches. Read appends
 * entries to reads_, and Verify appends checks to checks_, which is consumed from the cursor
 * checkAt_. Each worker in Work takes one batch at a time under mutex_, reads outside the lock,
 * delivers the batch, and then calls idle_ once nothing is queued and no worker holds a batch. The
 * destructor sets stopping_ and empties both queues, so workers exit at their next pass through
 * the loop. StampFiles and ReadThroughCache are helpers that the workers and callers use outside
 * the class.
 */
#include "player/TagReader.h"

#include <algorithm>

#include "player/Checksum.h"

namespace zorva {
namespace {

// Small enough that names appear while the list fills, large enough that a
// list of 100,000 is not 100,000 hand-overs.
constexpr std::size_t BATCH = 128;
// Fewer are not worth a thread.
constexpr std::size_t MIN_STAMPS_A_THREAD = 2048;

}  // namespace

// A file that cannot be stamped gives an empty MediaInfo and is never cached. Otherwise the cache
// answers only for the same path and stamp, and a fresh read is stored under the current stamp.
MediaInfo ReadThroughCache(TagCache& cache, const std::string& path) {
    const auto stamp = StampOf(path);
    if (!stamp)
        return {};
    if (auto cached = cache.Find(path, *stamp))
        return *cached;
    MediaInfo info = ReadMediaInfo(path);
    cache.Put(path, *stamp, info);
    return info;
}

std::vector<std::optional<FileStamp>> StampFiles(const std::vector<std::string>& files,
                                                 int threads) {
    std::vector<std::optional<FileStamp>> stamps(files.size());
    // Threads are limited to one per 2048 files. For example, 8 threads and 5000 files give
    // 5000/2048+1 = 3 parts with a share of (5000+2)/3 = 1667 each. With no files, parts is 1 and
    // share is 0, so nothing runs.
    const std::size_t parts = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(threads, 1)), 1, files.size() / MIN_STAMPS_A_THREAD + 1);
    const std::size_t share = (files.size() + parts - 1) / parts;
    // Each part writes only its own indices of `stamps`, so the threads share no element and need
    // no lock.
    auto stampPart = [&](std::size_t part) {
        const std::size_t end = std::min(files.size(), (part + 1) * share);
        for (std::size_t i = part * share; i < end; ++i)
            stamps[i] = StampOf(files[i]);
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(stampPart, part);
    // The calling thread takes part 0 itself, so `parts` threads work in total.
    stampPart(0);
    for (auto& helper : helpers)
        helper.join();
    return stamps;
}

int TagReader::DefaultThreads() {
    // Reading tags waits on the disk as much as on the processor.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // For example, 2 cores give 4 and 16 cores give 8. When hardware_concurrency reports 0
    // (unknown), the clamp still gives 2.
    return std::clamp(cores * 2, 2, 8);
}

TagReader::TagReader(TagCache& cache, Deliver deliver, std::function<void()> idle, PathOf pathOf,
                     int threads, Report report)
    : cache_(cache),
      deliver_(std::move(deliver)),
      idle_(std::move(idle)),
      pathOf_(std::move(pathOf)),
      report_(std::move(report)) {
    // At least one worker is started, even for a threads value of 0 or less.
    for (int i = 0; i < std::max(threads, 1); ++i)
        workers_.emplace_back([this] { Work(); });
}

// A worker that is already in the middle of a batch still finishes it and calls deliver_ before it
// sees stopping_. The callbacks can therefore run until the joins return.
TagReader::~TagReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        reads_.clear();
        checks_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

void TagReader::Read(std::vector<EntryInfoUpdate> entries) {
    if (entries.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        reads_.insert(reads_.end(), std::make_move_iterator(entries.begin()),
                      std::make_move_iterator(entries.end()));
    }
    wake_.notify_all();
}

void TagReader::Verify(std::vector<Check> checks) {
    if (checks.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        // When every earlier check has been taken, the new vector replaces the old one and the
        // cursor restarts at 0. Otherwise the new checks are appended after the ones still
        // waiting.
        if (checkAt_ == checks_.size()) {
            checks_ = std::move(checks);
            checkAt_ = 0;
        } else {
            checks_.insert(checks_.end(), checks.begin(), checks.end());
        }
    }
    wake_.notify_all();
}

// Batches that workers already hold are not affected; they are still read and delivered.
void TagReader::Cancel() {
    std::lock_guard lock(mutex_);
    reads_.clear();
    checks_.clear();
    checkAt_ = 0;
}

bool TagReader::Idle() const {
    std::lock_guard lock(mutex_);
    return reads_.empty() && checkAt_ == checks_.size() && busy_ == 0;
}

// Unlike Idle, this ignores checks, so it can be true while verification is still running.
bool TagReader::ReadsDone() const {
    std::lock_guard lock(mutex_);
    return reads_.empty() && reading_ == 0;
}

bool TagReader::RunCheck(const Check& check, EntryInfoUpdate& entry) {
    // Without pathOf_ every check is dropped, since no path can be confirmed.
    auto path = pathOf_ ? pathOf_(check.index) : std::nullopt;
    // Another entry there now: it was moved or the list replaced, and what
    // the check knew no longer applies.
    if (!path || Checksum64(*path) != check.pathHash)
        return false;
    const auto stamp = StampOf(*path);
    // The optional compares unequal to a stamp when the file is gone, so a missing file goes on to
    // be reported.
    if (stamp == check.cached)
        return false;
    entry.index = check.index;
    entry.path = std::move(*path);
    // A missing file is delivered with its info left default-constructed and is not put in the
    // cache.
    if (!stamp) {
        if (report_)
            report_("Datei nicht gefunden: " + entry.path);
        return true;
    }
    entry.info = ReadMediaInfo(entry.path);
    cache_.Put(entry.path, *stamp, entry.info);
    return true;
}

void TagReader::Work() {
    for (;;) {
        std::vector<EntryInfoUpdate> reads;
        std::vector<Check> checks;
        {
            std::lock_guard lock(mutex_);
            // A loop rather than a predicate, so the analysis sees the
            // fields read under the lock.
            while (!stopping_ && reads_.empty() && checkAt_ == checks_.size())
                wake_.wait(mutex_);
            if (stopping_)
                return;
            // An entry without a name matters more than a look at a named
            // one. Checks are quick (a look at the file each, most of them
            // unchanged), so they go in larger batches.
            if (!reads_.empty()) {
                // Reads go first: a pass takes up to 128 reads, or checks only when no read is
                // waiting, never both.
                const std::size_t take = std::min(BATCH, reads_.size());
                reads.assign(std::make_move_iterator(reads_.begin()),
                             std::make_move_iterator(reads_.begin() + static_cast<long>(take)));
                reads_.erase(reads_.begin(), reads_.begin() + static_cast<long>(take));
                reading_ += take;
            } else {
                // Checks are taken 2048 at a time (128 × 16), by copying from the cursor rather
                // than erasing.
                const std::size_t take = std::min(BATCH * 16, checks_.size() - checkAt_);
                const auto first = checks_.begin() + static_cast<long>(checkAt_);
                checks.assign(first, first + static_cast<long>(take));
                checkAt_ += take;
                // Once the last check is taken, the vector's memory is released and the cursor is
                // reset, which also lets the next Verify replace the vector instead of appending.
                if (checkAt_ == checks_.size()) {
                    checks_ = {};
                    checkAt_ = 0;
                }
            }
            // busy_ is counted before the lock is released, so Idle cannot turn true between
            // taking a batch and delivering it.
            ++busy_;
        }
        std::vector<EntryInfoUpdate> batch;
        for (auto& entry : reads) {
            // Reading outside the lock lets other workers take batches and lets callers queue more
            // meanwhile.
            entry.info = ReadThroughCache(cache_, entry.path);
            batch.push_back(std::move(entry));
        }
        for (const Check& check : checks) {
            EntryInfoUpdate entry;
            if (RunCheck(check, entry))
                batch.push_back(std::move(entry));
        }
        if (!batch.empty())
            deliver_(std::move(batch));
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            --busy_;
            // The moved-from read entries keep their count, so this subtracts exactly the `take`
            // that was added.
            reading_ -= reads.size();
            // The idle test is made under the same lock as the decrement. The callback runs after
            // the lock is released and never while stopping.
            idle = reads_.empty() && checkAt_ == checks_.size() && busy_ == 0 && !stopping_;
        }
        if (idle && idle_)
            idle_();
    }
}

}  // namespace zorva
