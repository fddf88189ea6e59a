/*
 * Holds the file host to one list of behaviours on whatever machine a FilesPlace stands for. The
 * parameterised test makes a new place, skips a promise the place declares unkept, and otherwise
 * runs its check. A check lays out files through the place, takes a host from it with a chosen
 * buffer size, drives the host by handles, and then reads names and bytes through the place again,
 * so the host does not vouch for itself. Created files follow one order: create, write, close,
 * commit; until the commit the names must show what they held before. Where a place lacks a
 * capability, a check is skipped or a row of its table is left out with the reason.
 */
#include "host/files_conformance.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The narrowing fits because handles are small table numbers, the first being 5. The failure code
// is dropped here, so a check that must not go on after a failed open or create tests the answer
// itself first.
int16_t HandleOf(const HostAnswer& answer) { return static_cast<int16_t>(answer.Value); }

// The temporary files a run has left in a folder's names.
size_t TemporaryFiles(const std::vector<std::string>& names) {
  // Goes by the prefix alone. On a machine that named its temporary files otherwise, the rows that
  // expect one would fail, and a count of none would prove nothing.
  return static_cast<size_t>(
      std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".lexpak-"); }));
}

// Why this machine cannot show what a case needs, by the capability's name in FilesPlace.
std::string WhyNot(const FilesPlace& place, const std::string& capability) {
  const auto why = place.Why.find(capability);
  // Falls back to the capability's own name, so a skip message has a reason in it even where the
  // place gave none.
  return why == place.Why.end() ? capability : why->second;
}

// Whether a row of a case's table can be shown on this machine. A row is not a test of its
// own, so a row left out is said on standard error, as the real-fault tests do.
bool RowRuns(const FilesPlace& place, bool can, const std::string& capability, const char* what) {
  // Hands the condition back, so a caller can write "if (!RowRuns(...)) continue". Some callers
  // pass a call such as RefuseNewFiles as the condition: the machine is changed while the argument
  // is evaluated, before this body runs.
  if (!can) std::cerr << "skipped here, " << WhyNot(place, capability) << ": " << what << "\n";
  return can;
}

// Answer is filled while the table is being built, so the calls run in row order, before the first
// of them is checked. A question about the last failure, asked after the table, therefore concerns
// the last row and not the row one may have in mind.
struct AnswerCase {
  const char* what;
  HostAnswer Answer;
  Expected Want;
};

// --- Round trips through one handle ---

void ReadsAndWritesMixOnOneHandle(FilesPlace& place) {
  place.Put("A", "0123456789");
  // Four bytes of buffer against a file of ten, so that the calls below cross the buffer's edges.
  const auto files = place.Host(4);
  const auto handle = HandleOf(files->Open(place.Name("A"), HostAccess::ReadWrite));
  char bytes[8] = {};
  EXPECT_EQ(files->Read(handle, bytes, 3).Value, 3);
  // Must land at offset 3, where the caller stopped reading, and not at 4, where a filled buffer
  // would end. The file is then "012ab56789" and the position 5, so the next read gives "56".
  EXPECT_EQ(files->Write(handle, "ab", 2).Value, 2);
  EXPECT_EQ(files->Read(handle, bytes, 2).Value, 2);
  EXPECT_EQ(std::string(bytes, 2), "56");
  EXPECT_EQ(files->Seek(handle, 0, SeekFromStart).Value, 0);
  EXPECT_EQ(files->Read(handle, bytes, 8).Value, 8);
  EXPECT_EQ(std::string(bytes, 8), "012ab567");
  // Moving past the end is allowed and does not lengthen the file. The write at 12 does: ten
  // bytes, two zeros for the gap at 10 and 11, then the Z, which makes the 13 asked for next.
  EXPECT_EQ(files->Seek(handle, 12, SeekFromStart).Value, 12);
  EXPECT_EQ(files->Write(handle, "Z", 1).Value, 1);
  EXPECT_EQ(files->Seek(handle, 0, SeekFromEnd).Value, 13);
  EXPECT_EQ(files->Close(handle).FailureCode, 0);
  // The length is given because a string made from the literal alone would stop at the first zero
  // of the gap.
  EXPECT_EQ(place.Get("A"), std::string("012ab56789\0\0Z", 13));
}

// A file held in memory, the yardstick the buffered host is measured against.
struct ModelFile {
  std::string Bytes;
  // May lie past the end of Bytes: a read there gives nothing, and a write first fills the gap
  // with zeros.
  int64_t Position = 0;
};

enum class Step : uint8_t { Read, Write, SeekStart, SeekCurrent, SeekEnd };

// One call of a script, applied alike to the model and to each host. Amount is below zero only for
// moves from the current position or from the end; the host's Apply relies on that when it turns
// the amount of a read or write into an unsigned count.
struct Action {
  Step Kind;
  int64_t Amount;  // bytes to read or write, or the seek's offset
};

// A fixed mix of reads, writes and moves of every size around the small buffers used below.
std::vector<Action> Script(uint32_t seed, size_t steps) {
  std::vector<Action> script;
  uint32_t state = seed;
  // A linear congruential generator that wraps at 32 bits, so a seed gives the same script on each
  // machine and a failure can be repeated from the seed and step in its message. The low eight
  // bits are shifted out because in such a generator they repeat after short periods. The result
  // lies in 0 to range - 1.
  const auto next = [&state](uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };
  for (size_t i = 0; i < steps; ++i) {
    // Of eight equally wide choices three read, two write and one goes to each kind of move, so
    // runs of reads and writes come up between the moves.
    switch (next(8)) {
      case 0:
      case 1:
      case 2:
        // 0 to 39 bytes: a read of nothing is part of the mix, and the longest fits the 64-byte
        // arrays of the caller.
        script.push_back({Step::Read, static_cast<int64_t>(next(40))});
        break;
      case 3:
      case 4:
        // 1 to 30 bytes. A write of none is kept out of the script: the model would lengthen the
        // file up to a position past its end for it, which no check here asks of a host.
        script.push_back({Step::Write, static_cast<int64_t>(1 + next(30))});
        break;
      case 5:
        // 0 to 299, while the file starts with 150 bytes, so some moves go past the end and a
        // write after them has a gap to fill.
        script.push_back({Step::SeekStart, static_cast<int64_t>(next(300))});
        break;
      case 6:
        // -20 to 20. Near the start this can ask for a place before the file, such as 5 - 20 =
        // -15, which must fail and leave the position at 5.
        script.push_back({Step::SeekCurrent, static_cast<int64_t>(next(41)) - 20});
        break;
      default:
        // 0 to 19 bytes back from the end. The file starts with 150 bytes and writes only lengthen
        // it, so this move cannot reach before the start.
        script.push_back({Step::SeekEnd, -static_cast<int64_t>(next(20))});
        break;
    }
  }
  return script;
}

