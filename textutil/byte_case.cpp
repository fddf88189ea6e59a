#include "textutil/byte_case.h"

#include "textutil/case_map.h"

// A map of 256 bytes on the stack costs less than searching the table once per byte for
// any text longer than a few bytes, and it allocates nothing.
void UpperByTable(std::string& text, std::string_view table) {
  if (text.empty()) {
    return;
  }
  const CaseMap map = BuildCaseMap(table, true);
  ApplyCaseMap(text, map);
}

void LowerByTable(std::string& text, std::string_view table) {
  if (text.empty()) {
    return;
  }
  const CaseMap map = BuildCaseMap(table, false);
  ApplyCaseMap(text, map);
}
