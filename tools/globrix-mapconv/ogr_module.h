// The seam between the converter and its GDAL/OGR reader. The reader is a
// module of its own (globrix-mapconv-ogr.so), loaded only when an input
// needs it, so that GMT text, --help and --version start without GDAL's
// libraries; converter and module come from one build.
#pragma once

#include <cstddef>
#include <string>

#include "mapconv.h"

// Bumped whenever OgrModuleCall or GeoData changes; a change of GeoData's
// size is caught without it.
constexpr int OgrModuleVersion = 1;
constexpr const char* OgrModuleFile = "globrix-mapconv-ogr.so";
constexpr const char* OgrModuleEntry = "globrix_mapconv_read_ogr";

struct OgrModuleCall {
  int Version;      // OgrModuleVersion of the caller
  size_t DataSize;  // sizeof(GeoData) of the caller, which must match the module's
  const std::string* Path;
  const std::string* Layer;  // empty: every layer
  GeoData* Data;
  std::string* Error;
  void (*Progress)(const GeoData&);  // called now and then while reading
};

// The module's entry: ReadOgrData's work, false with *Error set.
extern "C" bool globrix_mapconv_read_ogr(const OgrModuleCall* call) noexcept;
using OgrModuleEntryFunction = bool (*)(const OgrModuleCall*);

// The reader itself, for the module and for programs that link it directly.
bool ReadOgrDirect(const std::string& path, const std::string& layer, GeoData& data, std::string& error,
                   void (*progress)(const GeoData&));
