/*
 * Checks the block buffering of an open file against a machine held in memory, so no real file is
 * touched. The tests drive a BufferedFile through the buffered read and write calls, which reach
 * the fake's byte string through MachineFileCalls. The fake counts its reads, logs its writes and
 * can run out of room, so a test sees when the buffer went to the machine as well as which bytes
 * moved. A seek is just an assignment to Position, which the next call compares with the range the
 * buffer holds.
 */
#include "host/buffered_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A file in memory, or a stream that hands over at most Chunk bytes a read and cannot go back,
// whose writes fail with Failure once Room bytes are stored.
struct MemoryMachine final : MachineFileCalls {
  std::string Bytes;
  bool Stream = false;
  size_t Chunk = 1u << 20;
  size_t StreamRead = 0;  // how far a stream has been read
  // A file offset, not an allowance per write: nothing is stored at or past it, and npos means no
  // limit.
  size_t Room = std::string::npos;
  // Passed through unchanged, so a test can compare it with result.Error; the buffering itself
  // only asks whether it is 0.
  MachineError Failure = 28;
  int Reads = 0;

  MachineError ReadAt(char* target, size_t count, int64_t offset, size_t& got) override {
    ++Reads;
    // A stream goes on from where it stopped whatever offset is passed, so bytes the buffering did
    // not keep cannot be fetched again.
    const size_t from = Stream ? StreamRead : static_cast<size_t>(offset);
    // At or past the end this gives 0 bytes and no error, which ends the buffering's read loop.
    got = from < Bytes.size() ? std::min({count, Bytes.size() - from, Stream ? Chunk : count}) : 0;
    std::memcpy(target, Bytes.data() + from, got);
    if (Stream) StreamRead += got;
    return 0;
  }
  std::vector<std::pair<int64_t, size_t>> Writes;  // where each write call began, and its size
  MachineError WriteAt(const char* data, size_t count, int64_t offset, size_t& stored) override {
    Writes.emplace_back(offset, count);
    return Store(data, count, offset, stored);
  }
  MachineError WriteTwoAt(const char* first, size_t firstCount, const char* second, size_t secondCount, int64_t offset,
                          size_t& stored) override {
    // Logged as one write. The inherited version would call WriteAt twice, the first call ending
    // with the waiting bytes, usually inside a block, and the whole-block check below would fail.
    Writes.emplace_back(offset, firstCount + secondCount);
    const std::string both = std::string(first, firstCount) + std::string(second, secondCount);
    return Store(both.data(), both.size(), offset, stored);
  }
  MachineError Store(const char* data, size_t count, int64_t offset, size_t& stored) {
    const auto at = static_cast<size_t>(offset);
    // With Room at 1500, 2048 bytes at offset 0 store 1500 and report Failure; a write starting at
    // 1500 stores none.
    stored = Room == std::string::npos ? count : std::min(count, Room > at ? Room - at : 0);
    if (Bytes.size() < at + stored) Bytes.resize(at + stored);
    std::memcpy(Bytes.data() + at, data, stored);
    return stored < count ? Failure : 0;
  }
};

