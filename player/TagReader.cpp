#include "player/TagReader.h"

#include <algorithm>

namespace zorva {
namespace {

// Small enough that names appear while the list fills, large enough that a
// list of 100,000 is not 100,000 hand-overs.
constexpr std::size_t BATCH = 128;
// Fewer are not worth a thread.
constexpr std::size_t MIN_STAMPS_A_THREAD = 2048;

}  // namespace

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
    const std::size_t parts = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(threads, 1)), 1, files.size() / MIN_STAMPS_A_THREAD + 1);
    const std::size_t share = (files.size() + parts - 1) / parts;
    auto stampPart = [&](std::size_t part) {
        const std::size_t end = std::min(files.size(), (part + 1) * share);
        for (std::size_t i = part * share; i < end; ++i)
            stamps[i] = StampOf(files[i]);
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(stampPart, part);
    stampPart(0);
    for (auto& helper : helpers)
        helper.join();
    return stamps;
}

int TagReader::DefaultThreads() {
    // Reading tags waits on the disk as much as on the processor.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores * 2, 2, 8);
}

TagReader::TagReader(TagCache& cache, Deliver deliver, std::function<void()> idle, int threads,
                     Report report)
    : cache_(cache),
      deliver_(std::move(deliver)),
      idle_(std::move(idle)),
      report_(std::move(report)) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        workers_.emplace_back([this] { Work(); });
}

TagReader::~TagReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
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
        // Ahead of any checks (they are the queue's tail): an entry without
        // a name matters more.
        const auto firstCheck = queue_.end() - static_cast<long>(checks_);
        std::vector<Job> jobs;
        jobs.reserve(entries.size());
        for (auto& entry : entries)
            jobs.push_back({std::move(entry), std::nullopt});
        queue_.insert(firstCheck, std::make_move_iterator(jobs.begin()),
                      std::make_move_iterator(jobs.end()));
        reads_ += entries.size();
    }
    wake_.notify_all();
}

void TagReader::Verify(std::vector<Check> checks) {
    if (checks.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (auto& check : checks)
            queue_.push_back({{check.index, std::move(check.path), {}}, check.cached});
        checks_ += checks.size();
    }
    wake_.notify_all();
}

void TagReader::Cancel() {
    std::lock_guard lock(mutex_);
    reads_ -= queue_.size() - checks_;
    checks_ = 0;
    queue_.clear();
}

bool TagReader::Idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && busy_ == 0;
}

bool TagReader::ReadsDone() const {
    std::lock_guard lock(mutex_);
    return reads_ == 0;
}

bool TagReader::Run(Job& job) {
    EntryInfoUpdate& entry = job.entry;
    if (!job.cached) {
        entry.info = ReadThroughCache(cache_, entry.path);
        return true;
    }
    const auto stamp = StampOf(entry.path);
    if (stamp == job.cached)
        return false;
    if (!stamp) {
        if (report_)
            report_("Datei nicht gefunden: " + entry.path);
        entry.info = {};
        return true;
    }
    entry.info = ReadMediaInfo(entry.path);
    cache_.Put(entry.path, *stamp, entry.info);
    return true;
}

void TagReader::Work() {
    for (;;) {
        std::vector<Job> jobs;
        std::size_t reads = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            // Checks are quick: a look at the file each, most of them
            // unchanged, so they go in larger batches.
            const std::size_t take =
                std::min(queue_.front().cached ? BATCH * 16 : BATCH, queue_.size());
            jobs.assign(std::make_move_iterator(queue_.begin()),
                        std::make_move_iterator(queue_.begin() + static_cast<long>(take)));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(take));
            reads = static_cast<std::size_t>(std::count_if(
                jobs.begin(), jobs.end(), [](const Job& job) { return !job.cached; }));
            checks_ -= jobs.size() - reads;
            ++busy_;
        }
        std::vector<EntryInfoUpdate> batch;
        for (auto& job : jobs) {
            if (Run(job))
                batch.push_back(std::move(job.entry));
        }
        if (!batch.empty())
            deliver_(std::move(batch));
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            --busy_;
            reads_ -= reads;
            idle = queue_.empty() && busy_ == 0 && !stopping_;
        }
        if (idle && idle_)
            idle_();
    }
}

}  // namespace zorva
