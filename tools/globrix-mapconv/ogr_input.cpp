// Vector data through GDAL/OGR (Shapefile, GeoJSON, TopoJSON, GeoPackage and
// the rest): every line string, every polygon ring and every part of a
// multi-geometry becomes one line. Projected layers are brought to
// longitude and latitude on WGS 84 first. Built into the converter's GDAL
// module, and linked directly by programs that test the reader.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "mapconv.h"
#include "ogr_module.h"

namespace {

struct OgrReader {
  GeoData* Data;                          // where the lines go
  OGRCoordinateTransformationH ToLonLat;  // or nullptr for geographic layers
  std::string Where;                      // file and layer, for messages
  void (*Progress)(const GeoData&);       // or nullptr
};

// No projected system reaches a billion metres (or feet) from its origin;
// GDAL's transformation of a coordinate far beyond that runs for ever.
constexpr double ProjectedLimit = 1e9;

bool Projectable(double value) { return std::isfinite(value) && std::fabs(value) <= ProjectedLimit; }

// Whether every coordinate of the geometry and its parts can be transformed.
bool ProjectableGeometry(OGRGeometryH geometry) {
  int parts = OGR_G_GetGeometryCount(geometry);
  for (int i = 0; i < parts; i++)
    if (!ProjectableGeometry(OGR_G_GetGeometryRef(geometry, i))) return false;
  int count = OGR_G_GetPointCount(geometry);
  for (int i = 0; i < count; i++) {
    double x = 0, y = 0, z = 0;
    OGR_G_GetPoint(geometry, i, &x, &y, &z);
    if (!Projectable(x) || !Projectable(y) || !Projectable(z)) return false;
  }
  return true;
}

std::string LastGdalError() {
  const char* text = CPLGetLastErrorMsg();
  return text != nullptr && *text != '\0' ? std::string(": ") + text : std::string();
}

bool TakeCurve(OgrReader& reader, OGRGeometryH curve, std::string& error) {
  int count = OGR_G_GetPointCount(curve);
  GeoLine line;
  line.Points.reserve(size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; i++) {
    double lon = OGR_G_GetX(curve, i);
    double lat = OGR_G_GetY(curve, i);
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lat) > 90.0 ||
        std::fabs(lon) > LongitudeLimit) {
      error = reader.Where +
              ": a point lies outside longitude -360..360, latitude -90..90 "
              "(the data are not in degrees)";
      return false;
    }
    line.Points.push_back(GeoPoint{lon, lat});
  }
  reader.Data->PointsIn += count;
  if (count > 0) {
    reader.Data->Lines.push_back(std::move(line));
    reader.Data->LinesIn++;
  }
  if (reader.Progress != nullptr) reader.Progress(*reader.Data);
  return true;
}

bool TakeGeometry(OgrReader& reader, OGRGeometryH geometry, std::string& error) {
  if (geometry == nullptr || OGR_G_IsEmpty(geometry)) return true;
  OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
  if (OGR_GT_IsNonLinear(type)) {
    // Arcs become short chords, as GDAL's default step gives them.
    OGRGeometryH linear = OGR_G_GetLinearGeometry(geometry, 0, nullptr);
    bool ok = linear == nullptr || TakeGeometry(reader, linear, error);
    if (linear != nullptr) OGR_G_DestroyGeometry(linear);
    return ok;
  }
  switch (type) {
    case wkbLineString:
    case wkbLinearRing: return TakeCurve(reader, geometry, error);
    case wkbPolygon:
    case wkbTriangle:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
    case wkbPolyhedralSurface:
    case wkbTIN:
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); i++)
        if (!TakeGeometry(reader, OGR_G_GetGeometryRef(geometry, i), error)) return false;
      return true;
    default:
      reader.Data->SkippedGeometries++;  // points make no line
      return true;
  }
}

