// Host file access of the converter: whole-file reads, and writes that
// appear under their name only once complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mapconv.h"

bool ReadWholeFile(const std::string& path, std::string& text, bool& exists,
                   std::string& error, size_t limit) {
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
  std::string pattern = path + ".partXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = path + ": cannot create: " + std::strerror(errno);
    return false;
  }
  std::string temporary(name.data());
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = path + ": write failed: " + std::strerror(errno);
      ok = false;
    } else {
      done += size_t(wrote);
    }
  }
  // mkstemp creates the file for the owner only; a map is an ordinary file.
  mode_t mask = umask(0);
  umask(mask);
  if (ok && fchmod(fd, 0666 & ~mask) != 0) {
    error = path + ": cannot set permissions: " + std::strerror(errno);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = path + ": write failed: " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": cannot rename into place: " + std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}