// What a host must answer, worked out on the string: the count or the new position as Value, and
// the failure code of a refused move. The position changes only when the call succeeds.
HostAnswer Apply(ModelFile& file, const Action& action, char* target, const char* data) {
  HostAnswer answer;
  const auto size = static_cast<int64_t>(file.Bytes.size());
  switch (action.Kind) {
    case Step::Read: {
      // With 150 bytes and the position at 145, a read of 20 gives 5. With the position at 170 the
      // difference is -20, and the outer max turns it into 0 instead of a negative count that
      // would move the position back.
      const int64_t count = std::max<int64_t>(0, std::min(action.Amount, size - file.Position));
      // The start is held to the size as well: past the end, forming the pointer would already be
      // undefined, even with nothing to copy.
      std::copy_n(file.Bytes.data() + std::min(file.Position, size), count, target);
      file.Position += count;
      answer.Value = count;
      return answer;
    }
    case Step::Write: {
      const auto end = static_cast<size_t>(file.Position + action.Amount);
      // Only ever grows, so a write inside the file keeps the bytes after it. Ten bytes at 160 in
      // a file of 150 make it 170 long, with zeros from 150 to 159.
      if (file.Bytes.size() < end) file.Bytes.resize(end, '\0');
      std::copy_n(data, action.Amount, file.Bytes.data() + file.Position);
      file.Position += action.Amount;
      answer.Value = action.Amount;
      return answer;
    }
    default: {
      const int64_t base = action.Kind == Step::SeekStart ? 0 : action.Kind == Step::SeekCurrent ? file.Position : size;
      // Tested before the position is set, so a refused move changes nothing. Landing exactly on 0
      // is allowed, and so is any place past the end.
      if (base + action.Amount < 0) {
        answer.FailureCode = 1;
        return answer;
      }
      file.Position = base + action.Amount;
      answer.Value = file.Position;
      return answer;
    }
  }
}

// The same action on a real host. Its branches must match the model's one for one, since the
// caller compares the two answers field by field.
HostAnswer Apply(HostFiles& files, int16_t handle, const Action& action, char* target, const char* data) {
  // Used by reads and writes only. For a move back the cast wraps to a large number, which is why
  // the moves below pass the signed amount itself.
  const auto count = static_cast<uint32_t>(action.Amount);
  switch (action.Kind) {
    case Step::Read:
      return files.Read(handle, target, count);
    case Step::Write:
      return files.Write(handle, data, count);
    case Step::SeekStart:
      return files.Seek(handle, action.Amount, SeekFromStart);
    case Step::SeekCurrent:
      return files.Seek(handle, action.Amount, SeekFromCurrent);
    default:
      return files.Seek(handle, action.Amount, SeekFromEnd);
  }
}

void BufferedHandlesAgreeWithUnbufferedOnesAfterEveryCall(FilesPlace& place) {
  std::string start;
  for (int i = 0; i < 150; ++i) start += static_cast<char>('a' + i % 26);
  // 0 is the unbuffered host. 1 and 7 are smaller than many of the reads and writes, so one call
  // spans several buffers; 64 is larger than any single one, which goes to 39 bytes at most.
  const std::vector<size_t> bufferSizes = {0, 1, 7, 64, DefaultFileBufferSize};
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    const std::vector<Action> script = Script(seed, 400);
    // The model is made anew for each seed, as are the files, so a script starts from the same 150
    // letters whatever the one before it wrote.
    ModelFile model{start, 0};
    std::vector<std::unique_ptr<HandleFiles>> hosts;
    std::vector<int16_t> handles;
    for (size_t b = 0; b < bufferSizes.size(); ++b) {
      // Each host gets a file of its own, F0 to F4. On one shared file the hosts would see each
      // other's writes, and a wrong byte could not be laid to one buffer size.
      const std::string leaf = "F" + std::to_string(b);
      place.Put(leaf, start);
      hosts.push_back(place.Host(bufferSizes[b]));
      handles.push_back(HandleOf(hosts.back()->Open(place.Name(leaf), HostAccess::ReadWrite)));
    }
    char data[64];
    for (size_t i = 0; i < script.size(); ++i) {
      // A write carries the letter of its step, A for step 0 and again for step 26. Capitals tell
      // written bytes from the small letters the file began with, and the letter hints at the step
      // a stray byte came from.
      for (char& c : data) c = static_cast<char>('A' + (i % 26));
      char wanted[64] = {};
      const HostAnswer expected = Apply(model, script[i], wanted, data);
      for (size_t b = 0; b < hosts.size(); ++b) {
        // Zeroed for each call, as the expected array is, so that comparing all 64 bytes also
        // catches a host that stored more than the count it answered.
        char got[64] = {};
        const HostAnswer answer = Apply(*hosts[b], handles[b], script[i], got, data);
        ASSERT_EQ(answer.Value, expected.Value) << "seed " << seed << " step " << i << " buffer " << bufferSizes[b];
        ASSERT_EQ(answer.FailureCode, expected.FailureCode) << "seed " << seed << " step " << i;
        ASSERT_EQ(std::string(got, 64), std::string(wanted, 64)) << "seed " << seed << " step " << i;
        // A move of 0 from the current position only asks for it. It must be the caller's
        // position, as if there were no buffer, however far the host has read ahead or has yet to
        // write.
        ASSERT_EQ(hosts[b]->Seek(handles[b], 0, SeekFromCurrent).Value, model.Position)
            << "seed " << seed << " step " << i << " buffer " << bufferSizes[b];
      }
    }
    // Read back only after the close, by which time held-back writes must be in the file. No
    // commit is needed: the files were opened, not created, so the writes go to the file under its
    // own name.
    for (size_t b = 0; b < hosts.size(); ++b) {
      EXPECT_EQ(hosts[b]->Close(handles[b]).FailureCode, 0);
      EXPECT_EQ(place.Get("F" + std::to_string(b)), model.Bytes) << "seed " << seed << " buffer " << bufferSizes[b];
    }
  }
}

// DOS's standard handles 0 to 4 are never handed out; a closed handle is the next one given.
void HandlesStartAfterTheStandardOnesAndAreReused(FilesPlace& place) {
  place.Put("A.TXT", "abc");
  const auto files = place.Host();
  const int64_t first = files->Open(place.Name("A.TXT"), HostAccess::ReadOnly).Value;
  // Opening a file that is already open gives a second handle rather than the first one again.
  const int64_t second = files->Open(place.Name("A.TXT"), HostAccess::ReadOnly).Value;
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  EXPECT_EQ(files->Close(5).FailureCode, 0);
  // Handle 6 is still open here, so this shows that the freed lower number is taken again, not the
  // next one after the highest.
  EXPECT_EQ(files->Open(place.Name("A.TXT"), HostAccess::ReadOnly).Value, 5);
  EXPECT_EQ(files->Close(5).FailureCode, 0);
  // The second close in a row finds nothing under the number and answers 6, DOS's code for an
  // invalid handle.
  EXPECT_EQ(files->Close(5).FailureCode, 6);
}

