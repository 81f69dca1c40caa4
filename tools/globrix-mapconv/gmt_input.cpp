// GMT multi-segment text: "lon lat" records (blanks, tabs or commas between,
// further columns ignored); a line starting with ">" or a blank line or a
// NaN record ends the current segment; "#" starts a comment.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mapconv.h"

namespace {

// Turns GMT text into the lines of a GeoData. ReadGmtText loads the whole input, cuts it at
// newlines and hands each text line to TakeLine, which adds a point to Current or closes the
// segment through EndSegment. Finished segments are appended to Data, so several inputs can share
// one GeoData. An error stops the reading with a message naming the input and line; segments
// finished before it stay in Data.
struct GmtReader {
  GeoData* Data;     // where the segments go
  GeoLine Current;   // the segment being read
  std::string Path;  // for messages
  long LineNumber;   // of the text line being read
};

// An empty segment is not stored, so a ">" line after a blank line, or several in a row, make no
// empty lines.
void EndSegment(GmtReader& reader) {
  if (!reader.Current.Points.empty()) {
    reader.Data->Lines.push_back(std::move(reader.Current));
    reader.Data->LinesIn++;
  }
  // A moved-from vector has no guaranteed content, so it is emptied before the next segment.
  reader.Current.Points.clear();
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// Reads one number at text; false when there is none.
bool ReadField(const char*& text, double& value) {
  while (*text != '\0' && IsSeparator(*text)) text++;
  if (*text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  // strtod accepts "NaN", which passes here and is dealt with in TakeLine; a number out of range,
  // such as 1e999, is refused.
  if (end == text || errno == ERANGE) return false;
  // The number must run up to a separator or the end: "12N" is refused, not read as 12.
  if (*end != '\0' && !IsSeparator(*end)) return false;
  text = end;
  return true;
}

std::string Shown(const char* line) {
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.size() > 60) text = text.substr(0, 60) + "...";
  return text;
}

bool Fail(const GmtReader& reader, const std::string& what, std::string& error) {
  error = reader.Path + ": line " + std::to_string(reader.LineNumber) + ": " + what;
  return false;
}

// One text line of the file.
bool TakeLine(GmtReader& reader, const char* line, std::string& error) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') p++;
  // A comment line leaves the current segment open.
  if (*p == '#') return true;
  if (*p == '>' || *p == '\0' || *p == '\r' || *p == '\n') {
    EndSegment(reader);
    return true;
  }
  double lon = 0, lat = 0;
  const char* q = p;
  if (!ReadField(q, lon) || !ReadField(q, lat))
    return Fail(reader, "expected longitude and latitude, found \"" + Shown(line) + "\"", error);
  // NaN must be tested before the isfinite check below, which would turn this segment break into
  // an error.
  if (std::isnan(lon) || std::isnan(lat)) {
    EndSegment(reader);
    return true;
  }
  if (!std::isfinite(lon) || !std::isfinite(lat)) return Fail(reader, "coordinates are not finite", error);
  if (std::fabs(lat) > 90.0)
    return Fail(reader, "latitude " + std::to_string(lat) + " is outside -90..90", error);
  if (std::fabs(lon) > LongitudeLimit)
    return Fail(reader, "longitude " + std::to_string(lon) + " is outside -360..360", error);
  reader.Current.Points.push_back(GeoPoint{lon, lat});
  reader.Data->PointsIn++;
  // True once in 65536 points.
  if ((reader.Data->PointsIn & 0xFFFF) == 0) NoteProgress(*reader.Data);
  return true;
}

}  // namespace

bool ReadGmtText(const std::string& path, GeoData& data, std::string& error) {
  bool fromStdin = path == "-";
  std::FILE* file = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  GmtReader reader{&data, {}, fromStdin ? "standard input" : path, 0};
  std::string text;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool readFailed = std::ferror(file) != 0;
  if (!fromStdin) std::fclose(file);
  if (readFailed) {
    error = reader.Path + ": read error";
    return false;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    reader.LineNumber++;
    // TakeLine gets a C string and would silently ignore whatever follows a NUL byte.
    if (line.find('\0') != std::string::npos)
      return Fail(reader, "binary data where text was expected", error);
    if (!TakeLine(reader, line.c_str(), error)) return false;
  }
  // The last segment needs no separator after it; without this call it would be lost.
  EndSegment(reader);
  return true;
}
