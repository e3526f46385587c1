/*
 * Serves TagLib's reads of one file through a cached 64 KiB window. A read inside the window is
 * copied from it. A miss smaller than the window refills it from the read position. A larger read
 * goes straight to the file. Position and size are kept here, and seek only moves the position.
 */
#include "player/TagFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace zorva {
namespace {

// Tags sit at a file's start and end, in pieces of a few bytes to a few
// kilobytes; a small audio file fits whole.
constexpr long WINDOW = 64 * 1024;

// Reads up to `length` bytes at `offset`; how many arrived.
long ReadAt(int fd, char* into, long length, long offset) {
    long done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, into + done, static_cast<std::size_t>(length - done),
                                    static_cast<off_t>(offset + done));
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

}  // namespace

TagFileStream::TagFileStream(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Only a regular file keeps its descriptor and size; otherwise fd_ is -1 and every read
    // returns an empty block.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        size_ = static_cast<long>(st.st_size);
        return;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

TagFileStream::~TagFileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

TagLib::ByteVector TagFileStream::readBlock(unsigned long length) {
    if (fd_ < 0 || position_ >= size_)
        return {};
    // Clamped to LONG_MAX and to the bytes left: a read at 99990 in a 100000-byte file asks for
    // 10.
    const long wanted =
        std::min(static_cast<long>(std::min<unsigned long>(length, LONG_MAX)), size_ - position_);
    TagLib::ByteVector block(static_cast<unsigned int>(wanted), '\0');
    const long windowEnd = windowStart_ + static_cast<long>(window_.size());
    if (position_ < windowStart_ || position_ + wanted > windowEnd) {
        if (wanted >= WINDOW) {
            // Audio data, not tags: read straight into the block.
            const long got = ReadAt(fd_, block.data(), wanted, position_);
            block.resize(static_cast<unsigned int>(got));
            position_ += got;
            return block;
        }
        // The window starts at the read position and is cut at the file's end, then to what pread
        // delivered.
        window_.resize(static_cast<std::size_t>(std::min(WINDOW, size_ - position_)));
        windowStart_ = position_;
        window_.resize(static_cast<std::size_t>(
            ReadAt(fd_, window_.data(), static_cast<long>(window_.size()), windowStart_)));
    }
    const long offset = position_ - windowStart_;
    // Fewer than wanted when the file gave less than asked; the block shrinks to match.
    const long got = std::min(wanted, static_cast<long>(window_.size()) - offset);
    std::memcpy(block.data(), window_.data() + offset, static_cast<std::size_t>(got));
    block.resize(static_cast<unsigned int>(got));
    position_ += got;
    return block;
}

void TagFileStream::seek(long offset, Position from) {
    long base = 0;
    if (from == Current)
        base = position_;
    else if (from == End)
        base = size_;
    // A negative target stops at 0; a target past the end is kept, and a read there returns an
    // empty block.
    position_ = std::max(0L, base + offset);
}

}  // namespace zorva
