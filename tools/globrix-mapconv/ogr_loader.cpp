// The converter's way to GDAL: its reader module is loaded the first time
// an input needs it, from beside the converter (the build tree) or from the
// installed module directory, so that nothing else pays for GDAL's start.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "mapconv.h"
#include "ogr_module.h"

#ifndef GLOBRIX_OGR_MODULE_RELATIVE
#define GLOBRIX_OGR_MODULE_RELATIVE "../lib/globrix/mapconv"
#endif

namespace {

std::string ModulePath;        // set by SetOgrModulePath, or empty
bool Loaded = false;           // a load was tried
OgrModuleEntryFunction Entry;  // nullptr when it failed
std::string LoadError;         // why it failed

bool EndsWith(const std::string& text, const char* suffix) {
  std::string tail(suffix);
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); i++) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

bool LooksLikeGmtText(const std::string& path) {
  return path == "-" || EndsWith(path, ".txt") || EndsWith(path, ".gmt") || EndsWith(path, ".xy") ||
         EndsWith(path, ".dat");
}

// The directory of the running program, with its slash, or empty.
std::string ProgramDirectory() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string program(path, size_t(length));
  size_t slash = program.find_last_of('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

void* OpenModule(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    if (error.empty()) error = why != nullptr ? why : path;
  }
  return handle;
}

OgrModuleEntryFunction LoadModule(std::string& error) {
  if (Loaded) {
    error = LoadError;
    return Entry;
  }
  Loaded = true;
  void* handle = nullptr;
  std::string why;
  if (!ModulePath.empty()) {
    handle = OpenModule(ModulePath, why);
  } else {
    std::string dir = ProgramDirectory();
    // Beside the program in the build tree; a missing file there is no error.
    if (access((dir + OgrModuleFile).c_str(), F_OK) == 0) handle = OpenModule(dir + OgrModuleFile, why);
    if (handle == nullptr && why.empty())
      handle = OpenModule(dir + GLOBRIX_OGR_MODULE_RELATIVE "/" + OgrModuleFile, why);
  }
  if (handle != nullptr) {
    Entry = reinterpret_cast<OgrModuleEntryFunction>(dlsym(handle, OgrModuleEntry));
    if (Entry == nullptr) why = std::string(OgrModuleFile) + " has no reader in it";
  }
  if (Entry == nullptr) LoadError = "cannot load the GDAL reader (" + why + ")";
  error = LoadError;
  return Entry;
}

}  // namespace

void SetOgrModulePath(const std::string& path) {
  ModulePath = path;
  Loaded = false;
  Entry = nullptr;
  LoadError.clear();
}

bool OgrAvailable() {
#ifdef GLOBRIX_MAPCONV_WITH_GDAL
  std::string error;
  return LoadModule(error) != nullptr;
#else
  return false;
#endif
}

bool ReadOgrData(const std::string& path, const std::string& layer, GeoData& data, std::string& error) {
#ifdef GLOBRIX_MAPCONV_WITH_GDAL
  OgrModuleEntryFunction entry = LoadModule(error);
  if (entry == nullptr) {
    error = path + ": " + error;
    return false;
  }
  error.clear();
  OgrModuleCall call{OgrModuleVersion, sizeof(GeoData), &path, &layer, &data, &error, NoteProgress};
  if (entry(&call)) return true;
  if (error.empty()) error = path + ": " + OgrModuleFile + " is from another build of globrix-mapconv";
  return false;
#else
  (void)layer;
  (void)data;
  error = path + ": this build of globrix-mapconv reads GMT text only (built without GDAL)";
  return false;
#endif
}

bool ReadInput(const std::string& path, InputKind kind, const std::string& layer, GeoData& data,
               std::string& error) {
  if (kind == InputKind::GmtText || (kind == InputKind::Auto && LooksLikeGmtText(path)))
    return ReadGmtText(path, data, error);
  return ReadOgrData(path, layer, data, error);
}