// The pattern repeats every 23 bytes, which does not divide the block size, so data taken from one
// block too far on differs from what is expected.
std::string Counting(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// Half of this, 512, caps what a stream keeps to move back into, as it is below the buffering's
// own limit of 4096.
constexpr size_t Block = 1024;

TEST(BufferedFile, AStreamKeepsTheEndOfItsLastBlockToMoveBackInto) {
  MemoryMachine machine;
  machine.Stream = true;
  machine.Chunk = 300;  // a pipe hands over less than a block at a time
  machine.Bytes = Counting(5000);
  BufferedFile file;
  file.Stream = true;
  std::string read(5000, '\0');
  size_t done = 0;
  struct Step {
    const char* what;
    int64_t back;  // moved back this far before the read
    uint32_t count;
  };
  // The positions after each step are 200, 450, 390, 760 and 5000. The third step goes back from
  // 450 to 290, ten bytes before the second pipe read began at 300, so it works only if the first
  // 300 bytes stayed in the buffer.
  const std::vector<Step> steps = {
      {"into the first read", 0, 200},
      {"past what the pipe handed over", 0, 250},
      {"back before the bytes the last read of the pipe brought", 160, 100},
      {"back over bytes not used", 30, 400},
      {"to the end and beyond", 0, 4800},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    file.Position -= step.back;
    done -= static_cast<size_t>(step.back);
    // A stream's read gives what is at hand, with at most one read of the machine; the reader
    // reads on for the rest, as the DOS services do.
    const size_t expected = std::min<size_t>(step.count, 5000 - done);
    size_t got = 0;
    // Stopping at expected avoids a read at the stream's end, which would give 0 and trip the
    // check that bytes came.
    while (got < expected) {
      const int readsBefore = machine.Reads;
      // Asks for the rest of the step's count, not of expected, so the last step really asks past
      // the end: 4800 bytes with 4240 left.
      const BufferedResult result =
          ReadThroughBuffer(file, machine, Block, read.data() + done + got, static_cast<uint32_t>(step.count - got));
      ASSERT_EQ(result.Error, 0u);
      ASSERT_GT(result.Value, 0);
      EXPECT_LE(machine.Reads - readsBefore, 1);
      got += static_cast<size_t>(result.Value);
    }
    ASSERT_EQ(got, expected);
    EXPECT_EQ(read.substr(done, expected), machine.Bytes.substr(done, expected));
    done += expected;
    EXPECT_EQ(file.Position, static_cast<int64_t>(done));
  }
}

TEST(BufferedFile, BytesInTheBufferComeWithoutAMachineCallAndAsTheWindow) {
  MemoryMachine machine;
  machine.Bytes = Counting(3000);
  BufferedFile file;
  char byte = 0;
  ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
  for (int i = 1; i < 1024; ++i) ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
  EXPECT_EQ(machine.Reads, 1);
  EXPECT_EQ(byte, machine.Bytes[1023]);
  // Position is 1024 and the buffer holds 0 to 1023, so the window is empty until another read
  // brings the next block.
  EXPECT_EQ(ReadAheadOf(file, 7, false).Handle, 0) << "nothing is read ahead at the block's end";
  ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
  const HostReadAhead window = ReadAheadOf(file, 7, false);
  ASSERT_EQ(window.Handle, 7);
  EXPECT_EQ(std::string(window.Next, window.End), machine.Bytes.substr(1025, 1023));
  HostReadAhead used = window;
  used.Next += 10;  // a reader took ten bytes from the window
  // Only the window's Next matters here: ten bytes past 1025 gives 1035, and the block stays in
  // the buffer for the next read.
  TakeBackReadAhead(file, used);
  EXPECT_EQ(file.Position, 1035);
  EXPECT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
  EXPECT_EQ(byte, machine.Bytes[1035]);
}

// A reader that keeps a shared window's bytes for later work finds them as they were, whatever
// the file reads or writes after; once it lets go, the buffer serves the file again.
TEST(BufferedFile, ALentWindowKeepsItsBytesUntilTheReaderLetsGo) {
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "a stream" : "a file");
    MemoryMachine machine;
    machine.Bytes = Counting(5000);
    machine.Stream = stream;
    BufferedFile file;
    file.Stream = stream;
    file.Writable = true;
    char byte = 0;
    ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
    const HostReadAhead shared = ReadAheadOf(file, 7, true);
    ASSERT_NE(shared.Keep, nullptr);
    EXPECT_EQ(shared.Stream, stream);
    EXPECT_EQ(ReadAheadOf(file, 7, false).Keep, nullptr);
    const std::string held(shared.Next, shared.End);
    HostReadAhead used = shared;
    used.Next = used.End;  // the reader takes the whole window
    TakeBackReadAhead(file, used);
    // The window's share makes the buffer's use count more than 1, so this read must allocate. A
    // stream also copies the last 512 bytes of the old buffer into the new one, which must leave
    // the old one unchanged.
    ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
    EXPECT_EQ(byte, machine.Bytes[Block]);
    EXPECT_NE(file.Buffer.get(), shared.Keep.get()) << "the next read went into the shared buffer";
    EXPECT_EQ(std::string(shared.Next, shared.End), held);
    if (!stream) {
      const std::string written(100, 'w');
      ASSERT_EQ(WriteThroughBuffer(file, machine, Block, written.data(), 100).Value, 100);
      EXPECT_EQ(std::string(shared.Next, shared.End), held);
    }
  }
  // Not shared, the file's own buffer is used again by the next read.
  MemoryMachine machine;
  machine.Bytes = Counting(5000);
  BufferedFile file;
  char byte = 0;
  ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
  const char* const own = file.Buffer.get();
  // Without a share the window only points into the file's buffer, so its bytes last no longer
  // than the next refill.
  HostReadAhead used = ReadAheadOf(file, 7, false);
  used.Next = used.End;
  TakeBackReadAhead(file, used);
  ASSERT_EQ(ReadThroughBuffer(file, machine, Block, &byte, 1).Value, 1);
  EXPECT_EQ(file.Buffer.get(), own);
}