void PositionsGoPastTwoGigabytes(FilesPlace& place) {
  // The check leaves a hole of three gigabytes before its one byte. On a machine that cannot hold
  // such a file sparsely it would have to store them.
  if (!place.HoldsSparseFiles) GTEST_SKIP() << WhyNot(place, "HoldsSparseFiles");
  const auto files = place.Host();
  const auto handle = HandleOf(files->Create(place.Name("BIG"), AttrArchive, InPlace::Allowed));
  // 3221225472, beyond the 2147483647 a signed 32-bit position can hold. The 3 is made 64 bits
  // wide first, because the shift would overflow a plain int.
  const int64_t far = int64_t{3} << 30;
  EXPECT_EQ(files->Seek(handle, far, SeekFromStart).Value, far);
  EXPECT_EQ(files->Write(handle, "z", 1).Value, 1);
  EXPECT_EQ(files->Seek(handle, 0, SeekFromEnd).Value, far + 1);
  // One back from far + 1, so the relative move too is reckoned in 64 bits; the read that follows
  // must find the z there.
  EXPECT_EQ(files->Seek(handle, -1, SeekFromCurrent).Value, far);
  char byte = 0;
  EXPECT_EQ(files->Read(handle, &byte, 1).Value, 1);
  EXPECT_EQ(byte, 'z');
  EXPECT_EQ(files->Close(handle).FailureCode, 0);
  EXPECT_EQ(files->Commit(true).FailureCode, 0);
  // The length the file has under its name, asked of a handle of its own.
  const HostAnswer opened = files->Open(place.Name("BIG"), HostAccess::ReadOnly);
  ASSERT_EQ(opened.FailureCode, 0);
  // The new handle knows the file only from the machine, so this shows the length that was stored
  // and not a position the writing handle remembered.
  EXPECT_EQ(files->Seek(HandleOf(opened), 0, SeekFromEnd).Value, far + 1);
  files->Close(HandleOf(opened));
}

// --- The read-ahead window ---

void BytesGoThroughTheBufferAndComeBackThroughTheWindow(FilesPlace& place) {
  std::string content;
  // Numbered lines make each stretch of the content different, so a block that is lost, doubled or
  // put in the wrong place shows in the comparison.
  for (int i = 0; content.size() < 200'000; ++i) content += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    size_t BufferSize;
  };
  for (const Case& c : {Case{"buffered", DefaultFileBufferSize}, Case{"unbuffered", 0}}) {
    const auto files = place.Host(c.BufferSize);
    const HostAnswer created = files->Create(place.Name("BIG.TXT"), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0) << c.what;
    const auto out = HandleOf(created);
    // The sizes run 1, 4, 13, 40, 121 and on to 29524, then 18572 as the remainder cuts them back,
    // so small writes and very large ones follow each other at uneven offsets. The position moves
    // on by the old size before the next one is worked out.
    for (size_t at = 0, step = 1; at < content.size(); at += step, step = step * 3 % 70'001 + 1) {
      // Cuts the last write to what is left; its full size would read past the end of the content.
      const auto count = static_cast<uint32_t>(std::min(step, content.size() - at));
      ASSERT_EQ(files->Write(out, content.data() + at, count).Value, count) << c.what;
    }
    // Asked while the handle is still open: the length must count bytes that were written but may
    // still wait in the buffer.
    ASSERT_EQ(files->Seek(out, 0, SeekFromEnd).Value, static_cast<int64_t>(content.size())) << c.what;
    // Close before commit, and commit before the look under the name: the file stands there only
    // after the rename.
    files->Close(out);
    files->Commit(true);
    EXPECT_EQ(place.Get("BIG.TXT"), content) << c.what;

    const HostAnswer opened = files->Open(place.Name("BIG.TXT"), HostAccess::ReadOnly);
    ASSERT_EQ(opened.FailureCode, 0) << c.what;
    const auto in = HandleOf(opened);
    std::string back;
    char byte = 0;
    while (back.size() < content.size()) {
      // The window serves one handle at a time, so its owner is compared before a byte is taken.
      // Moving Next on is all that tells the host the byte is used; when the window is empty, or
      // not this handle's, a Read of one byte goes through the host.
      if (files->ReadAhead.Handle == in && files->ReadAhead.Next < files->ReadAhead.End) {
        back += *files->ReadAhead.Next++;  // taken without a call, as the line reader does
      } else if (files->Read(in, &byte, 1).Value == 1) {
        back += byte;
      } else {
        // A failed or empty read ends the loop, so a host that loses bytes fails the comparison
        // below instead of looping for ever.
        break;
      }
    }
    EXPECT_EQ(back, content) << c.what;
    // No call was made for the bytes taken from the window, yet the position must count them;
    // otherwise it would fall short of the content's size.
    EXPECT_EQ(files->Seek(in, 0, SeekFromCurrent).Value, static_cast<int64_t>(content.size())) << c.what;
    EXPECT_EQ(files->Read(in, &byte, 1).Value, 0) << c.what << ": at the end";
    files->Close(in);
  }
}

void BufferedReadsCostNoCallWithinWhatWasRead(FilesPlace& place) {
  place.Put("A", "abcdef");
  const auto files = place.Host(4);
  const auto handle = HandleOf(files->Open(place.Name("A"), HostAccess::ReadOnly));
  char bytes[4] = {};
  EXPECT_EQ(files->Read(handle, bytes, 2).Value, 2);
  // Bytes changed behind the handle's back show that the buffer serves the next read.
  place.Put("A", "ABCDEF");
  // Steps back inside the bytes already held, "abcd". A host that dropped its buffer on this move
  // would read the changed file and give "BCD" next.
  EXPECT_EQ(files->Seek(handle, -1, SeekFromCurrent).Value, 1);
  EXPECT_EQ(files->Read(handle, bytes, 3).Value, 3);
  EXPECT_EQ(std::string(bytes, 3), "bcd");
  // Position 4 is the first byte outside the buffer, so these two come from the file as it is now,
  // in capitals.
  EXPECT_EQ(files->Read(handle, bytes, 2).Value, 2);
  EXPECT_EQ(std::string(bytes, 2), "EF");
}