// A transformation to WGS 84 longitude/latitude for a projected layer;
// geographic layers are taken as they are.
bool PrepareTransform(OgrReader& reader, OGRLayerH layer, std::string& error) {
  reader.ToLonLat = nullptr;
  OGRSpatialReferenceH source = OGR_L_GetSpatialRef(layer);
  if (source == nullptr || OSRIsGeographic(source)) return true;
  OGRSpatialReferenceH target = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(target, 4326);
  OSRSetAxisMappingStrategy(target, OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReferenceH sourceCopy = OSRClone(source);
  OSRSetAxisMappingStrategy(sourceCopy, OAMS_TRADITIONAL_GIS_ORDER);
  reader.ToLonLat = OCTNewCoordinateTransformation(sourceCopy, target);
  OSRRelease(sourceCopy);
  OSRRelease(target);
  if (reader.ToLonLat == nullptr) {
    error = reader.Where + ": cannot bring its coordinates to longitude and latitude" + LastGdalError();
    return false;
  }
  return true;
}

bool TakeLayer(OgrReader& reader, OGRLayerH layer, std::string& error) {
  if (!PrepareTransform(reader, layer, error)) return false;
  bool ok = true;
  OGR_L_ResetReading(layer);
  OGRFeatureH feature = nullptr;
  while (ok && (feature = OGR_L_GetNextFeature(layer)) != nullptr) {
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    // A record whose shape cannot be read (a Shapefile record of an unknown
    // shape type, say) comes without a geometry, as does an empty one.
    if (geometry == nullptr) reader.Data->UnreadableRecords++;
    if (geometry != nullptr && reader.ToLonLat != nullptr && !ProjectableGeometry(geometry)) {
      error = reader.Where + ": feature " + std::to_string(OGR_F_GetFID(feature)) +
              " has a coordinate that is not finite or beyond 1e9, which no projected system has";
      ok = false;
    } else if (geometry != nullptr && reader.ToLonLat != nullptr &&
               OGR_G_Transform(geometry, reader.ToLonLat) != OGRERR_NONE) {
      error = reader.Where + ": feature " + std::to_string(OGR_F_GetFID(feature)) +
              " cannot be brought to longitude and latitude" + LastGdalError();
      ok = false;
    }
    if (ok) ok = TakeGeometry(reader, geometry, error);
    OGR_F_Destroy(feature);
  }
  if (ok && CPLGetLastErrorType() >= CE_Failure) {
    error = reader.Where + ": damaged data" + LastGdalError();
    ok = false;
  }
  if (reader.ToLonLat != nullptr) OCTDestroyCoordinateTransformation(reader.ToLonLat);
  reader.ToLonLat = nullptr;
  return ok;
}

}  // namespace

bool ReadOgrDirect(const std::string& path, const std::string& layerName, GeoData& data, std::string& error,
                   void (*progress)(const GeoData&)) {
  // GDAL says little about a missing file; GDAL's virtual paths are left to it.
  if (path.rfind("/vsi", 0) != 0 && access(path.c_str(), R_OK) != 0) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  CPLErrorReset();
  GDALDatasetH dataset =
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (dataset == nullptr) {
    error = path + ": not a vector data set that GDAL can read" + LastGdalError();
    CPLPopErrorHandler();
    return false;
  }
  bool ok = true;
  bool layerFound = layerName.empty();
  int layers = GDALDatasetGetLayerCount(dataset);
  for (int i = 0; ok && i < layers; i++) {
    OGRLayerH layer = GDALDatasetGetLayer(dataset, i);
    std::string name = OGR_L_GetName(layer);
    if (!layerName.empty() && name != layerName) continue;
    layerFound = true;
    OgrReader reader{&data, nullptr, path + " (layer " + name + ")", progress};
    CPLErrorReset();
    ok = TakeLayer(reader, layer, error);
  }
  if (ok && !layerFound) {
    error = path + ": no layer named " + layerName;
    ok = false;
  }
  GDALClose(dataset);
  CPLPopErrorHandler();
  return ok;
}

// The converter has a C++ runtime of its own, which cannot catch what this
// module's runtime throws: nothing thrown leaves the entry.
extern "C" bool globrix_mapconv_read_ogr(const OgrModuleCall* call) noexcept {
  if (call == nullptr || call->Version != OgrModuleVersion || call->DataSize != sizeof(GeoData)) return false;
  try {
    return ReadOgrDirect(*call->Path, *call->Layer, *call->Data, *call->Error, call->Progress);
  } catch (...) {
    try {
      *call->Error = *call->Path + ": out of memory";
    } catch (...) {
      call->Error->assign("out of memory");  // short enough never to allocate
    }
    return false;
  }
}
