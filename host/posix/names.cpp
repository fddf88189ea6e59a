#include "host/posix/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include "textutil/cp437.h"
#include "textutil/upper_intl_map.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A host file name reduced to what DOS would compare: its code page 437 bytes, upper-cased.
// A name that code page 437 cannot spell is compared by its own bytes, ASCII letters folded.
std::string CaseKey(std::string_view hostName) {
  std::string key;
  if (!Utf8ToCp437(hostName, key)) key.assign(hostName);
  return UpperDosName(key);
}

// The entry of folder whose name equals component but for case; the first in byte order.
std::string FindInFolder(const std::string& folder, const std::string& component) {
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return {};
  const std::string wanted = CaseKey(component);
  std::string best;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (CaseKey(entryName) != wanted) continue;
    if (best.empty() || entryName < best) best.assign(entryName);
  }
  closedir(directory);
  return best;
}

// Walks the path from its first folder, replacing each part that does not exist as spelled
// by an entry that differs only in case. Stops at the first part that finds nothing.
std::string ResolveCase(const std::string& path) {
  std::string resolved;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(at, end - at);
    const std::string folder = resolved;
    std::string next = resolved + component;
    if (!component.empty() && component != "." && component != ".." && !Exists(next)) {
      const std::string found = FindInFolder(folder, component);
      if (found.empty()) return resolved + path.substr(at);
      next = resolved + found;
    }
    resolved = next;
    if (end == path.size()) break;
    resolved += '/';
    at = end + 1;
  }
  return resolved;
}

}  // namespace

std::string UpperDosName(std::string_view name) {
  // Upper-cased as the command line is, so that a name compares as it was typed.
  std::string result(name);
  UpperIntlInto(result.data(), result.size(), result.data());
  return result;
}

std::string DosNameToHostPath(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::string path = Cp437ToUtf8(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

const TypedWord* MatchTypedWord(const std::vector<TypedWord>& words, std::string_view name) {
  name = name.substr(0, name.find('\0'));
  for (const TypedWord& word : words) {
    if (word.Dos.size() == name.size() && UpperDosName(word.Dos) == name) return &word;
  }
  return nullptr;
}

std::string FindHostPath(std::string_view name, const std::vector<TypedWord>& words) {
  const TypedWord* typed = MatchTypedWord(words, name);
  const std::string path = typed != nullptr ? typed->Host : DosNameToHostPath(name);
  if (path.empty() || Exists(path)) return path;
  return ResolveCase(path);
}