// A reader that keeps the window's bytes for later finds them as they were after the host has
// read on past them, and the reads go on as before; a host that does not share offers nothing
// to keep.
void SharedWindowBytesStayAsTheyWereAfterLaterReads(FilesPlace& place) {
  place.Put("A", "abcdefghijkl");
  for (const bool shares : {true, false}) {
    const auto files = place.Host(4);
    // Set before the first read, so that the first buffer is already filled under the setting of
    // this round.
    files->SharesReadAhead = shares;
    const auto handle = HandleOf(files->Open(place.Name("A"), HostAccess::ReadOnly));
    char byte = 0;
    ASSERT_EQ(files->Read(handle, &byte, 1).Value, 1);
    // A copy of the window as it stands after one byte of four: Next and End span "bcd", and Keep
    // travels with them. The window itself moves on with later reads, the copy does not.
    const HostReadAhead first = *files->Window;
    ASSERT_EQ(std::string(first.Next, first.End), "bcd");
    EXPECT_EQ(static_cast<bool>(first.Keep), shares);
    const std::shared_ptr<const char[]> keep = first.Keep;
    char bytes[6] = {};
    // Takes the three bytes left in the window and goes on into the next four, "efgh", so the host
    // has to fill a buffer while the first one is still held here.
    ASSERT_EQ(files->Read(handle, bytes, 6).Value, 6);
    EXPECT_EQ(std::string(bytes, 6), "bcdefg");
    // Looked at only when shared: the host must then have filled another buffer and left this one
    // alone. Without sharing nothing keeps the old bytes, and the copied pointers may not be
    // followed any more.
    if (shares) {
      EXPECT_EQ(std::string(first.Next, first.End), "bcd") << "a shared buffer was written";
    }
    // The last five of the twelve bytes, which shows that changing buffers lost or repeated
    // nothing.
    ASSERT_EQ(files->Read(handle, bytes, 5).Value, 5);
    EXPECT_EQ(std::string(bytes, 5), "hijkl");
    files->Close(handle);
  }
}

// --- Created files and the commit ---

using Files = std::vector<std::pair<std::string, std::string>>;  // leaf and bytes