TEST(BufferedFile, AFullDiskShowsHowFarTheBytesGotAndDropsTheRest) {
  struct Case {
    const char* what;
    size_t room;
    std::vector<uint32_t> writes;
    int64_t lastValue;  // how many of the failing write's bytes reached the file
    size_t stored;      // what the file holds
  };
  // In the second case 1000 bytes wait, and the next write sends them with 1048 of its own, up to
  // 2048. The file takes 1500, of which 500 belong to the failing write. In the third, 724 bytes
  // fill the block behind the waiting 300; 500 are stored, so 200 count.
  const std::vector<Case> cases = {
      {"a large write straight to the file", 1500, {3000}, 1500, 1500},
      {"the second block of a write, after one that was stored", 1500, {1000, 1500}, 500, 1500},
      {"a block holding an earlier write's bytes", 500, {300, 900}, 200, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryMachine machine;
    machine.Room = c.room;
    BufferedFile file;
    file.Writable = true;
    const std::string data = Counting(4000);
    size_t at = 0;
    BufferedResult result;
    for (const uint32_t count : c.writes) {
      result = WriteThroughBuffer(file, machine, Block, data.data() + at, count);
      if (result.Error != 0) break;
      EXPECT_EQ(result.Value, count);
      at += count;
    }
    EXPECT_EQ(result.Error, 28u);
    EXPECT_EQ(result.Value, c.lastValue);
    // The position stops where the file's bytes stop, not where the caller's data would have
    // ended.
    EXPECT_EQ(file.Position, static_cast<int64_t>(at) + c.lastValue);
    size_t stored = 0;
    EXPECT_EQ(FlushBuffer(file, machine, stored), 0u) << "nothing is left waiting to fail again";
    EXPECT_EQ(machine.Bytes, data.substr(0, c.stored));
  }
}

// The passes write a block and the rest of a line at a time: the file gets whole blocks.
TEST(BufferedFile, LargeWritesReachTheFileInWholeBlocksWithTheBytesAsWritten) {
  MemoryMachine machine;
  BufferedFile file;
  file.Writable = true;
  const std::string data = Counting(20000);
  size_t at = 0;
  // Together 9236 bytes. The first write stores 1024 and leaves 6 waiting; the second sends those
  // 6 with 1018 of its own, ending at 2048.
  for (const uint32_t count : {1030u, 1030u, 5u, 2047u, 1024u, 3000u, 1100u}) {
    const BufferedResult result = WriteThroughBuffer(file, machine, Block, data.data() + at, count);
    ASSERT_EQ(result.Error, 0u);
    ASSERT_EQ(result.Value, count);
    at += count;
    EXPECT_EQ(file.Position, static_cast<int64_t>(at));
  }
  size_t stored = 0;
  ASSERT_EQ(FlushBuffer(file, machine, stored), 0u);
  EXPECT_EQ(machine.Bytes, data.substr(0, at));
  // The last write is left out: it is the final flush of the 20 bytes after 9216, which need not
  // end on a boundary.
  for (size_t i = 0; i + 1 < machine.Writes.size(); ++i) {
    const auto [offset, size] = machine.Writes[i];
    EXPECT_EQ((offset + static_cast<int64_t>(size)) % static_cast<int64_t>(Block), 0) << "write " << i;
  }
}

TEST(BufferedFile, ALargeWriteThatFailsSaysHowFarItsOwnBytesGot) {
  struct Case {
    const char* what;
    size_t room;
    int64_t lastValue;  // of the second write, 1030 bytes after 1030
  };
  // The second write sends 1024 bytes from offset 1024. With room for 1026 only 2 of the 6 waiting
  // bytes are stored, and the count is held at 0 rather than going negative.
  const std::vector<Case> cases = {
      {"the bytes waiting before it fail", 1026, 0},  // the first write's last 6 wait
      {"its own bytes fail", 2000, 2000 - 1030},
      {"only what waits after the boundary is left", 2500, 1030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryMachine machine;
    machine.Room = c.room;
    BufferedFile file;
    file.Writable = true;
    const std::string data = Counting(4000);
    ASSERT_EQ(WriteThroughBuffer(file, machine, Block, data.data(), 1030).Value, 1030);
    const BufferedResult result = WriteThroughBuffer(file, machine, Block, data.data() + 1030, 1030);
    EXPECT_EQ(result.Value, c.lastValue);
    EXPECT_EQ(result.Error, c.lastValue == 1030 ? 0u : 28u);
    EXPECT_EQ(file.Position, 1030 + c.lastValue);
    // At most 2048 bytes, as the 12 after that boundary still wait and are never flushed here.
    EXPECT_EQ(machine.Bytes, data.substr(0, std::min<size_t>(c.room, 2048)));
  }
}

TEST(BufferedFile, AReadStoresTheWaitingBytesFirstAndSaysWhenThatFailed) {
  MemoryMachine machine;
  machine.Bytes = Counting(100);
  BufferedFile file;
  file.Writable = true;
  file.Position = 100;
  ASSERT_EQ(WriteThroughBuffer(file, machine, Block, "xyz", 3).Value, 3);
  EXPECT_EQ(machine.Bytes.size(), 100u) << "the bytes wait in the buffer";
  // Moving the position stores nothing, so the read itself must flush first or it would miss xyz.
  file.Position = 98;
  char bytes[5] = {};
  BufferedResult result = ReadThroughBuffer(file, machine, Block, bytes, 5);
  EXPECT_EQ(result.Error, 0u);
  EXPECT_EQ(std::string(bytes, 5), machine.Bytes.substr(98, 2) + "xyz");

  // The file is already 103 bytes long, so the flush of uvw can store nothing.
  machine.Room = 103;
  file.Position = 103;
  ASSERT_EQ(WriteThroughBuffer(file, machine, Block, "uvw", 3).Value, 3);
  result = ReadThroughBuffer(file, machine, Block, bytes, 1);
  EXPECT_EQ(result.Error, 28u);
  EXPECT_TRUE(result.Flushing);
  // The failed flush returns before the read moves anything, so the position stays after the
  // dropped bytes.
  EXPECT_EQ(file.Position, 106);
}

}  // namespace
