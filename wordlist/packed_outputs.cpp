/*
 * Gathers pointers into the conversion's own fields, so the conversion must outlive the list; only
 * the lengths are copied.
 */
#include "wordlist/packed_outputs.h"

#include "wordlist/conversion.h"

std::vector<PackedOutput> OutputsOf(Conversion& conversion) {
  std::vector<PackedOutput> outputs;
  if (conversion.Members.empty()) {
    outputs.push_back({&conversion.OutputName, &conversion.OutputHandle, static_cast<size_t>(conversion.WordLength),
                       &conversion.Wrote, &conversion.Counted});
  }
  // By reference: pointers into a copy would dangle after each turn.
  for (SetMember& member : conversion.Members) {
    outputs.push_back(
        {&member.Name, &member.Handle, static_cast<size_t>(member.WordLength), &member.Wrote, &member.Counted});
  }
  return outputs;
}