// A created file is written to a temporary file beside it, and renamed over it only when
// the run commits; otherwise it goes, and the name keeps what it held. Outputs of one run take
// their names together.
void CreatedFilesTakeTheirNamesOnlyWhenCommitted(FilesPlace& place) {
  struct Case {
    const char* what;
    Files old;      // there before the run
    Files outputs;  // created by the run, in order
    // Passed to Commit: true gives the outputs their names, false drops them.
    bool keep;
    // A buffer of 4 takes "new" with room to spare and is filled exactly by "made".
    size_t bufferSize;
    // Compared as a list, so the names must stand in the order in which the place gives them, NEW
    // before OLD.
    std::vector<std::string> after;
    std::vector<std::pair<std::string, std::optional<std::string>>> contents;  // afterwards, nothing when absent
  };
  const std::vector<Case> cases = {
      {"an old file replaced",
       {{"OLD", "old"}},
       {{"OLD", "new"}},
       true,
       DefaultFileBufferSize,
       {"OLD"},
       {{"OLD", "new"}}},
      {"an old file kept", {{"OLD", "old"}}, {{"OLD", "new"}}, false, DefaultFileBufferSize, {"OLD"}, {{"OLD", "old"}}},
      {"a new file made",
       {{"OLD", "old"}},
       {{"NEW", "new"}},
       true,
       DefaultFileBufferSize,
       {"NEW", "OLD"},
       {{"NEW", "new"}, {"OLD", "old"}}},
      {"a new file not made",
       {{"OLD", "old"}},
       {{"OTHER", "new"}},
       false,
       DefaultFileBufferSize,
       {"OLD"},
       {{"OTHER", std::nullopt}, {"OLD", "old"}}},
      {"two outputs kept together",
       {{"OLD", "old"}},
       {{"OLD", "new"}, {"NEW", "made"}},
       true,
       4,
       {"NEW", "OLD"},
       {{"OLD", "new"}, {"NEW", "made"}}},
      {"two outputs dropped together",
       {{"OLD", "old"}},
       {{"OLD", "new"}, {"NEW", "made"}},
       false,
       4,
       {"OLD"},
       {{"OLD", "old"}, {"NEW", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one place, so what the row before left behind must go before the names are
    // counted.
    place.Clear();
    for (const auto& [leaf, bytes] : c.old) place.Put(leaf, bytes);
    const auto files = place.Host(c.bufferSize);
    for (const auto& [leaf, bytes] : c.outputs) {
      const HostAnswer created = files->Create(place.Name(leaf), AttrArchive, InPlace::Allowed);
      ASSERT_EQ(created.FailureCode, 0) << leaf;
      const auto handle = HandleOf(created);
      EXPECT_EQ(files->Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size())).Value,
                static_cast<int64_t>(bytes.size()));
      EXPECT_EQ(files->Close(handle).FailureCode, 0);
    }
    // Until the commit the names are untouched and the new bytes wait in temporary files.
    for (const auto& [leaf, bytes] : c.old) EXPECT_EQ(place.Get(leaf), bytes) << leaf << " before the commit";
    for (const auto& output : c.outputs) {
      // A named copy: clang's C++20 takes no structured binding into a lambda.
      const std::string& leaf = output.first;
      // An output that replaces an old file was checked above with the old bytes. Only a name that
      // was not there before must still be absent, both to the place and to the host's own search.
      if (std::none_of(c.old.begin(), c.old.end(), [&](const auto& o) { return o.first == leaf; })) {
        EXPECT_EQ(place.Get(leaf), std::nullopt) << leaf << " before the commit";
        EXPECT_EQ(files->FindFirst(place.Name(leaf), 0).FailureCode, FileNotFoundCode) << leaf << " before the commit";
      }
    }
    const std::vector<std::string> during = place.Names();
    EXPECT_EQ(TemporaryFiles(during), c.outputs.size());
    // Old files and temporary files stand side by side, even where an output will replace an old
    // one: one old file and two outputs make three names.
    EXPECT_EQ(during.size(), c.old.size() + c.outputs.size()) << "the temporary files beside the old ones";
    // Dropping the outputs is no failure: the answer must be success for both values of keep.
    ExpectAnswer(files->Commit(c.keep), {0, -1}, "the commit");
    EXPECT_EQ(place.Names(), c.after);
    for (const auto& [leaf, bytes] : c.contents) EXPECT_EQ(place.Get(leaf), bytes) << leaf;
    if (c.keep) {
      for (const auto& [leaf, bytes] : c.outputs) EXPECT_EQ(files->FindFirst(place.Name(leaf), 0).FailureCode, 0);
    }
  }
}

// A host that ends without a commit ends a run that did not succeed: the names keep what they
// held and no temporary file is left, even with a handle still open.
void ARunThatNeverCommitsLeavesTheNamesAsTheyWere(FilesPlace& place) {
  struct Case {
    const char* what;
    Files old;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"over an old file", {{"OLD", "old"}}, "OLD"},
      {"a new file", {}, "NEW5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    place.Clear();
    for (const auto& [leaf, bytes] : c.old) place.Put(leaf, bytes);
    const std::vector<std::string> before = place.Names();
    {
      // Lives only in this inner block, so the host is destroyed before the names are looked at;
      // its end is what must clean up. The handle below is left open on purpose.
      const auto files = place.Host();
      const HostAnswer created = files->Create(place.Name(c.output), AttrArchive, InPlace::Allowed);
      ASSERT_EQ(created.FailureCode, 0);
      files->Write(HandleOf(created), "lost", 4);
    }
    // The whole list is compared, so a forgotten temporary file shows as well as a missing or new
    // name.
    EXPECT_EQ(place.Names(), before);
    for (const auto& [leaf, bytes] : c.old) EXPECT_EQ(place.Get(leaf), bytes) << leaf;
  }
}

// The output opened again for writing before the commit is the file being written, not the
// old one under its name.
void AnOutputOpenedAgainBeforeTheCommitIsItsHiddenFile(FilesPlace& place) {
  struct Case {
    const char* what;
    std::string again;  // the name it is opened by
    bool caseless;      // a name in another case
  };
  const std::vector<Case> cases = {
      {"by its own name", "OUT", false},
      {"by its name in another case", "out", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Where case matters, "out" would be another, missing file, and the open would rightly fail.
    if (!RowRuns(place, !c.caseless || place.NamesIgnoreCase, "NamesIgnoreCase", c.what)) continue;
    place.Clear();
    place.Put("OUT", "old bytes");
    const auto files = place.Host();
    const HostAnswer created = files->Create(place.Name("OUT"), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0);
    EXPECT_EQ(files->Write(HandleOf(created), "new", 3).Value, 3);
    EXPECT_EQ(files->Close(HandleOf(created)).FailureCode, 0);
    const HostAnswer opened = files->Open(place.Name(c.again), HostAccess::ReadWrite);
    ASSERT_EQ(opened.FailureCode, 0);
    const auto handle = HandleOf(opened);
    // The length tells which file was opened: 3 for the "new" just written, 9 for the "old bytes"
    // still under the name. The two letters written next go after it and make "newer".
    EXPECT_EQ(files->Seek(handle, 0, SeekFromEnd).Value, 3);
    EXPECT_EQ(files->Write(handle, "er", 2).Value, 2);
    EXPECT_EQ(files->Close(handle).FailureCode, 0);
    EXPECT_EQ(place.Get("OUT"), "old bytes");
    EXPECT_EQ(files->Commit(true).FailureCode, 0);
    EXPECT_EQ(place.Get("OUT"), "newer");
  }
}

// A file asked to be read-only still takes the writes of the handle that made it.
void AFileCreatedReadOnlyTakesItsWritesAndIsReadOnlyOnceCommitted(FilesPlace& place) {
  const auto files = place.Host();
  const HostAnswer created = files->Create(place.Name("RO5"), AttrReadOnly, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  EXPECT_EQ(files->Write(HandleOf(created), "abc", 3).Value, 3);
  EXPECT_EQ(files->Close(HandleOf(created)).FailureCode, 0);
  EXPECT_EQ(files->Commit(true).FailureCode, 0);
  // Masked, because the answer may carry other attribute bits beside this one.
  EXPECT_EQ(files->GetAttributes(place.Name("RO5")).Value & AttrReadOnly, AttrReadOnly);
  // After the rename the attribute must bind the name, for the host that made the file too.
  EXPECT_EQ(files->Open(place.Name("RO5"), HostAccess::ReadWrite).FailureCode, AccessDeniedCode);
  EXPECT_EQ(place.Get("RO5"), "abc");
}

// As DOS does it: only the handle that made a read-only file writes it, from the create on.
void AFileCreatedReadOnlyIsNotOpenedForWritingBeforeTheCommit(FilesPlace& place) {
  const auto files = place.Host();
  const HostAnswer created = files->Create(place.Name("NEW"), AttrReadOnly, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  EXPECT_EQ(files->Write(HandleOf(created), "x", 1).Value, 1);
  EXPECT_EQ(files->Close(HandleOf(created)).FailureCode, 0);
  // Nothing stands under the name yet, only the temporary file, so the host has to bring the
  // attribute asked for at the create to this open by itself.
  EXPECT_EQ(files->Open(place.Name("NEW"), HostAccess::ReadWrite).FailureCode, AccessDeniedCode);
  EXPECT_EQ(files->Commit(true).FailureCode, 0);
  EXPECT_EQ(place.Get("NEW"), "x");
}

// A device has to be written where it is, since a rename would put a plain file in its place. So
// the folder's names must not change at the create. The five bytes fit in the buffer of sixteen,
// and a failure to deliver them might show only later, which is why the close and the commit are
// both checked in full.
void ADeviceNamedAsTheOutputIsWrittenInPlace(FilesPlace& place) {
  const auto files = place.Host(16);
  const std::vector<std::string> before = place.Names();
  const HostAnswer created = files->Create(place.DeviceName, AttrArchive, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  EXPECT_EQ(place.Names(), before) << "no temporary file for a device";
  EXPECT_EQ(files->Write(HandleOf(created), "abc\r\n", 5).Value, 5);
  ExpectAnswer(files->Close(HandleOf(created)), {0, -1}, "close");
  ExpectAnswer(files->Commit(true), {0, -1}, "commit");
  // The commit must not bring a closed handle back: the number is still unknown afterwards and
  // answers 6.
  EXPECT_EQ(files->Seek(HandleOf(created), 0, SeekFromStart).FailureCode, 6) << "closed";
  EXPECT_EQ(files->WritesInPlace(place.DeviceName).Value, 1) << "still a device after the commit";
}

// What a create of each kind of name does, as WritesInPlace tells it beforehand for the names
// that are written where they are whatever their folder takes. An old file in a folder that
// takes no new file is found by the create itself, which writes it in place (emptied) only where
// that is allowed.
void WritesInPlaceSaysWhatACreateWillDo(FilesPlace& place) {
  // Which ability of the machine a row depends on. The row is set up with it just before it runs,
  // and left out where the place cannot provide it.
  enum class Needs : uint8_t { Nothing, StandardOutputFile, RefusingFolder };
  struct Case {
    const char* what;
    std::string name;
    std::string folder;  // where a temporary file would be made
    int64_t asked;       // what WritesInPlace answers
    bool inPlace;        // what the create then does
    Needs needs;
  };
  const std::vector<Case> cases = {
      {"a new file", place.Name("NEW"), "", 0, false, Needs::Nothing},
      {"an old file", place.Name("OLD"), "", 0, false, Needs::Nothing},
      {"standard output", "-", "", 1, true, Needs::Nothing},
      {"a device", place.DeviceName, "", 1, true, Needs::Nothing},
      {"the file standard output writes", place.Name("LOG"), "", 1, true, Needs::StandardOutputFile},
      {"an old file in a folder that takes no new file", place.Name("SHUT\\OLD"), "SHUT", 0, true,
       Needs::RefusingFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    place.Clear();
    place.Put("OLD", "old");
    place.Put("LOG", "log");
    place.MakeFolder("SHUT");
    place.Put("SHUT\\OLD", "old");
    // The folder and its old file are made first, because afterwards it would refuse them. The
    // test of needs comes first in the condition, so RefuseNewFiles is called only for the row
    // that wants it.
    if (c.needs == Needs::RefusingFolder && !RowRuns(place, place.RefuseNewFiles("SHUT"), "RefuseNewFiles", c.what)) {
      continue;
    }
    // From here until RestoreStandardOutput the test's own output would go into LOG too, so there
    // is no check in between; the answers are only collected.
    if (c.needs == Needs::StandardOutputFile &&
        !RowRuns(place, place.SendStandardOutputTo("LOG"), "SendStandardOutputTo", c.what)) {
      continue;
    }
    // Asked and created while standard output may write LOG, checked once it is back: what a
    // failed check says must not go into LOG.
    const auto files = place.Host();
    const std::vector<std::string> before = place.Names();
    // The names of the folder the temporary file would go into, which is SHUT for the last row. An
    // empty folder name is passed for the others.
    const std::vector<std::string> beforeThere = place.Names(c.folder);
    const HostAnswer asked = files->WritesInPlace(c.name);
    const std::vector<std::string> afterQuestion = place.Names();
    const HostAnswer created = files->Create(c.name, AttrArchive, InPlace::Allowed);
    const std::vector<std::string> afterCreate = place.Names(c.folder);
    if (created.FailureCode == 0) files->Close(HandleOf(created));
    if (c.needs == Needs::StandardOutputFile) place.RestoreStandardOutput();
    EXPECT_EQ(asked.Value, c.asked);
    EXPECT_EQ(afterQuestion, before) << "the question leaves nothing behind";
    ASSERT_EQ(created.FailureCode, 0);
    // One temporary file shows that the create will rename later, none that it writes in place.
    // The count is taken before any commit, while such a file must still be there.
    EXPECT_EQ(TemporaryFiles(afterCreate), c.inPlace ? 0u : 1u);
    if (c.inPlace) {
      EXPECT_EQ(afterCreate, beforeThere);
    }
    if (c.needs == Needs::RefusingFolder) {
      EXPECT_EQ(place.Get("SHUT\\OLD"), "");  // emptied where it is
    }
  }
}

// The creates that may not write in place, nor make a temporary file, fail and keep the old bytes:
// a read-only old file, and a member of a set (InPlace::Refused) whose folder takes no new file
// or which is standard output.
void ACreateThatMayNotWriteInPlaceFailsAndKeepsTheOldBytes(FilesPlace& place) {
  struct Case {
    const char* what;
    std::string name;
    InPlace inPlace;
    // Left empty for standard output as a member of a set: there the question goes unasked, as its
    // answer concerns the name and not whether the set allows it.
    std::optional<int64_t> asked;  // what WritesInPlace answers, where asked
    std::optional<HostCause> cause;
    // Keeps RefuseNewFiles away from the rows that do not need it, so they still run on a machine
    // without that ability.
    bool needsRefusingFolder;
  };
  const std::vector<Case> cases = {
      {"a read-only old file", place.Name("RO"), InPlace::Allowed, 0, std::nullopt, false},
      {"standard output as a member of a set", "-", InPlace::Refused, std::nullopt, std::nullopt, false},
      {"a new file in a folder that takes no new file", place.Name("FULL\\NEW"), InPlace::Allowed, 0,
       HostCause::PermissionDenied, true},
      {"an old file of a set in a folder that takes no new file", place.Name("FULL\\OLD"), InPlace::Refused, 0,
       HostCause::PermissionDenied, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    place.Clear();
    place.Put("RO", "old");
    place.MakeReadOnly("RO");
    place.MakeFolder("FULL");
    place.Put("FULL\\OLD", "old");
    if (c.needsRefusingFolder && !RowRuns(place, place.RefuseNewFiles("FULL"), "RefuseNewFiles", c.what)) continue;
    const auto files = place.Host();
    const std::vector<std::string> before = place.Names();
    const std::vector<std::string> beforeFull = place.Names("FULL");
    if (c.asked) {
      EXPECT_EQ(files->WritesInPlace(c.name).Value, *c.asked);
    }
    EXPECT_EQ(files->Create(c.name, AttrArchive, c.inPlace).FailureCode, AccessDeniedCode);
    if (c.cause) {
      // Asked straight after the create, with no other host call between, so that the cause is the
      // one of this failure.
      EXPECT_EQ(static_cast<HostCause>(files->FailureCause().Value), *c.cause);
    }
    // A create that fails must also take away anything it had begun, in the place itself and in
    // the folder that refuses.
    EXPECT_EQ(place.Names(), before);
    EXPECT_EQ(place.Names("FULL"), beforeFull);
    EXPECT_EQ(place.Get("RO"), "old");
    EXPECT_EQ(place.Get("FULL\\OLD"), "old");
  }
}

// --- Failures and what the host answers about names ---

void MissingAndReadOnlyFilesAndUnknownHandlesFailWithDosCodes(FilesPlace& place) {
  place.Put("A.TXT", "abc");
  place.Put("RO.TXT", "abc");
  place.MakeReadOnly("RO.TXT");
  const auto files = place.Host();
  auto& f = *files;
  const std::vector<AnswerCase> cases = {
      {"open missing file", f.Open(place.Name("NONE"), HostAccess::ReadOnly), {2, -1}},
      {"open a read-only file to write", f.Open(place.Name("RO.TXT"), HostAccess::ReadWrite), {5, -1}},
      {"create over a read-only file", f.Create(place.Name("RO.TXT"), AttrArchive, InPlace::Allowed), {5, -1}},
      {"find with wild cards", f.FindFirst(place.Name("*.TXT"), 0), {2, -1}},
      {"attributes of a missing file", f.GetAttributes(place.Name("NONE")), {2, -1}},
      {"read from a standard handle", f.Read(0, nullptr, 0), {6, -1}},
      {"write to a standard handle", f.Write(1, "x", 1), {6, -1}},
      {"close an unknown handle", f.Close(40), {6, -1}},
      {"seek an unknown handle", f.Seek(-1, 0, SeekFromStart), {6, -1}},
  };
  for (const auto& c : cases) ExpectAnswer(c.Answer, c.Want, c.what);
  EXPECT_EQ(place.Get("RO.TXT"), "abc");
  // Repeated because the last call of the table was a move on an unknown handle: the extended
  // error would otherwise be that one's and not 2.
  f.Open(place.Name("NONE"), HostAccess::ReadOnly);
  EXPECT_EQ(f.ExtendedError().Value, FileNotFoundCode);
}

void AMissingFolderOrANameBelowAFileIsAPathNotFound(FilesPlace& place) {
  if (!place.FoldersAreEntries) GTEST_SKIP() << WhyNot(place, "FoldersAreEntries");
  place.Put("A.TXT", "abc");
  const auto files = place.Host();
  auto& f = *files;
  const std::vector<AnswerCase> cases = {
      {"open in a missing folder", f.Open(place.Name("NODIR\\A.TXT"), HostAccess::ReadOnly), {3, -1}},
      {"open below a file", f.Open(place.Name("A.TXT\\B"), HostAccess::ReadOnly), {3, -1}},
      {"find below a file", f.FindFirst(place.Name("A.TXT\\B"), 0), {3, -1}},
      {"create below a file", f.Create(place.Name("A.TXT\\B"), AttrArchive, InPlace::Allowed), {3, -1}},
      {"create in a missing folder", f.Create(place.Name("NODIR\\A"), AttrArchive, InPlace::Allowed), {3, -1}},
      {"find in a missing folder", f.FindFirst(place.Name("NODIR\\A"), AttrHidden), {3, -1}},
  };
  for (const auto& c : cases) ExpectAnswer(c.Answer, c.Want, c.what);
  // The two creates in the table must leave neither a file nor a folder on the way to the path
  // that was not found.
  EXPECT_EQ(place.Names(), std::vector<std::string>{"A.TXT"});
  // Opened once more, so that the extended error asked for next belongs to an open and not to the
  // search that ended the table.
  f.Open(place.Name("NODIR\\A.TXT"), HostAccess::ReadOnly);
  EXPECT_EQ(f.ExtendedError().Value, PathNotFoundCode);
}

// A folder is found only by a search that asks for folders, is neither opened nor created
// over, and is what a create would write in place (and so refuse).
void AFolderIsFoundOnlyWhenAskedForAndIsNeverOpened(FilesPlace& place) {
  if (!place.FoldersAreEntries) GTEST_SKIP() << WhyNot(place, "FoldersAreEntries");
  place.MakeFolder("DIR");
  const auto files = place.Host();
  auto& f = *files;
  const std::vector<AnswerCase> cases = {
      {"open a directory to read", f.Open(place.Name("DIR"), HostAccess::ReadOnly), {5, -1}},
      {"open a directory to write", f.Open(place.Name("DIR"), HostAccess::ReadWrite), {5, -1}},
      {"create over a directory", f.Create(place.Name("DIR"), AttrArchive, InPlace::Allowed), {5, -1}},
      {"find a directory", f.FindFirst(place.Name("DIR"), AttrReadOnly | AttrHidden | AttrSystem), {2, -1}},
      {"find a directory asked for", f.FindFirst(place.Name("DIR"), AttrDirectory), {0, -1}},
  };
  for (const auto& c : cases) ExpectAnswer(c.Answer, c.Want, c.what);
  EXPECT_EQ(f.GetAttributes(place.Name("DIR")).Value, AttrDirectory);
  // 1 although the create above failed: the answer says only that no temporary file would be used,
  // not that the write would succeed.
  EXPECT_EQ(f.WritesInPlace(place.Name("DIR")).Value, 1);
  EXPECT_EQ(place.Names(), std::vector<std::string>{"DIR"});
}

// The two ways to ask must give the same bits. The search passes 0 for the attributes and still
// has to find both files, since read-only and archive, unlike the directory bit, need not be asked
// for.
void AFileAnswersItsAttributesToTheSearchAndTheQuestion(FilesPlace& place) {
  place.Put("A.TXT", "a");
  place.Put("RO.TXT", "a");
  place.MakeReadOnly("RO.TXT");
  const auto files = place.Host();
  struct Case {
    const char* what;
    std::string leaf;
    int64_t attributes;
  };
  const std::vector<Case> cases = {
      {"a file", "A.TXT", AttrArchive},
      {"a read-only file", "RO.TXT", AttrArchive | AttrReadOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(files->GetAttributes(place.Name(c.leaf)).Value, c.attributes);
    const HostAnswer found = files->FindFirst(place.Name(c.leaf), 0);
    ExpectAnswer(found, {0, -1}, "find");
    EXPECT_EQ(found.Value, c.attributes);
  }
}

// Both files hold "abc", so a comparison of contents or lengths would take them for one; only the
// file itself may count. A missing file is a plain no, while a closed handle is a failure, so a
// caller can tell "another file" from "no file open".
void SameFileKnowsTheOpenFileByItsName(FilesPlace& place) {
  place.Put("A.TXT", "abc");
  place.Put("B.TXT", "abc");
  const auto files = place.Host();
  const HostAnswer opened = files->Open(place.Name("A.TXT"), HostAccess::ReadOnly);
  ASSERT_EQ(opened.FailureCode, 0);
  const auto handle = HandleOf(opened);
  struct Case {
    const char* what;
    std::string name;
    int64_t same;
    bool caseless;
  };
  const std::vector<Case> cases = {
      {"its own name", place.Name("A.TXT"), 1, false},       {"its name in another case", place.Name("a.txt"), 1, true},
      {"another file", place.Name("B.TXT"), 0, false},       {"a missing file", place.Name("NONE"), 0, false},
      {"standard output, written elsewhere", "-", 0, false},
  };
  for (const Case& c : cases) {
    if (!RowRuns(place, !c.caseless || place.NamesIgnoreCase, "NamesIgnoreCase", c.what)) continue;
    EXPECT_EQ(files->SameFile(handle, c.name).Value, c.same) << c.what;
  }
  files->Close(handle);
  EXPECT_EQ(files->SameFile(handle, place.Name("A.TXT")).FailureCode, InvalidHandleCode) << "closed";
}

// Standard output is "-", and any name of the file it writes, which a create writes in place
// and SameFile knows as "-".
void StandardOutputIsDashOrTheFileItWrites(FilesPlace& place) {
  place.Put("LOG", "");
  place.Put("OTHER", "");
  struct Case {
    const char* what;
    std::string name;
    int64_t standard;
    bool needsFile;
    bool caseless;
  };
  const std::vector<Case> cases = {
      {"dash", "-", 1, false, false},
      {"another file", place.Name("OTHER"), 0, false, false},
      {"a new file", place.Name("NEW"), 0, false, false},
      {"the file it writes", place.Name("LOG"), 1, true, false},
      {"the file it writes in another case", place.Name("log"), 1, true, true},
  };
  const auto files = place.Host();
  // Asked while standard output writes LOG, and checked once it is back: what a failed check
  // says must not go into LOG.
  const bool sent = place.SendStandardOutputTo("LOG");
  // Only gathered here. The checks, and the notes about rows left out, wait until standard output
  // is back.
  std::vector<int64_t> answers;
  for (const Case& c : cases) answers.push_back(files->IsStandardOutput(c.name).Value);
  const HostAnswer log = files->Open(place.Name("LOG"), HostAccess::ReadOnly);
  const HostAnswer other = files->Open(place.Name("OTHER"), HostAccess::ReadOnly);
  // The two opens are not yet checked at this point: a fatal check would leave the function with
  // standard output still sent to LOG. They are asserted after it is restored, before these
  // answers are used.
  const int64_t logIsStandard = files->SameFile(HandleOf(log), "-").Value;
  const int64_t otherIsStandard = files->SameFile(HandleOf(other), "-").Value;
  if (sent) place.RestoreStandardOutput();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    if (!RowRuns(place, !c.needsFile || sent, "SendStandardOutputTo", c.what)) continue;
    if (!RowRuns(place, !c.caseless || place.NamesIgnoreCase, "NamesIgnoreCase", c.what)) continue;
    EXPECT_EQ(answers[i], c.standard) << c.what;
  }
  ASSERT_EQ(log.FailureCode, 0);
  ASSERT_EQ(other.FailureCode, 0);
  // Where standard output could not be sent to LOG, the answer for it says nothing and is passed
  // over; OTHER must be a no either way.
  if (sent) {
    EXPECT_EQ(logIsStandard, 1) << "the file standard output writes";
  }
  EXPECT_EQ(otherIsStandard, 0) << "another file";
}

// 300 characters are more than the 255 that common file systems take for one part of a name. The
// failure must be the bad-name code and not a path or access error, and nothing may be left in the
// folder, although a temporary file would have had a short name of its own.
void ACreateOfANamePartTooLongIsABadName(FilesPlace& place) {
  if (!place.LimitsNameParts) GTEST_SKIP() << WhyNot(place, "LimitsNameParts");
  const auto files = place.Host();
  EXPECT_EQ(files->Create(place.Name(std::string(300, 'x')), AttrArchive, InPlace::Allowed).FailureCode, BadNameCode);
  EXPECT_EQ(place.Names(), std::vector<std::string>{});
}

// The same limit for names that are only looked up: they must not pass for a file that is merely
// missing, which would answer 2.
void ASearchAndAnOpenOfANamePartTooLongAreABadName(FilesPlace& place) {
  if (!place.LimitsNameParts) GTEST_SKIP() << WhyNot(place, "LimitsNameParts");
  const auto files = place.Host();
  const std::string tooLong(300, 'x');
  EXPECT_EQ(files->FindFirst(place.Name(tooLong), AttrArchive).FailureCode, BadNameCode);
  EXPECT_EQ(files->Open(place.Name(tooLong), HostAccess::ReadOnly).FailureCode, BadNameCode);
  EXPECT_EQ(place.Names(), std::vector<std::string>{});
}

}  // namespace

// Leaves Value out, so a check that cares for the handle, count or attributes compares it
// separately. A mismatch does not end the check, and "what" tells which row it was.
void ExpectAnswer(const HostAnswer& answer, Expected expected, const std::string& what) {
  EXPECT_EQ(answer.FailureCode, expected.FailureCode) << what;
  EXPECT_EQ(answer.DeviceError, expected.DeviceError) << what;
}

// The list the tests are made from; a check that is not entered here does not run. The text of an
// entry does three jobs: it is printed, it is turned into the test's name, and it is the key under
// which a place declares a promise unkept. Rewording it without changing that place's entry makes
// the test run there again. Being static, the list is built once and the reference stays good.
const std::vector<FilesPromise>& FilesPromises() {
  static const std::vector<FilesPromise> promises = {
      {"reads and writes mix on one handle", ReadsAndWritesMixOnOneHandle},
      {"buffered handles agree with unbuffered ones after every call",
       BufferedHandlesAgreeWithUnbufferedOnesAfterEveryCall},
      {"handles start after the standard ones and are reused", HandlesStartAfterTheStandardOnesAndAreReused},
      {"positions go past two gigabytes", PositionsGoPastTwoGigabytes},
      {"bytes go through the buffer and come back through the window",
       BytesGoThroughTheBufferAndComeBackThroughTheWindow},
      {"buffered reads cost no call within what was read", BufferedReadsCostNoCallWithinWhatWasRead},
      {"shared window bytes stay as they were after later reads", SharedWindowBytesStayAsTheyWereAfterLaterReads},
      {"created files are renamed over their outputs only when committed", CreatedFilesTakeTheirNamesOnlyWhenCommitted},
      {"a run that never commits leaves the names as they were", ARunThatNeverCommitsLeavesTheNamesAsTheyWere},
      {"an output opened again before the commit is its temporary file",
       AnOutputOpenedAgainBeforeTheCommitIsItsHiddenFile},
      {"a file created read-only takes its writes and is read-only once committed",
       AFileCreatedReadOnlyTakesItsWritesAndIsReadOnlyOnceCommitted},
      {"a file created read-only is not opened for writing before the commit",
       AFileCreatedReadOnlyIsNotOpenedForWritingBeforeTheCommit},
      {"a device named as the output is written in place", ADeviceNamedAsTheOutputIsWrittenInPlace},
      {"writes in place says what a create will do", WritesInPlaceSaysWhatACreateWillDo},
      {"a create that may not write in place fails and keeps the old bytes",
       ACreateThatMayNotWriteInPlaceFailsAndKeepsTheOldBytes},
      {"missing and read-only files and unknown handles fail with DOS codes",
       MissingAndReadOnlyFilesAndUnknownHandlesFailWithDosCodes},
      {"a missing folder or a name below a file is a path not found", AMissingFolderOrANameBelowAFileIsAPathNotFound},
      {"a folder is found only when asked for and is never opened", AFolderIsFoundOnlyWhenAskedForAndIsNeverOpened},
      {"a file answers its attributes to the search and the question",
       AFileAnswersItsAttributesToTheSearchAndTheQuestion},
      {"same file knows the open file by its name", SameFileKnowsTheOpenFileByItsName},
      {"standard output is dash or the file it writes", StandardOutputIsDashOrTheFileItWrites},
      {"a create of a name part too long is a bad name", ACreateOfANamePartTooLongIsABadName},
      {"a search and an open of a name part too long are a bad name", ASearchAndAnOpenOfANamePartTooLongAreABadName},
  };
  return promises;
}

// GoogleTest finds this by the type of its argument and prints the promise's words; without it a
// failure would show the bytes of the struct.
void PrintTo(const FilesPromise& promise, std::ostream* out) { *out << promise.what; }

// GoogleTest takes no blanks or hyphens in a test's name, so each run of other characters is
// dropped and the letter after it made a capital: "same file knows the open file by its name"
// becomes "SameFileKnowsTheOpenFileByItsName". Two promises that differ only in such characters
// would get one name, which is refused.
std::string FilesPromiseName(const testing::TestParamInfo<FilesConformance::ParamType>& info) {
  std::string name;
  bool wordStart = true;
  for (const char c : std::string(std::get<1>(info.param).what)) {
    // The cast matters because isalnum and toupper are undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      wordStart = true;
    } else {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    }
  }
  return name;
}

TEST_P(FilesConformance, KeepsThePromise) {
  const auto& [make, promise] = GetParam();
  // A place of its own for each promise, so no file or setting is carried from one check to the
  // next. It outlives the hosts, which are locals of the check.
  const std::unique_ptr<FilesPlace> place = make();
  // Looked up before the check touches the place, so a promise declared unkept shows as skipped
  // with the reason instead of failing.
  if (const auto unkept = place->Unkept.find(promise.what); unkept != place->Unkept.end()) {
    GTEST_SKIP() << "not kept here: " << unkept->second;
  }
  // A fatal failure or a skip inside the check returns only from the check, so whatever is added
  // after this call would still run.
  promise.Check(*place);
}
