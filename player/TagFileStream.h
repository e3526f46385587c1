#pragma once
// A file as TagLib reads it, through a window of it kept in memory. TagLib
// reads a file in many small pieces, and through its own stream each piece
// costs a seek and a read of the system; here the first read takes a whole
// window (a small file at once), and the pieces inside it cost nothing.
// Read-only. One thread at a time.

#include <taglib/tiostream.h>

#include <string>
#include <vector>

namespace zorva {

class TagFileStream : public TagLib::IOStream {
public:
    explicit TagFileStream(std::string path);
    ~TagFileStream() override;
    TagFileStream(const TagFileStream&) = delete;
    TagFileStream& operator=(const TagFileStream&) = delete;

    TagLib::FileName name() const override { return path_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    // Never written through.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return fd_ >= 0; }
    void seek(long offset, Position from = Beginning) override;
    long tell() const override { return position_; }
    long length() override { return size_; }
    void truncate(long) override {}

private:
    const std::string path_;
    int fd_ = -1;
    long size_ = 0;
    long position_ = 0;
    std::vector<char> window_;  // the file's bytes from windowStart_
    long windowStart_ = 0;
};

}  // namespace zorva
