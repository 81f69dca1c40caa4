// The installed data directory, looked up once from /proc/self/exe.
#include "platform/installed_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#ifndef GLOBRIX_DATA_RELATIVE
#define GLOBRIX_DATA_RELATIVE "../share/globrix"
#endif

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableDirectory() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, size_t(length));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FindDataDirectory() {
  if (const char* chosen = std::getenv("GLOBRIX_DATA_DIR")) return chosen;
  std::string bin = ExecutableDirectory();
  if (bin.empty()) return std::string();
  // Installed: the data directory as the install layout places it from
  // bin/; a build tree keeps the same files under share/globrix of its own.
  for (const char* relative : {GLOBRIX_DATA_RELATIVE, "share/globrix"}) {
    std::string candidate = bin + "/" + relative;
    if (IsDirectory(candidate)) return candidate;
  }
  return std::string();
}

}  // namespace

std::string InstalledDataPath(std::string_view name) {
  static const std::string Directory = FindDataDirectory();
  if (Directory.empty()) return std::string();
  return Directory + "/" + std::string(name);
}
