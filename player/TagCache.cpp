/*
 * Keeps tag records in a file that is mapped read-only and searched in place, and holds new or
 * replaced entries in memory until Save. Load checks the header and the table bounds once; after
 * that, each lookup checks only the record it reads, by its checksum. Lookup and Put try the
 * in-memory items first and the mapped file second, and each appends an entry to order_ on its
 * first use. Save writes the entries in order_ (minus replaced or damaged mapped records) in that
 * order, with a fresh hash table. It writes them to a temporary file that is then renamed over the
 * old one.
 */
#include "player/TagCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "player/Checksum.h"
#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

// Load tells the two layouts apart by these eight bytes alone; only the newer layout has a header
// checksum.
constexpr char MAGIC[8] = {'Z', 'O', 'R', 'V', 'A', 'T', 'C', '2'};
constexpr char EARLIER_MAGIC[8] = {'Z', 'O', 'R', 'V', 'A', 'T', 'C', '1'};
// Longer texts than this are not in any tag we write back; a record that
// claims one is damage.
constexpr std::uint32_t MAX_TEXT = 64 * 1024;
// Paths are hashed with another seed than the records' checksums.
constexpr std::uint64_t PATH_SEED = 0x7A6F727661;

// The file: a header, a table of buckets (record number + 1, 0 empty; open
// addressing, at most half full), the records' offsets, the records. Each
// record is its checksum (8 bytes), its length (4) and that many bytes; the
// checksum covers the length and the bytes.
constexpr std::size_t HEADER_SIZE = 56;
// Checksum (8) plus length (4); the length counts only the bytes after it. A record with a
// one-byte path and empty texts has 57 such bytes and takes 69 in the file.
constexpr std::size_t RECORD_HEAD = 12;
// Lookups out of the file's order before it is worth writing in order.
constexpr std::size_t OUT_OF_ORDER_SAVE = 4096;

