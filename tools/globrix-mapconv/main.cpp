// globrix-mapconv: the command line around the converter.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mapconv.h"

namespace {

constexpr const char* ToolName = "globrix-mapconv";

const char* const UsageText =
    "Usage: globrix-mapconv [OPTIONS] INPUT...\n"
    "Converts map lines (coasts, borders, rivers, ...) into one GLOBRIX map file.\n"
    "\n"
    "Inputs, all merged into the one output:\n"
    "  GMT multi-segment text (.txt .gmt .xy .dat, or - for standard input): one\n"
    "  \"longitude latitude\" pair per line, a line starting with '>' (or an empty\n"
    "  line, or NaN NaN) ends a segment, '#' starts a comment.\n"
    "  Anything GDAL/OGR reads (ESRI Shapefile, GeoJSON, TopoJSON, GeoPackage, ...):\n"
    "  every line string, polygon ring and part of a multi-geometry is one line;\n"
    "  projected layers are brought to WGS 84 longitude and latitude.\n"
    "\n"
    "Options:\n"
    "  -f, --format FMT      MP3 (full records, the default), MP0 (compact, hundredths\n"
    "                        of a degree) or MP1 (text, \"latitude longitude\" lines)\n"
    "  -o, --output FILE     the map file to write; the format's extension is added\n"
    "                        when FILE has none, and an extension .MP3/.MP0/.MP1\n"
    "                        chooses the format (default: the first input's name)\n"
    "  -R, --window W/E/S/N  keep only the points inside this window, in degrees\n"
    "                        (GMT's order: west/east/south/north); lines break there\n"
    "  -s, --simplify DEG    Douglas-Peucker simplification with this tolerance in\n"
    "                        degrees (default: off)\n"
    "  -l, --list FILE       add the map to this list file (created when missing)\n"
    "  -c, --colour N        colour number written with the map in the list file\n"
    "      --layer NAME      read only this layer of a GDAL/OGR data set\n"
    "      --input gmt|ogr   how to read the inputs (default: chosen by extension)\n"
    "  -q, --quiet           no summary\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "The compact format can start a line only at a latitude of 0 or more: a line\n"
    "starting further south is turned round when it ends north of the equator,\n"
    "otherwise it is led in by an off-map point (longitude 327.67, latitude 127.67)\n"
    "that the viewer never draws. The file is written under a temporary name and\n"
    "renamed when complete, so a failure leaves no half-written map; a symbolic\n"
    "link is followed, and a device or FIFO is written directly.\n";

struct ToolOptions {
  std::vector<std::string> Inputs;  // in the order given
  std::string Output;               // as given, or empty
  bool FormatGiven = false;         // -f was given
  MapFormat Format = MapFormat::Mp3;
  GeoWindow Window;
  double Simplify = 0.0;            // 0: off
  std::string ListFile;             // or empty
  int Colour = -1;                  // -1: none
  std::string Layer;
  InputKind Input = InputKind::Auto;
  bool Quiet = false;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", ToolName, message.c_str(), ToolName);
  return 2;
}

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

bool ParseFormat(const std::string& text, MapFormat& format) {
  std::string name = Upper(text);
  if (!name.empty() && name[0] == '.') name = name.substr(1);
  if (name == "MP3") format = MapFormat::Mp3;
  else if (name == "MP0") format = MapFormat::Mp0;
  else if (name == "MP1") format = MapFormat::Mp1;
  else return false;
  return true;
}

bool ParseWindow(const std::string& text, GeoWindow& window) {
  double v[4];
  size_t start = 0;
  for (int i = 0; i < 4; i++) {
    size_t slash = text.find('/', start);
    if ((i < 3) != (slash != std::string::npos)) return false;
    std::string part = text.substr(start, i < 3 ? slash - start : std::string::npos);
    if (!ParseNumber(part, v[i])) return false;
    start = slash + 1;
  }
  window.On = true;
  window.West = v[0];
  window.East = v[1];
  window.South = v[2];
  window.North = v[3];
  return window.West < window.East && window.South < window.North;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the last path component, with its dot, or empty.
std::string ExtensionOf(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot);
}

// Parses the command line; returns -1 to go on, otherwise an exit code.
int ParseOptions(int argc, char** argv, ToolOptions& options) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    double number = 0;
    if (a == "-h" || a == "--help") {
      std::fputs(UsageText, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s 2.0\n", ToolName);
      return 0;
    } else if (a == "-q" || a == "--quiet") {
      options.Quiet = true;
    } else if (a == "-f" || a == "--format") {
      if (!value(v) || !ParseFormat(v, options.Format))
        return UsageError("--format takes MP3, MP0 or MP1");
      options.FormatGiven = true;
    } else if (a == "-o" || a == "--output") {
      if (!value(options.Output) || options.Output.empty())
        return UsageError("--output takes a file name");
    } else if (a == "-R" || a == "--window") {
      if (!value(v) || !ParseWindow(v, options.Window))
        return UsageError("--window takes WEST/EAST/SOUTH/NORTH with west < east, south < north");
    } else if (a == "-s" || a == "--simplify") {
      if (!value(v) || !ParseNumber(v, number) || number < 0)
        return UsageError("--simplify takes a tolerance of 0 or more degrees");
      options.Simplify = number;
    } else if (a == "-l" || a == "--list") {
      if (!value(options.ListFile) || options.ListFile.empty())
        return UsageError("--list takes a file name");
    } else if (a == "-c" || a == "--colour" || a == "--color") {
      if (!value(v) || !ParseNumber(v, number) || number < 0 || number > 255 ||
          number != std::floor(number))
        return UsageError("--colour takes a whole number from 0 to 255");
      options.Colour = int(number);
    } else if (a == "--layer") {
      if (!value(options.Layer)) return UsageError("--layer takes a layer name");
    } else if (a == "--input") {
      if (!value(v)) return UsageError("--input takes gmt or ogr");
      if (v == "gmt") options.Input = InputKind::GmtText;
      else if (v == "ogr") options.Input = InputKind::Ogr;
      else return UsageError("--input takes gmt or ogr");
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option " + a);
    } else {
      options.Inputs.push_back(a);
    }
  }
  if (options.Inputs.empty()) return UsageError("no input given");
  if (options.Colour >= 0 && options.ListFile.empty())
    return UsageError("--colour needs --list");
  return -1;
}

