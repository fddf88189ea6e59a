/*
 * Turns text between UTF-8 and UTF-16, and DOS names into Windows paths. WidePathFor first looks
 * for a typed word whose upper-cased form is the name and takes its host spelling; failing that,
 * DosNameToWidePath maps the name byte by byte.
 */
#include "host/win32/names.h"

#include <windows.h>

#include "textutil/cp437.h"
#include "textutil/upper_intl_map.h"

namespace {

// Only typed is upper-cased: name must be so already, and one with small letters matches nothing.
bool SameUpperCased(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    // Upper-cased by the map the command line is upper-cased by, so that both agree.
    if (static_cast<char>(UpperIntlMap[static_cast<unsigned char>(typed[i])]) != name[i]) return false;
  }
  return true;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  // The Windows call treats a length of 0 as an error.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures, the second fills; with an explicit size no closing zero is
  // counted.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
  return out;
}

std::wstring DosNameToWidePath(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::wstring path;
  path.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 128 are their own characters here, as they are in a DOS name.
    path += byte < 128 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(Cp437ToUnicode[byte]);
  }
  return path;
}

std::wstring WidePathFor(std::string_view name, const std::vector<TypedWord>& words) {
  name = name.substr(0, name.find('\0'));
  for (const TypedWord& word : words) {
    // The first match wins.
    if (SameUpperCased(word.Dos, name)) return Utf8ToWide(word.Host);
  }
  return DosNameToWidePath(name);
}
