#include "wordlist/progress_counter.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/video.h"
#include "host/host_video.h"

namespace {

std::string Row12(const HostVideo& screen) { return RowCharacters(screen, 12); }

// The counter is carried digit by digit; every count must still read as "[n]" in a field of
// ten, cut when it is longer, whatever count it starts from.
TEST(AdvanceProgress, ShowsEachCountInAFieldOfTen) {
  struct Case {
    int64_t from;
    int steps;
    std::string shown;
  };
  const Case cases[] = {
      {0, 1, "[1]"},
      {0, 9, "[9]"},
      {0, 10, "[10]"},
      {8, 3, "[11]"},
      {98, 2, "[100]"},
      {9999998, 2, "[10000000]"},
      {99999998, 1, "[99999999]"},
      {99999998, 2, "[100000000"},  // eleven characters: the bracket is cut off
      {100000000, 1, "[100000001"},
      {109999999, 2, "[110000001"},
  };
  // Painted at every step, once for the whole block, and a block followed by a single step.
  enum class Paint { EachStep, OneBlock, BlockThenStep };
  for (const Case& c : cases) {
    for (const Paint paint : {Paint::EachStep, Paint::OneBlock, Paint::BlockThenStep}) {
      HostVideo screen;
      VideoState video;
      video.Host = &screen;
      ConversionState conversion;
      conversion.Video = &video;
      conversion.ProgressCount = c.from;
      if (paint == Paint::EachStep) {
        for (int i = 0; i < c.steps; ++i) AdvanceProgress(conversion);
      } else if (paint == Paint::OneBlock) {
        AdvanceProgress(conversion, c.steps);
      } else {
        if (c.steps > 1) AdvanceProgress(conversion, c.steps - 1);
        AdvanceProgress(conversion);
      }
      EXPECT_EQ(conversion.ProgressCount, c.from + c.steps);
      EXPECT_EQ(Row12(screen), c.shown) << c.from << " + " << c.steps << ", paint " << static_cast<int>(paint);
    }
  }
}

TEST(AdvanceProgress, FollowsACountSetFromOutside) {
  HostVideo screen;
  VideoState video;
  video.Host = &screen;
  ConversionState conversion;
  conversion.Video = &video;
  AdvanceProgress(conversion);
  conversion.ProgressCount = 41;
  AdvanceProgress(conversion);
  EXPECT_EQ(Row12(screen), "[42]");
}

}  // namespace
