/*
 * Checks which text GetError chooses and how the tokens in it are filled. The fixture's tests use
 * a table of 256 elements, wide enough to reach each built-in number, while the plain tests pass
 * small or empty tables or call ExpandErrorTokens directly. Each test runs its cases in a loop and
 * names the failing one in its output.
 */
#include "geterror/get_error.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The converter's table: 256 elements, only the one for missing or bad names set.
struct GetErrorTest : testing::Test {
  // Each test gets a fresh fixture, so elements changed in one test do not reach another.
  std::array<std::string, 256> Messages{};
  void SetUp() override { Messages[255] = "Input/output file specifications missing or invalid..."; }
};

TEST_F(GetErrorTest, BuiltInAndGenericMessages) {
  struct Case {
    int16_t number;
    std::string device, file, expected;
  };
  // 83 and 127 lie inside the table but have neither override nor built-in text, so they end at
  // the generic one. An empty device name still replaces its token, which leaves the two spaces in
  // "Disk  is full...".
  const std::vector<Case> cases = {
      {53, "", "A.TXT", "File A.TXT not found..."},
      {255, "", "A.TXT", "Input/output file specifications missing or invalid..."},
      {83, "", "A.TXT", "File or device I/O error 83 ..."},
      {0, "", "A.TXT", "File or device I/O error 0 ..."},
      {-1, "", "A.TXT", "File or device I/O error -1 ..."},
      {61, "", "A.TXT", "Disk  is full..."},
      {61, "C:", "A.TXT", "Disk C: is full..."},
      {71, "A:", "X", "Device A: drive not ready..."},
      {76, "", "\\NO\\WAY.TXT", "Path \\NO\\WAY.TXT not found..."},
      {4, "", "", "Out of DATA..."},
      {62, "", "W5", "File W5 read past EOF..."},
      {68, "PRN", "", "Device PRN not ready..."},
      {127, "", "", "File or device I/O error 127 ..."},
      {INT16_MIN, "", "", "File or device I/O error -32768 ..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetError(c.number, c.device, c.file, Messages), c.expected) << "number " << c.number;
  }
}

TEST_F(GetErrorTest, OverridesNeedThreeCharactersAndElementZeroOne) {
  struct Case {
    int16_t number;
    std::string element53, element0, expected;
  };
  // "No" has two characters and yields to the built-in text, while "$FI$" has four and counts,
  // since length is measured before the tokens are filled. 300 lies past the last index, 255, and
  // goes straight to element zero.
  const std::vector<Case> cases = {
      {53, "No", "", "File A.TXT not found..."},
      {53, "$FI$", "", "A.TXT"},
      {53, "Gone $ER$: $FI$ on $DE$", "", "Gone 53: A.TXT on C:"},
      {83, "", "x", "x"},
      {0, "", "Error $ER$ with $FI$", "Error 0 with A.TXT"},
      {-1, "", "Error $ER$", "Error -1"},
      {300, "", "", "File or device I/O error 300 ..."},
      {300, "", "Fallback", "Fallback"},
      {83, "Ignored", "", "File or device I/O error 83 ..."},
  };
  for (const Case& c : cases) {
    // Both elements are set for every case, so nothing lingers from the case before: 300 with an
    // empty element zero must not find the earlier "Error $ER$".
    Messages[53] = c.element53;
    Messages[0] = c.element0;
    EXPECT_EQ(GetError(c.number, "C:", "A.TXT", Messages), c.expected)
        << "number " << c.number << " element53 «" << c.element53 << "» element0 «" << c.element0 << "»";
  }
}

TEST(GetError, ReadsTheTableWithItsOwnUpperBound) {
  // Three elements make 2 the highest number looked up.
  std::vector<std::string> small = {"", "Own one $ER$", "ab"};
  EXPECT_EQ(GetError(1, "", "", small), "Own one 1");
  EXPECT_EQ(GetError(2, "", "", small), "File or device I/O error 2 ...");  // too short, no built-in
  // 53 lies above this table's bound: neither the element nor the built-in message is asked.
  EXPECT_EQ(GetError(53, "", "A.TXT", small), "File or device I/O error 53 ...");
  // With no elements at all, even element zero must not be read.
  EXPECT_EQ(GetError(53, "", "A.TXT", {}), "File or device I/O error 53 ...");
}

TEST(ExpandErrorTokens, FirstOccurrenceOfEachInOrder) {
  struct Case {
    std::string message, device, file, expected;
  };
  // All cases use number 7. In "$E$ER$R$" the token starts at the third character, and the "$E"
  // and "R$" around it stay, giving "$E7R$".
  const std::vector<Case> cases = {
      {"$ER$ $ER$", "D", "F", "7 $ER$"},
      {"$FI$ $DE$ $ER$", "D", "F", "F D 7"},
      {"none here", "D", "F", "none here"},
      {"$er$ $Fi$", "D", "F", "$er$ $Fi$"},
      // The device name is placed first and then taken for the file token.
      {"$DE$ then $FI$", "X$FI$", "F", "XF then $FI$"},
      // A file name never yields an earlier token.
      {"$FI$ $DE$", "D", "$DE$", "$DE$ D"},
      {"$DE$", "  ", "F", "  "},
      {"$E$ER$R$", "D", "F", "$E7R$"},
  };
  for (const Case& c : cases) {
    // The call edits its argument in place; the copy leaves c.message whole for the failure text.
    std::string message = c.message;
    ExpandErrorTokens(message, 7, c.device, c.file);
    EXPECT_EQ(message, c.expected) << "«" << c.message << "»";
  }
}

}  // namespace
