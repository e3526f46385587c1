#include "client/core/StreamReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "common/CNetSocket.h"

namespace zorva {

StreamReader::StreamReader(CNetSocket& socket, std::size_t block)
    : socket_(socket), block_(block), buffer_(block) {}

int StreamReader::ReceiveExact(void* target, int length, std::chrono::seconds timeout) {
    if (length < 0)
        return -1;
    const auto wanted = static_cast<std::size_t>(length);
    if (Buffered() < wanted) {
        // Keep the unread tail at the front, and room for one whole block
        // (or the whole request, when a payload is larger) behind it.
        std::memmove(buffer_.data(), buffer_.data() + begin_, Buffered());
        end_ -= begin_;
        begin_ = 0;
        buffer_.resize(std::max(block_, wanted));
        while (end_ < wanted) {
            assert(end_ < buffer_.size());
            const int received = socket_.Receive(buffer_.data() + end_,
                                                 static_cast<int>(buffer_.size() - end_), timeout);
            if (received < 0)
                return -1;
            end_ += static_cast<std::size_t>(received);
        }
    }
    assert(begin_ + wanted <= end_);
    if (wanted > 0)
        std::memcpy(target, buffer_.data() + begin_, wanted);
    begin_ += wanted;
    return length;
}

}  // namespace zorva
