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

TagReader::TagReader(TagCache& cache, Deliver deliver, std::function<void()> idle, int threads)
    : cache_(cache), deliver_(std::move(deliver)), idle_(std::move(idle)) {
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
        for (auto& entry : entries)
            queue_.push_back(std::move(entry));
    }
    wake_.notify_all();
}

void TagReader::Cancel() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

bool TagReader::Idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && busy_ == 0;
}

void TagReader::Work() {
    for (;;) {
        std::vector<EntryInfoUpdate> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            const std::size_t take = std::min(BATCH, queue_.size());
            batch.assign(std::make_move_iterator(queue_.begin()),
                         std::make_move_iterator(queue_.begin() + static_cast<long>(take)));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(take));
            ++busy_;
        }
        for (auto& entry : batch)
            entry.info = ReadThroughCache(cache_, entry.path);
        deliver_(std::move(batch));
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            --busy_;
            idle = queue_.empty() && busy_ == 0 && !stopping_;
        }
        if (idle && idle_)
            idle_();
    }
}

}  // namespace zorva
