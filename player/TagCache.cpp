#include "player/TagCache.h"

#include <sys/stat.h>

#include <cassert>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

constexpr char MAGIC[8] = {'Z', 'O', 'R', 'V', 'A', 'T', 'C', '1'};
// Longer texts than this are not in any tag we write back; a record that
// claims one is damage.
constexpr std::uint32_t MAX_TEXT = 64 * 1024;

class Writer {
public:
    void U32(std::uint32_t value) {
        const auto bytes = LittleEndian32Bytes(value);
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    void I64(std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        U32(static_cast<std::uint32_t>(bits));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    void Text(const std::string& text) {
        U32(static_cast<std::uint32_t>(text.size()));
        out_.insert(out_.end(), text.begin(), text.end());
    }
    std::vector<char>& Bytes() { return out_; }

private:
    std::vector<char> out_;
};

class Reader {
public:
    // The reads count on pos_ never passing the end.
    Reader(const std::vector<char>& in, std::size_t from) : in_(in), pos_(from) {
        assert(pos_ <= in_.size());
    }
    bool AtEnd() const { return pos_ == in_.size(); }
    bool U32(std::uint32_t& value) {
        if (in_.size() - pos_ < 4)
            return false;
        value = ReadLittleEndian32(reinterpret_cast<const std::uint8_t*>(in_.data() + pos_));
        pos_ += 4;
        return true;
    }
    bool I64(std::int64_t& value) {
        std::uint32_t low = 0, high = 0;
        if (!U32(low) || !U32(high))
            return false;
        value = static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
        return true;
    }
    bool Int(int& value) {
        std::uint32_t raw = 0;
        if (!U32(raw))
            return false;
        value = static_cast<int>(static_cast<std::int32_t>(raw));
        return true;
    }
    bool Text(std::string& text) {
        std::uint32_t length = 0;
        if (!U32(length) || length > MAX_TEXT || in_.size() - pos_ < length)
            return false;
        text.assign(in_.data() + pos_, length);
        pos_ += length;
        return true;
    }

private:
    const std::vector<char>& in_;
    std::size_t pos_;
};

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{
        static_cast<std::int64_t>(st.st_size),
        std::chrono::seconds{st.st_mtim.tv_sec} + std::chrono::nanoseconds{st.st_mtim.tv_nsec}};
}

std::string TagCachePathFor(const std::string& statePath) {
    return (std::filesystem::path(statePath).parent_path() / "player-tags.cache").string();
}

TagCache::TagCache(std::string file) : file_(std::move(file)) {}

bool TagCache::Load() {
    std::lock_guard lock(mutex_);
    items_.clear();
    dirty_ = false;
    if (file_.empty())
        return false;
    // One read of the whole file: a list of 100,000 makes it some 15 MB.
    std::ifstream in(file_, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < static_cast<std::streamoff>(sizeof MAGIC))
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), size) || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0)
        return false;
    Reader reader(bytes, sizeof MAGIC);
    // Records are 80 bytes and more; reserving for that many spares the
    // map its rehashes.
    items_.reserve(bytes.size() / 80);
    while (!reader.AtEnd()) {
        std::string path;
        Item item;
        std::uint32_t readable = 0;
        MediaInfo& info = item.info;
        // The file keeps times as whole nanoseconds and milliseconds.
        std::int64_t modifiedNs = 0;
        std::int64_t lengthMs = 0;
        if (!reader.Text(path) || !reader.I64(item.stamp.size) || !reader.I64(modifiedNs) ||
            !reader.U32(readable) || !reader.Text(info.title) || !reader.Text(info.artist) ||
            !reader.Text(info.album) || !reader.I64(lengthMs) || !reader.Int(info.bitrateKbps) ||
            !reader.Int(info.sampleRateHz) || !reader.Int(info.channels)) {
            items_.clear();
            return false;
        }
        item.stamp.modified = std::chrono::nanoseconds{modifiedNs};
        info.length = std::chrono::milliseconds{lengthMs};
        info.readable = readable != 0;
        items_.insert_or_assign(std::move(path), std::move(item));
    }
    return true;
}

bool TagCache::Save() {
    std::lock_guard lock(mutex_);
    if (file_.empty() || !dirty_)
        return !file_.empty();
    Writer writer;
    writer.Bytes().assign(std::begin(MAGIC), std::end(MAGIC));
    for (const auto& [path, item] : items_) {
        if (!item.used)
            continue;
        const MediaInfo& info = item.info;
        writer.Text(path);
        writer.I64(item.stamp.size);
        writer.I64(item.stamp.modified.count());
        writer.U32(info.readable ? 1 : 0);
        writer.Text(info.title);
        writer.Text(info.artist);
        writer.Text(info.album);
        writer.I64(info.length.count());
        writer.U32(static_cast<std::uint32_t>(info.bitrateKbps));
        writer.U32(static_cast<std::uint32_t>(info.sampleRateHz));
        writer.U32(static_cast<std::uint32_t>(info.channels));
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), error);
    const std::string temporary = file_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(writer.Bytes().data(), static_cast<std::streamsize>(writer.Bytes().size()));
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file_, error);
    if (error)
        return false;
    dirty_ = false;
    return true;
}

std::optional<MediaInfo> TagCache::Find(const std::string& path, const FileStamp& stamp) {
    std::lock_guard lock(mutex_);
    const auto it = items_.find(path);
    if (it == items_.end() || !(it->second.stamp == stamp))
        return std::nullopt;
    it->second.used = true;
    return it->second.info;
}

void TagCache::Put(const std::string& path, const FileStamp& stamp, const MediaInfo& info) {
    std::lock_guard lock(mutex_);
    items_[path] = Item{stamp, info, true};
    dirty_ = true;
}

std::size_t TagCache::Size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace zorva