// Inline: a restart reads some ten fields of each of a million records.
inline std::uint64_t Read64(const char* at) {
    std::uint64_t value = 0;
    // memcpy reads from any address, since offsets in the mapping need not be aligned; the file is
    // little-endian, so only a big-endian host swaps.
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

inline std::uint32_t Read32(const char* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}

class Writer {
public:
    void U32(std::uint32_t value) {
        // Every number goes out little-endian, the order Read32 and Read64 expect.
        const auto bytes = LittleEndian32Bytes(value);
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    void I64(std::int64_t value) {
        // Low word first, so the eight bytes form the little-endian value Read64 returns; the cast
        // keeps a negative value's bits.
        const auto bits = static_cast<std::uint64_t>(value);
        U32(static_cast<std::uint32_t>(bits));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    void Text(std::string_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        out_.insert(out_.end(), text.begin(), text.end());
    }
    std::vector<char>& Bytes() { return out_; }

private:
    std::vector<char> out_;
};

// Bounded reads over bytes that may be damaged.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool AtEnd() const { return pos_ == in_.size(); }
    bool U32(std::uint32_t& value) {
        // pos_ never passes in_.size(), so this difference cannot wrap: it is the bytes left.
        if (in_.size() - pos_ < 4)
            return false;
        value = Read32(in_.data() + pos_);
        pos_ += 4;
        return true;
    }
    bool I64(std::int64_t& value) {
        if (in_.size() - pos_ < 8)
            return false;
        value = static_cast<std::int64_t>(Read64(in_.data() + pos_));
        pos_ += 8;
        return true;
    }
    bool Int(int& value) {
        std::uint32_t raw = 0;
        if (!U32(raw))
            return false;
        // Through int32_t, so a negative value written through Writer's unsigned cast comes back
        // negative.
        value = static_cast<int>(static_cast<std::int32_t>(raw));
        return true;
    }
    bool View(std::string_view& text) {
        std::uint32_t length = 0;
        // A claimed length above MAX_TEXT, or beyond the remaining bytes, fails before anything is
        // taken. The view points into the input and lives only as long as those bytes do.
        if (!U32(length) || length > MAX_TEXT || in_.size() - pos_ < length)
            return false;
        text = in_.substr(pos_, length);
        pos_ += length;
        return true;
    }
    bool Text(std::string& text) {
        std::string_view view;
        if (!View(view))
            return false;
        text.assign(view);
        return true;
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

// One record's fields after its path, as both layouts keep them: times as
// whole nanoseconds (the stamp) and milliseconds (the length).
bool ReadFields(Reader& reader, FileStamp& stamp, MediaInfo* info) {
    std::int64_t modifiedNs = 0;
    if (!reader.I64(stamp.size) || !reader.I64(modifiedNs))
        return false;
    stamp.modified = std::chrono::nanoseconds{modifiedNs};
    MediaInfo scratch;
    // A null info still has its fields parsed and checked, into scratch.
    MediaInfo& out = info ? *info : scratch;
    std::uint32_t readable = 0;
    std::int64_t lengthMs = 0;
    // The order must match WriteFields field for field; any short or over-long field fails the
    // whole record.
    if (!reader.U32(readable) || !reader.Text(out.title) || !reader.Text(out.artist) ||
        !reader.Text(out.album) || !reader.I64(lengthMs) || !reader.Int(out.bitrateKbps) ||
        !reader.Int(out.sampleRateHz) || !reader.Int(out.channels))
        return false;
    // Any nonzero flag counts as readable.
    out.readable = readable != 0;
    out.length = std::chrono::milliseconds{lengthMs};
    return true;
}

void WriteFields(Writer& writer, std::string_view path, const FileStamp& stamp,
                 const MediaInfo& info) {
    // The path first, then the fields in the order ReadFields reads them after it; the ints go out
    // as their unsigned bits.
    writer.Text(path);
    writer.I64(stamp.size);
    writer.I64(stamp.modified.count());
    writer.U32(info.readable ? 1 : 0);
    writer.Text(info.title);
    writer.Text(info.artist);
    writer.Text(info.album);
    writer.I64(info.length.count());
    writer.U32(static_cast<std::uint32_t>(info.bitrateKbps));
    writer.U32(static_cast<std::uint32_t>(info.sampleRateHz));
    writer.U32(static_cast<std::uint32_t>(info.channels));
}

// A whole record, head included, for a path and what was read for it.
std::string EncodeRecord(std::string_view path, const FileStamp& stamp, const MediaInfo& info) {
    Writer body;
    body.U32(0);  // the length, filled in below
    WriteFields(body, path, stamp, info);
    std::vector<char>& bytes = body.Bytes();
    // The length counts what follows the length field: the body minus its own four bytes.
    const auto length = LittleEndian32Bytes(static_cast<std::uint32_t>(bytes.size() - 4));
    std::copy(length.begin(), length.end(), bytes.begin());
    // The checksum covers the length field plus the payload, the same span CheckedRecord hashes.
    const std::uint64_t sum = Checksum64({bytes.data(), bytes.size()});
    Writer head;
    head.I64(static_cast<std::int64_t>(sum));
    std::string record(head.Bytes().begin(), head.Bytes().end());
    record.append(bytes.data(), bytes.size());
    return record;
}

// The record's bytes after its head when its checksum holds; nullopt for
// damage.
std::optional<std::string_view> CheckedRecord(std::string_view file, std::uint64_t offset) {
    // Offsets come from the file and may point anywhere; checking against the size first keeps the
    // subtraction after it from wrapping.
    if (offset > file.size() || file.size() - offset < RECORD_HEAD)
        return std::nullopt;
    const char* at = file.data() + offset;
    const std::uint32_t length = Read32(at + 8);
    if (file.size() - offset - RECORD_HEAD < length)
        return std::nullopt;
    // Same span as EncodeRecord: the four length bytes and the payload, compared with the stored
    // first eight bytes.
    if (Checksum64({at + 8, std::size_t{length} + 4}) != Read64(at))
        return std::nullopt;
    // The view points into the mapping, past the checksum and length.
    return std::string_view(at + RECORD_HEAD, length);
}

}  // namespace

// Owns the read-only mapping and the table positions taken from its header; Load fills these in
// only after checking them against the file's size.
struct TagCache::Mapping {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint32_t count = 0;
    std::uint32_t buckets = 0;
    const char* bucketTable = nullptr;
    const char* offsetTable = nullptr;

    // Unmaps exactly the span Load mapped; a Mapping that never got data unmaps nothing.
    ~Mapping() {
        if (data)
            ::munmap(const_cast<char*>(data), size);
    }
    std::string_view Bytes() const { return {data, size}; }
    // Callers keep record below count; Load checked that count entries fit in the file.
    std::uint64_t Offset(std::uint32_t record) const { return Read64(offsetTable + 8 * record); }
};

std::optional<FileStamp> StampOf(const std::string& path) {
    // The modification time joins seconds and nanoseconds into one count since the epoch, as
    // FileStamp keeps it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{
        static_cast<std::int64_t>(st.st_size),
        std::chrono::seconds{st.st_mtim.tv_sec} + std::chrono::nanoseconds{st.st_mtim.tv_nsec}};
}

std::string TagCachePathFor(const std::string& statePath) {
    // A state path with no folder gives an empty parent, so the cache path is then the bare name.
    return (std::filesystem::path(statePath).parent_path() / "player-tags.cache").string();
}

TagCache::TagCache(std::string file) : file_(std::move(file)) {}

TagCache::~TagCache() = default;

bool TagCache::Load(std::string* problem) {
    std::lock_guard lock(mutex_);
    // Everything from an earlier Load or from use is dropped first, so a failed Load leaves an
    // empty cache.
    mapping_.reset();
    mappedUsed_.clear();
    replaced_ = 0;
    added_.clear();
    order_.clear();
    nextRecord_ = 0;
    outOfOrder_ = 0;
    dirty_ = false;
    if (file_.empty())
        return false;
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    // Refused before mapping; the message gives the limit in megabytes.
    if (sized && st.st_size > MAX_TAG_CACHE_BYTES) {
        ::close(fd);
        if (problem)
            *problem = "Tag-Cache größer als " + std::to_string(MAX_TAG_CACHE_BYTES >> 20) +
                       " MB, nicht gelesen: " + file_;
        return false;
    }
    // Shorter than a magic: neither layout, and nothing to report.
    if (!sized || st.st_size < static_cast<off_t>(sizeof MAGIC)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // The descriptor is closed at once; the mapping stays valid without it.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED)
        return false;
    auto mapping = std::make_unique<Mapping>();
    mapping->data = static_cast<const char*>(data);
    mapping->size = size;
    const char* at = mapping->data;
    // The old layout is copied into a vector and parsed from there; the mapping is released when
    // `mapping` goes out of scope.
    if (std::memcmp(at, EARLIER_MAGIC, sizeof MAGIC) == 0) {
        // Read whole, once: the next Save writes the new layout.
        LoadEarlierLayout(std::vector<char>(at, at + size));
        // Only a layout that gave at least one entry counts as loaded. dirty_ then makes the next
        // Save write the new layout, with the entries used by then.
        dirty_ = !added_.empty();
        return !added_.empty();
    }
    // The header checksum covers its first 48 bytes and fills its last eight.
    if (size < HEADER_SIZE || std::memcmp(at, MAGIC, sizeof MAGIC) != 0 ||
        Checksum64({at, HEADER_SIZE - 8}) != Read64(at + HEADER_SIZE - 8))
        return false;
    mapping->count = Read32(at + 8);
    mapping->buckets = Read32(at + 12);
    const std::uint64_t bucketsAt = Read64(at + 16);
    const std::uint64_t offsetsAt = Read64(at + 24);
    const std::uint64_t fileSize = Read64(at + 40);
    // These checks guard every later read. The recorded size must equal the real one. buckets must
    // be a power of two (zero fails) so masking works, and at least count. Both tables must lie
    // wholly inside the file. Dividing instead of multiplying keeps large header values from
    // overflowing. Record offsets are left to CheckedRecord, one per read.
    if (fileSize != size || !std::has_single_bit(mapping->buckets) ||
        mapping->buckets < mapping->count || bucketsAt > size ||
        (size - bucketsAt) / 4 < mapping->buckets || offsetsAt > size ||
        (size - offsetsAt) / 8 < mapping->count)
        return false;
    mapping->bucketTable = at + bucketsAt;
    mapping->offsetTable = at + offsetsAt;
    // One marker per record; 0 means not yet used since this Load.
    mappedUsed_.assign(mapping->count, 0);
    mapping_ = std::move(mapping);
    return true;
}

void TagCache::LoadEarlierLayout(const std::vector<char>& bytes) {
    // The old layout is a bare run of records after the magic (path, then fields), with no
    // checksums or table.
    Reader reader({bytes.data() + sizeof MAGIC, bytes.size() - sizeof MAGIC});
    while (!reader.AtEnd()) {
        std::string path;
        Item item;
        if (!reader.Text(path) || !ReadFields(reader, item.stamp, &item.info)) {
            // After a damaged record the next one cannot be found, so the entries read so far are
            // dropped too.
            added_.clear();
            return;
        }
        // A later duplicate path wins. Items start unused, so Save keeps only those looked up or
        // put first.
        added_.insert_or_assign(std::move(path), std::move(item));
    }
}

std::int64_t TagCache::FindMapped(std::string_view path, Cached* found) const {
    if (!mapping_)
        return -1;
    const Mapping& map = *mapping_;
    // The records lie in the order they were used, so a list looked up as
    // it was before finds each one after the last: no hashing, and the file
    // read front to back.
    if (nextRecord_ < map.count) {
        // Only this one expected record is tried; a mismatch or damage falls through to the hash
        // search.
        if (const auto bytes = CheckedRecord(map.Bytes(), map.Offset(nextRecord_))) {
            Reader reader(*bytes);
            std::string_view storedPath;
            if (reader.View(storedPath) && storedPath == path) {
                if (found && !ReadFields(reader, found->stamp, &found->info))
                    return -1;
                return nextRecord_;
            }
        }
    }
    // buckets is a power of two, so masking takes the hash modulo the table size: 256 buckets keep
    // the low eight bits.
    const std::uint32_t mask = map.buckets - 1;
    std::uint32_t bucket = static_cast<std::uint32_t>(Checksum64(path, PATH_SEED)) & mask;
    // Linear probing, as Save placed the records; at most buckets probes, so a table with no empty
    // slot still ends.
    for (std::uint32_t probe = 0; probe < map.buckets; ++probe, bucket = (bucket + 1) & mask) {
        const std::uint32_t slot = Read32(map.bucketTable + 4 * std::size_t{bucket});
        // An empty slot ends the chain: Save would have placed the path here or before.
        if (slot == 0)
            return -1;
        const std::uint32_t record = slot - 1;
        // A slot naming a record past count is stepped over.
        if (record >= map.count)
            continue;
        // A record that fails its checksum is passed over like another
        // path's: if it was this one, the file is read again.
        const auto bytes = CheckedRecord(map.Bytes(), map.Offset(record));
        if (!bytes)
            continue;
        Reader reader(*bytes);
        std::string_view storedPath;
        if (!reader.View(storedPath) || storedPath != path)
            continue;
        if (found && !ReadFields(reader, found->stamp, &found->info))
            return -1;
        return record;
    }
    return -1;
}

std::optional<TagCache::Cached> TagCache::Lookup(const std::string& path) {
    std::lock_guard lock(mutex_);
    // In-memory items shadow the mapped file, so a Put's newer info wins over the record the file
    // still holds.
    if (const auto it = added_.find(path); it != added_.end()) {
        // order_ gets each item once, on its first use.
        if (!it->second.used)
            order_.push_back({-1, &*it});
        it->second.used = true;
        return Cached{it->second.stamp, it->second.info};
    }
    Cached found;
    const std::int64_t record = FindMapped(path, &found);
    if (record < 0)
        return std::nullopt;
    // A file whose records lie far from the order of use (another list, or
    // a file from before the records were kept in order) is written anew.
    if (static_cast<std::uint32_t>(record) != nextRecord_ && ++outOfOrder_ > OUT_OF_ORDER_SAVE)
        dirty_ = true;
    // The next lookup tries the record just after this one first, FindMapped's cheap path.
    nextRecord_ = static_cast<std::uint32_t>(record) + 1;
    auto& used = mappedUsed_[static_cast<std::size_t>(record)];
    // A record joins order_ only on its first lookup since Load.
    if (used == 0) {
        used = 1;
        order_.push_back({record, nullptr});
    }
    return found;
}

std::optional<MediaInfo> TagCache::Find(const std::string& path, const FileStamp& stamp) {
    auto cached = Lookup(path);
    // A stored entry whose size or modification time differs counts as absent, so the file is read
    // again.
    if (!cached || !(cached->stamp == stamp))
        return std::nullopt;
    return std::move(cached->info);
}

void TagCache::Put(const std::string& path, const FileStamp& stamp, const MediaInfo& info) {
    std::lock_guard lock(mutex_);
    const auto known = added_.find(path);
    // Taken before insert_or_assign, which sets used.
    const bool wasUsed = known != added_.end() && known->second.used;
    const std::int64_t record = FindMapped(path, nullptr);
    // The mapped record for this path is marked replaced, so Save skips it. replaced_ grows once
    // per record, so Size stays right.
    if (record >= 0) {
        auto& used = mappedUsed_[static_cast<std::size_t>(record)];
        if (used != 2)
            ++replaced_;
        used = 2;
    }
    // insert_or_assign overwrites an existing item in place; the node's address stays, so an
    // earlier order_ entry still points at it.
    auto [it, inserted] = added_.insert_or_assign(path, Item{stamp, info, true});
    // Appended only if not yet in order_: a new path, or an old-layout item not yet used.
    if (inserted || !wasUsed)
        order_.push_back({-1, &*it});
    dirty_ = true;
}

std::size_t TagCache::Size() const {
    std::lock_guard lock(mutex_);
    // A replaced record sits both in the mapping and in added_, so it is taken off once: 10
    // mapped, 2 replaced and 3 new paths put give 10 - 2 + 5 = 13.
    return (mapping_ ? mapping_->count : 0) - replaced_ + added_.size();
}

bool TagCache::Save() {
    std::lock_guard lock(mutex_);
    // A memory-only cache reports failure; an unchanged one reports success without writing.
    if (file_.empty() || !dirty_)
        return !file_.empty();
    // The records to keep: mapped ones as they lie, added ones encoded.
    struct Kept {
        std::string_view bytes;  // head included
        std::uint64_t pathHash;
    };
    std::vector<Kept> kept;
    kept.reserve(order_.size());
    std::vector<std::string> encoded;
    // Each added item is in order_ at most once, so this reserve keeps encoded from reallocating
    // and the views in kept stay on their strings.
    encoded.reserve(added_.size());
    // In the order of use, so the next run finds them front to back.
    for (const Use& use : order_) {
        if (use.added) {
            encoded.push_back(
                EncodeRecord(use.added->first, use.added->second.stamp, use.added->second.info));
            kept.push_back({encoded.back(), Checksum64(use.added->first, PATH_SEED)});
            continue;
        }
        const auto record = static_cast<std::uint32_t>(use.record);
        // Replaced records are skipped; the item that replaced them is written in their place.
        if (!mapping_ || mappedUsed_[record] != 1)
            continue;
        const std::uint64_t offset = mapping_->Offset(record);
        // Checked again, and its path read to hash it; a damaged record falls away.
        const auto bytes = CheckedRecord(mapping_->Bytes(), offset);
        std::string_view path;
        if (!bytes || !Reader(*bytes).View(path))
            continue;
        // Copied as it lies, checksum and length included, without encoding again.
        kept.push_back({mapping_->Bytes().substr(offset, RECORD_HEAD + bytes->size()),
                        Checksum64(path, PATH_SEED)});
    }
    const auto count = static_cast<std::uint32_t>(kept.size());
    // At least twice the count, rounded up to a power of two and never below 16, so the table is
    // at most half full: 100 records give 256 buckets, 5 give 16.
    const std::uint32_t buckets = std::bit_ceil(std::max<std::uint32_t>(count * 2, 16));
    std::vector<std::uint32_t> table(buckets, 0);
    const std::uint64_t bucketsAt = HEADER_SIZE;
    // For 100 records in 256 buckets: buckets at 56, offsets at 56 + 1024 = 1080, records at 1080
    // + 800 = 1880.
    const std::uint64_t offsetsAt = bucketsAt + 4ULL * buckets;
    const std::uint64_t recordsAt = offsetsAt + 8ULL * count;
    Writer tables;
    std::uint64_t offset = recordsAt;
    std::vector<std::uint64_t> offsets(count);
    for (std::uint32_t record = 0; record < count; ++record) {
        // Same hash, mask and linear probing as FindMapped, so lookups retrace this placement; the
        // half-empty table always has a free slot.
        std::uint32_t bucket = static_cast<std::uint32_t>(kept[record].pathHash) & (buckets - 1);
        while (table[bucket] != 0)
            bucket = (bucket + 1) & (buckets - 1);
        // Stored as record + 1, so 0 keeps meaning empty.
        table[bucket] = record + 1;
        offsets[record] = offset;
        offset += kept[record].bytes.size();
    }
    Writer header;
    header.Bytes().assign(std::begin(MAGIC), std::end(MAGIC));
    header.U32(count);
    header.U32(buckets);
    header.I64(static_cast<std::int64_t>(bucketsAt));
    header.I64(static_cast<std::int64_t>(offsetsAt));
    header.I64(static_cast<std::int64_t>(recordsAt));
    header.I64(static_cast<std::int64_t>(offset));  // the file's size
    // Over the 48 bytes written so far, closing the 56-byte header.
    header.I64(
        static_cast<std::int64_t>(Checksum64({header.Bytes().data(), header.Bytes().size()})));
    assert(header.Bytes().size() == HEADER_SIZE);
    for (const std::uint32_t slot : table)
        tables.U32(slot);
    for (const std::uint64_t at : offsets)
        tables.I64(static_cast<std::int64_t>(at));

    std::error_code error;
    // Its error is not acted on; if the folder is still missing, the write below fails.
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), error);
    const std::string temporary = file_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(header.Bytes().data(), static_cast<std::streamsize>(header.Bytes().size()));
        out.write(tables.Bytes().data(), static_cast<std::streamsize>(tables.Bytes().size()));
        for (const Kept& record : kept)
            out.write(record.bytes.data(), static_cast<std::streamsize>(record.bytes.size()));
        // A failed open or write leaves the stream failed, so this catches them too; the partial
        // file is removed.
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // rename replaces the old name in one step, so the file is either the old one or the complete
    // new one; the current mapping keeps the old contents.
    std::filesystem::rename(temporary, file_, error);
    if (error)
        return false;
    // Cleared only on success, so the next Save tries again after a failure.
    dirty_ = false;
    return true;
}

}  // namespace zorva
