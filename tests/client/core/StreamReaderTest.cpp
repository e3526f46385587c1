/*
 * Tests StreamReader, which hands out exact byte counts from a connected socket through its own
 * read-ahead buffer. SetUp connects a CNetSocket to the FakeServer and accepts it. Each test then
 * writes bytes on the server side and reads them through a reader built on the client socket.
 * Buffered() shows how many bytes the reader holds and has not yet handed out.
 */
#include "client/core/StreamReader.h"

#include <gtest/gtest.h>

#include "common/CNetSocket.h"
#include "tests/client/core/ConnectionFixture.h"

namespace zorva::test {
namespace {

using namespace std::chrono_literals;

class StreamReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port(), 5s, IPPROTO_TCP_NUMBER));
        ASSERT_TRUE(server.Accept());
    }
    // Fills the buffer with 0xEE first, so a byte the reader did not write shows up in a
    // comparison. ReceiveExact must return the full length.
    Bytes Read(StreamReader& reader, int length) {
        Bytes bytes(static_cast<std::size_t>(length), 0xEE);
        EXPECT_EQ(reader.ReceiveExact(bytes.data(), length, 5s), length);
        return bytes;
    }

    FakeServer server;
    CNetSocket socket;
};

// The value is i * 7 cut to a byte, so the pattern repeats every 256 bytes. For example, i = 40
// gives 280, stored as 24.
Bytes Counting(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

TEST_F(StreamReaderTest, HandsOutTheStreamInOrderWhateverSizesAreAsked) {
    const Bytes sent = Counting(10000);
    server.Write(sent);
    StreamReader reader(socket, 16);  // small blocks: requests cross them
    Bytes received;
    // Smaller than, equal to and larger than a block, and nothing at all.
    for (const int length : {4, 0, 3, 16, 1, 100, 17, 5000, 4859}) {
        // The lengths add up to 10000, so the whole stream is asked for and nothing should be left
        // in the buffer.
        const Bytes part = Read(reader, length);
        received.insert(received.end(), part.begin(), part.end());
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(reader.Buffered(), 0u);
}

TEST_F(StreamReaderTest, ReadsAheadInBlocks) {
    const Bytes sent = Counting(3000);
    server.Write(sent);  // on loopback the bytes are queued at the client when this returns
    StreamReader reader(socket);
    const Bytes first = Read(reader, 4);
    EXPECT_EQ(first, Bytes(sent.begin(), sent.begin() + 4));
    // 2996 buffered after a 4-byte request means the reader's first receive took all 3000 queued
    // bytes.
    EXPECT_EQ(reader.Buffered(), 2996u) << "read only what was asked for";
    EXPECT_EQ(Read(reader, 2996), Bytes(sent.begin() + 4, sent.end()));
}

TEST_F(StreamReaderTest, BytesBeforeAClosedConnectionAreKeptForTheNextRead) {
    server.Write(Counting(6));
    server.CloseClient();
    StreamReader reader(socket);
    Bytes bytes(8, 0);
    // Asking for 8 bytes when 6 came before the close fails with -1.
    EXPECT_EQ(reader.ReceiveExact(bytes.data(), 8, 5s), -1);
    // The 6 bytes that did arrive stay in the buffer and are not thrown away.
    EXPECT_EQ(reader.Buffered(), 6u);
    EXPECT_EQ(Read(reader, 6), Counting(6));
    // Once the buffer is empty the closed socket fails every further read.
    EXPECT_EQ(reader.ReceiveExact(bytes.data(), 1, 5s), -1);
}

}  // namespace
}  // namespace zorva::test