// Completes the output name and the format from each other.
bool SettleOutput(ToolOptions& options) {
  if (options.Output.empty()) {
    if (options.Inputs[0] == "-") {
      UsageError("reading standard input needs --output");
      return false;
    }
    std::string base = BaseName(options.Inputs[0]);
    std::string ext = ExtensionOf(base);
    options.Output = Upper(base.substr(0, base.size() - ext.size()));
  }
  std::string ext = ExtensionOf(options.Output);
  MapFormat fromName = MapFormat::Mp3;
  if (ext.empty()) {
    options.Output += FormatExtension(options.Format);
  } else if (ParseFormat(ext, fromName)) {
    if (options.FormatGiven && fromName != options.Format) {
      UsageError("the output name " + options.Output + " does not match --format");
      return false;
    }
    options.Format = fromName;
  } else {
    std::fprintf(stderr, "%s: warning: %s has no map file extension; the viewer will not "
                 "recognise it\n", ToolName, options.Output.c_str());
  }
  return true;
}

void PrintSummary(const ToolOptions& options, const GeoData& data, const EncodeSummary& s) {
  std::printf("%s: %ld lines, %ld points written (read %ld lines, %ld points)\n",
              options.Output.c_str(), s.LinesOut, s.PointsOut, data.LinesIn, data.PointsIn);
  if (data.SkippedGeometries > 0)
    std::printf("  %ld point geometries skipped (they make no line)\n", data.SkippedGeometries);
  std::printf("  bounds: west %.4f, south %.4f, east %.4f, north %.4f%s\n", s.West, s.South,
              s.East, s.North, options.Format == MapFormat::Mp1 ? " (not stored in MP1)" : "");
  if (options.Format == MapFormat::Mp0)
    std::printf("  compact format: %ld lines turned round, %ld lines led in off the map; "
                "largest rounding error %.6f degrees\n",
                s.ReversedLines, s.OffMapStarts, s.MaxRoundingError);
}

}  // namespace

int main(int argc, char** argv) {
  ToolOptions options;
  int code = ParseOptions(argc, argv, options);
  if (code >= 0) return code;
  if (!SettleOutput(options)) return 2;

  GeoData data;
  std::string error;
  for (const std::string& input : options.Inputs) {
    if (!ReadInput(input, options.Input, options.Layer, data, error)) {
      std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
      return 1;
    }
  }
  if (data.PointsIn == 0) {
    std::fprintf(stderr, "%s: %s: no lines in the input\n", ToolName,
                 options.Inputs.size() == 1 ? options.Inputs[0].c_str() : "inputs");
    return 1;
  }
  ClipToWindow(data, options.Window);
  SimplifyLines(data, options.Simplify);
  DropShortLines(data);

  std::string bytes;
  EncodeSummary summary;
  if (!EncodeMap(options.Format, data, bytes, summary, error) ||
      !WriteFileAtomically(options.Output, bytes, error)) {
    std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
    return 1;
  }
  if (!options.ListFile.empty() &&
      !AddToListFile(options.ListFile, BaseName(options.Output), options.Colour, error)) {
    std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
    return 1;
  }
  if (!options.Quiet) PrintSummary(options, data, summary);
  return 0;
}
