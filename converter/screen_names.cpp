/*
 * Cuts names to a number of columns by counting bytes; ShortenNamePair only divides the width and
 * leaves the cutting of both names to ShortenName.
 */
#include "converter/screen_names.h"

namespace {

constexpr char Ellipsis[] = "...";
constexpr size_t EllipsisLength = sizeof Ellipsis - 1;

}  // namespace

std::string ShortenName(const std::string& name, size_t width) {
  if (name.size() <= width) {
    return name;
  }
  if (width <= EllipsisLength) {
    return name.substr(0, width);
  }
  const size_t room = width - EllipsisLength;
  const size_t separator = name.rfind('\\');
  const size_t partLength = separator == std::string::npos ? name.size() : name.size() - separator - 1;
  // Rounds up: a room of 17 gives the end 9.
  size_t endLength = room - room / 2;
  if (separator != std::string::npos && partLength + 1 <= room) {
    endLength = partLength + 1;  // the file's own name with the "\" before it
  } else if (partLength <= room) {
    endLength = partLength;
  }
  return name.substr(0, room - endLength) + Ellipsis + name.substr(name.size() - endLength);
}

NamePair ShortenNamePair(const std::string& first, const std::string& second, size_t width) {
  size_t firstRoom = width / 2;
  if (first.size() < firstRoom) {
    firstRoom = first.size();
  } else if (second.size() < width - firstRoom) {
    // Cannot wrap below zero, as second is shorter than width here: 40 columns and a second of 6
    // give the first 34.
    firstRoom = width - second.size();
  }
  return NamePair{ShortenName(first, firstRoom), ShortenName(second, width - firstRoom)};
}
