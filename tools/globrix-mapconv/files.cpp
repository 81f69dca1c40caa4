// Host file access of the converter: whole-file reads, and writes that
// appear under their name only once complete.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "mapconv.h"
#include "platform/file_replace.h"

// Reads whole files into memory and replaces files through ReplaceFileContents, turning each
// failure into a message that begins with the path. A missing file is a success with exists false
// and text empty, so a caller that needs the file must test exists. Text larger than limit is
// thrown away and reported as an error.
bool ReadWholeFile(const std::string& path, std::string& text, bool& exists, std::string& error,
                   size_t limit) {
  text.clear();
  exists = false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (errno == ENOENT) return true;
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  exists = true;
  char buffer[65536];
  size_t got = 0;
  bool tooLarge = false;
  while (!tooLarge && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    // Tested after each block, so text outgrows limit by at most one buffer.
    tooLarge = text.size() > limit;
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = path + ": read error";
  if (tooLarge) {
    error = path + ": larger than " + std::to_string(limit) + " bytes";
    text.clear();
    return false;
  }
  return !failed;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  std::string reason;
  if (ReplaceFileContents(path, bytes.data(), bytes.size(), reason)) return true;
  error = path + ": cannot write: " + reason;
  return false;
}
