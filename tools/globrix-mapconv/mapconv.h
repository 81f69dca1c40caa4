// globrix-mapconv: real vector data (GMT multi-segment text, and whatever
// GDAL/OGR reads) turned into GLOBRIX map files and list-file lines.
// The readers fill one GeoData record; the filters thin it; the encoders turn
// it into the bytes of one map file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GeoPoint {
  double Lon;  // degrees east
  double Lat;  // degrees north
};

struct GeoLine {
  std::vector<GeoPoint> Points;  // in drawing order
};

struct GeoData {
  std::vector<GeoLine> Lines;   // every segment, ring or part is one line
  long LinesIn = 0;             // lines the inputs held (before any filter)
  long PointsIn = 0;            // points the inputs held
  long SkippedGeometries = 0;   // points and other geometries that make no line
  long AntimeridianSplits = 0;  // steps of more than 180 degrees split at the edge
  long SeamSplits = 0;          // lines split where they cross the seam of --shift
  long OutsideWindow = 0;       // lines with no point inside the window
  long ShortLines = 0;          // lines (or pieces of them) of a single point, dropped
  long UnreadableRecords = 0;   // records or features without a geometry that can be read
};  // (a change here is a change of the GDAL module's interface: see ogr_module.h)

enum class MapFormat { Mp3, Mp0, Mp1 };

enum class InputKind { Auto, GmtText, Ogr };

struct GeoWindow {
  bool On = false;  // a window was asked for
  double West = -180, East = 180, South = -90, North = 90;
};

struct EncodeSummary {
  long LinesOut = 0;                                // map lines written
  long PointsOut = 0;                               // points written, off-map starts not counted
  double West = 0, South = 0, East = 0, North = 0;  // bounds as written
  long ReversedLines = 0;                           // compact format: lines turned round to start north
  long OffMapStarts = 0;                            // compact format: lines led in by the off-map point
  long RoundedAway = 0;                             // compact format: lines rounded onto a single point
  double MaxRoundingError = 0;                      // compact format: largest change of a coordinate, degrees
};

// Largest magnitude a longitude may have on input; more suggests projected
// coordinates rather than degrees.
constexpr double LongitudeLimit = 360.0;

// The point that leads a compact-format line which cannot start at a
// latitude of 0 or more: longitude 327.67, latitude 127.67. The viewer's
// window test keeps it off every window that ends east of 327.67 or north of
// 127.67 degrees, so it is never drawn and no segment reaches it.
constexpr int16_t OffMapLonHundredths = 32767;
constexpr int16_t OffMapLatHundredths = 12767;
constexpr int16_t CompactLineStart = 20000;  // added to a starting latitude

// Readers: false with a message (naming the file, and the line for text)
// when the input is damaged or cannot be read.
bool ReadGmtText(const std::string& path, GeoData& data, std::string& error);
bool ReadOgrData(const std::string& path, const std::string& layer, GeoData& data, std::string& error);
// Chooses the reader by kind; Auto takes GMT text for "-" and the extensions
// .txt .gmt .xy .dat, and GDAL/OGR for everything else.
bool ReadInput(const std::string& path, InputKind kind, const std::string& layer, GeoData& data,
               std::string& error);
// True when this build can read through GDAL/OGR (its reader module loads).
bool OgrAvailable();
// Where the GDAL reader module is, instead of beside the program or in the
// installed module directory (for programs other than the converter).
void SetOgrModulePath(const std::string& path);

// A step of more than 180 degrees of longitude between two points of a line
// goes the short way round, across the antimeridian: the line is split
// there, ending on one edge (+180) and going on from the other (-180) at the
// latitude where it crosses, so that no segment runs across the whole map.
void SplitAtAntimeridian(GeoData& data);
// Instead of that, for --shift: longitudes written in [west, west + 360], each
// step going the short way round, and a line split where it crosses the seam
// at west (ending on one edge, going on from the other) as it would be at
// 180. With west = -180 the lines are those SplitAtAntimeridian gives.
void ShiftLongitudes(GeoData& data, double west);
// Keeps the points inside the window (limits included); a line that leaves
// it is broken there, so no segment crosses the edge.
void ClipToWindow(GeoData& data, const GeoWindow& window);
// Plain Douglas-Peucker in degrees of longitude and latitude; endpoints stay.
void SimplifyLine(std::vector<GeoPoint>& points, double tolerance);
void SimplifyLines(GeoData& data, double tolerance);
// Removes lines of fewer than two points (counted in ShortLines).
void DropShortLines(GeoData& data);

// Encoders: the whole file as bytes. False with a message when nothing can
// be written (no line) or a point does not fit the format.
bool EncodeMp3(const GeoData& data, std::string& bytes, EncodeSummary& summary, std::string& error);
bool EncodeMp0(const GeoData& data, std::string& bytes, EncodeSummary& summary, std::string& error);
bool EncodeMp1(const GeoData& data, std::string& bytes, EncodeSummary& summary, std::string& error);
bool EncodeMap(MapFormat format, const GeoData& data, std::string& bytes, EncodeSummary& summary,
               std::string& error);

// The whole file at path; exists false (and true returned) when there is none.
// More than limit bytes is an error, and no more than that is read.
bool ReadWholeFile(const std::string& path, std::string& text, bool& exists, std::string& error,
                   size_t limit = SIZE_MAX);

// The most a list file may hold: a list names maps, one short line each.
constexpr size_t ListFileLimit = size_t(1) << 20;

// True when both names lead to the same file (device and inode); "-" is
// standard input. A name that does not exist is no other file.
bool SameFile(const std::string& a, const std::string& b);

// Progress on stderr while the inputs are read: once the conversion has
// taken a second, and only when stderr is a terminal, the lines and points
// read so far. EndProgress ends the progress line.
void StartProgress();
void NoteProgress(const GeoData& data);
void EndProgress();

// Writes bytes under a temporary name beside path (beside the file that a
// symbolic link names) and renames it into place, so that a failure never
// leaves a half-written file under path; a device or FIFO is written in place.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Adds "NAME COLOUR" (or "NAME") to a list file: replaces a line that names
// the same map, otherwise goes in before an END line, otherwise at the end.
// colour < 0 writes no colour.
bool AddToListFile(const std::string& listPath, const std::string& mapName, int colour, std::string& error);

const char* FormatExtension(MapFormat format);  // ".MP3", ".MP0", ".MP1"
