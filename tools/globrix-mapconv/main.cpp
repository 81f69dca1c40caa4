// globrix-mapconv: the command line around the converter.
#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "globrix_version.h"
#include "mapconv.h"
#include "platform/file_replace.h"

namespace {

// Runs a conversion from the command line to the finished map file. ParseOptions fills a
// ToolOptions, SettleOutput completes the output name and format, and FilesApart refuses to
// overwrite an input. Then main reads all inputs into one GeoData, passes it through the line
// filters, encodes it in memory and writes the result, adding it to the list file last. Helpers
// that return an int use -1 for "go on" and other values as the exit code; a wrong call ends with
// 2, a failed input or output with 1.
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
    "      --shift LON       write longitudes from LON to LON+360 (-180 to 180; for\n"
    "                        example 0 for 0..360), lines split at LON instead of\n"
    "                        at 180, so that a window across 180 draws them whole\n"
    "  -s, --simplify DEG    Douglas-Peucker simplification with this tolerance in\n"
    "                        degrees (default: off)\n"
    "  -l, --list FILE       add the map to this list file (created when missing)\n"
    "  -c, --colour N        colour number written with the map in the list file\n"
    "      --layer NAME      read only this layer of a GDAL/OGR data set\n"
    "      --input gmt|ogr   how to read the inputs (default: chosen by extension)\n"
    "  -q, --quiet           no summary\n"
    "  -h, --help            this text\n"
    "  -V, --version         the version\n"
    "\n"
    "The compact format can start a line only at a latitude of 0 or more: a line\n"
    "starting further south is turned round when it ends north of the equator,\n"
    "otherwise it is led in by an off-map point (longitude 327.67, latitude 127.67)\n"
    "that the viewer never draws. The file is written under a temporary name and\n"
    "renamed when complete, so a failure leaves no half-written map; a symbolic\n"
    "link is followed, and a device or FIFO is written directly.\n"
    "\n"
    "A line that steps more than 180 degrees of longitude from one point to the\n"
    "next goes the short way round: it is split where it crosses the antimeridian,\n"
    "ending at +180 and going on from -180 (or the other way); with --shift, it\n"
    "is split where it crosses LON in the same way. The output and the list\n"
    "file must not be one of the inputs (exit code 2).\n"
    "\n"
    "Exit codes: 0 done, 1 an input or output failed, 2 a wrong call.\n";

// The defaults stand for options that were not given. Output and Format are final only after
// SettleOutput.
struct ToolOptions {
  std::vector<std::string> Inputs;  // in the order given
  std::string Output;               // as given, or empty
  // Format holds Mp3 by default as well, so only this flag tells a requested MP3 from the default
  // when the output name says otherwise.
  bool FormatGiven = false;         // -f was given
  MapFormat Format = MapFormat::Mp3;
  GeoWindow Window;
  bool Shift = false;      // --shift was given
  double ShiftWest = 0.0;  // its LON
  double Simplify = 0.0;   // 0: off
  std::string ListFile;    // or empty
  int Colour = -1;         // -1: none
  std::string Layer;
  InputKind Input = InputKind::Auto;
  bool Quiet = false;
};

// Returns the exit code for a wrong call, so that option parsing can report and leave in one
// statement. Callers that return bool drop the value, and main supplies the 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", ToolName, message.c_str(), ToolName);
  return 2;
}

// The whole text must be one finite number: "5x", "nan" and "1e999" are refused. Empty text needs
// its own test, because strtod would stop at the terminator at once and it would pass as 0.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

// Changes only the ASCII letters a to z, so the result does not depend on the locale and the bytes
// of UTF-8 names stay as they are.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// Takes a name with or without a leading dot, in either case, so it serves both the value of -f
// and the result of ExtensionOf. On failure format keeps its value.
bool ParseFormat(const std::string& text, MapFormat& format) {
  std::string name = Upper(text);
  if (!name.empty() && name[0] == '.') name = name.substr(1);
  if (name == "MP3")
    format = MapFormat::Mp3;
  else if (name == "MP0")
    format = MapFormat::Mp0;
  else if (name == "MP1")
    format = MapFormat::Mp1;
  else
    return false;
  return true;
}

// Splits "W/E/S/N" at its slashes: "-10/30/35/60" gives West -10, East 30, South 35 and North 60.
// West must be less than East, so a window across the antimeridian cannot be 170/-170; with
// --shift 0 it is written 170/190.
bool ParseWindow(const std::string& text, GeoWindow& window) {
  double v[4];
  size_t start = 0;
  for (int i = 0; i < 4; i++) {
    size_t slash = text.find('/', start);
    // The first three parts must be followed by a slash and the fourth must not: "1/2/3" fails at
    // the third part, "1/2/3/4/5" at the fourth.
    if ((i < 3) != (slash != std::string::npos)) return false;
    std::string part = text.substr(start, i < 3 ? slash - start : std::string::npos);
    if (!ParseNumber(part, v[i])) return false;
    // After the fourth part slash is npos and this wraps to 0, but the loop ends before start is
    // used again.
    start = slash + 1;
  }
  window.On = true;
  window.West = v[0];
  window.East = v[1];
  window.South = v[2];
  window.North = v[3];
  return window.West < window.East && window.South < window.North;
}

// A path that ends in a slash gives an empty name.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the last path component, with its dot, or empty.
std::string ExtensionOf(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.find_last_of('.');
  // A dot at the very start marks a hidden file, not an extension: ".MP3" has none, while
  // "coast.v2.txt" gives ".txt".
  return dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot);
}

const option LongOptions[] = {
    {"format", required_argument, nullptr, 'f'}, {"output", required_argument, nullptr, 'o'},
    {"window", required_argument, nullptr, 'R'}, {"simplify", required_argument, nullptr, 's'},
    {"shift", required_argument, nullptr, 'S'},  {"list", required_argument, nullptr, 'l'},
    {"colour", required_argument, nullptr, 'c'}, {"color", required_argument, nullptr, 'c'},
    {"layer", required_argument, nullptr, 'L'},  {"input", required_argument, nullptr, 'I'},
    {"quiet", no_argument, nullptr, 'q'},        {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0},
};

// The option getopt_long has just refused, as the user typed it: a short
// one is optopt; an unknown long one (optopt 0), or one that lacks its
// value (only at the end of the line), is the word before optind.
std::string RefusedOption(char** argv, bool missingValue) {
  std::string word = argv[optind - 1];
  // Cuts off an attached value, so "--foo=3" is reported as "--foo".
  if ((optopt == 0 || missingValue) && word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
  return std::string("-") + char(optopt);
}

// One option with its value; returns -1 to go on, otherwise an exit code.
int TakeOption(int letter, const std::string& v, ToolOptions& options) {
  double number = 0;
  // Values are checked here one by one; rules that involve two options wait until all have been
  // read. A repeated option replaces its earlier value.
  switch (letter) {
    case 'h': std::fputs(UsageText, stdout); return 0;
    case 'V': std::printf("%s %s\n", ToolName, GlobrixVersion); return 0;
    case 'q': options.Quiet = true; return -1;
    case 'f':
      if (!ParseFormat(v, options.Format)) return UsageError("--format takes MP3, MP0 or MP1");
      options.FormatGiven = true;
      return -1;
    case 'o':
      if (v.empty()) return UsageError("--output takes a file name");
      options.Output = v;
      return -1;
    case 'R':
      if (!ParseWindow(v, options.Window))
        return UsageError("--window takes WEST/EAST/SOUTH/NORTH with west < east, south < north");
      return -1;
    case 'S':
      // ParseNumber has already refused NaN and infinity, so these two comparisons cover every
      // remaining value.
      if (!ParseNumber(v, number) || number < -180 || number > 180)
        return UsageError("--shift takes a longitude from -180 to 180");
      options.Shift = true;
      options.ShiftWest = number;
      return -1;
    case 's':
      if (!ParseNumber(v, number) || number < 0)
        return UsageError("--simplify takes a tolerance of 0 or more degrees");
      options.Simplify = number;
      return -1;
    case 'l':
      if (v.empty()) return UsageError("--list takes a file name");
      options.ListFile = v;
      return -1;
    case 'c':
      // The range is tested before the conversion to int below, and the floor comparison refuses
      // fractions such as 3.5.
      if (!ParseNumber(v, number) || number < 0 || number > 255 || number != std::floor(number))
        return UsageError("--colour takes a whole number from 0 to 255");
      options.Colour = int(number);
      return -1;
    case 'L': options.Layer = v; return -1;
    case 'I':
      if (v == "gmt")
        options.Input = InputKind::GmtText;
      else if (v == "ogr")
        options.Input = InputKind::Ogr;
      else
        return UsageError("--input takes gmt or ogr");
      return -1;
  }
  return UsageError("unknown option");
}

// Parses the command line (GNU style: options anywhere, "--" ends them, a
// lone "-" is standard input); returns -1 to go on, otherwise an exit code.
int ParseOptions(int argc, char** argv, ToolOptions& options) {
  // Keeps getopt_long from printing its own messages, since UsageError words them here.
  opterr = 0;
  optind = 1;
  int letter = 0;
  // The leading colon makes a missing value come back as ':' instead of '?', which lets the two
  // errors have different messages.
  while ((letter = getopt_long(argc, argv, ":f:o:R:s:l:c:qhV", LongOptions, nullptr)) != -1) {
    if (letter == '?') return UsageError("unknown option " + RefusedOption(argv, false));
    if (letter == ':') return UsageError(RefusedOption(argv, true) + " needs a value");
    // optarg is null for options without a value, and a std::string must not be built from a null
    // pointer.
    int code = TakeOption(letter, optarg != nullptr ? optarg : "", options);
    if (code >= 0) return code;
  }
  // GNU getopt_long has moved the operands behind the options by now, so everything from optind on
  // is an input, even one typed before an option.
  for (int i = optind; i < argc; i++) options.Inputs.push_back(argv[i]);
  if (options.Inputs.empty()) return UsageError("no input given");
  // Checked after the loop because -c may come before -l. Colour is -1 unless -c was given, so
  // colour 0 counts as given.
  if (options.Colour >= 0 && options.ListFile.empty()) return UsageError("--colour needs --list");
  if (options.Colour > 15)
    std::fprintf(stderr, "%s: warning: colour %d is above 15; the viewer ignores it\n", ToolName,
                 options.Colour);
  return -1;
}

// The files written must not be read: the output and the list file are
// neither an input nor each other (the same file, whatever its name).
bool FilesApart(const ToolOptions& options) {
  // Needs the settled output name, since a name derived from the input may be the input itself. An
  // empty ListFile is skipped.
  for (const std::string& input : options.Inputs) {
    for (const std::string* written : {&options.Output, &options.ListFile}) {
      if (!written->empty() && SameFile(input, *written)) {
        UsageError(*written + " is the input " + input + "; it would be overwritten");
        return false;
      }
    }
  }
  if (!options.ListFile.empty() && SameFile(options.Output, options.ListFile)) {
    UsageError("the list file " + options.ListFile + " is the output " + options.Output);
    return false;
  }
  return true;
}

// Completes the output name and the format from each other.
bool SettleOutput(ToolOptions& options) {
  // Without -o the name comes from the first input, without its directory: "data/coast.txt"
  // becomes "COAST" here and "COAST.MP3" below, in the current directory.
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
  // A name without an extension gets that of the format. A known extension sets the format, unless
  // -f asked for another one. An unknown extension changes neither, and WarnOfOddExtension speaks
  // up later.
  if (ext.empty()) {
    options.Output += FormatExtension(options.Format);
  } else if (ParseFormat(ext, fromName)) {
    if (options.FormatGiven && fromName != options.Format) {
      UsageError("the output name " + options.Output + " does not match --format");
      return false;
    }
    options.Format = fromName;
  }
  return true;
}

// Only a warning: the file is still written in the chosen format under the name as given. The
// parsed format is thrown away, as just the success of ParseFormat matters.
void WarnOfOddExtension(const ToolOptions& options) {
  MapFormat format = MapFormat::Mp3;
  if (!ParseFormat(ExtensionOf(options.Output), format))
    std::fprintf(stderr,
                 "%s: warning: %s has no map file extension; the viewer will not "
                 "recognise it\n",
                 ToolName, options.Output.c_str());
}

// The counts come from two stages: data holds those of reading and filtering, s those of encoding.
// Most lines appear only when their count is above zero, which keeps an ordinary run short.
void PrintSummary(const ToolOptions& options, const GeoData& data, const EncodeSummary& s) {
  std::printf("%s: %ld lines, %ld points written (read %ld lines, %ld points)\n", options.Output.c_str(),
              s.LinesOut, s.PointsOut, data.LinesIn, data.PointsIn);
  if (data.SkippedGeometries > 0)
    std::printf("  %ld point geometries skipped (they make no line)\n", data.SkippedGeometries);
  if (data.AntimeridianSplits > 0)
    std::printf("  %ld splits where lines cross the antimeridian\n", data.AntimeridianSplits);
  if (data.SeamSplits > 0)
    std::printf("  %ld splits where lines cross the seam at %g\n", data.SeamSplits, options.ShiftWest);
  if (options.Shift)
    std::printf("  longitudes from %g to %g\n", options.ShiftWest, options.ShiftWest + 360.0);
  if (data.OutsideWindow > 0) std::printf("  dropped: %ld lines outside the window\n", data.OutsideWindow);
  if (data.ShortLines > 0) std::printf("  dropped: %ld lines of a single point\n", data.ShortLines);
  if (data.UnreadableRecords > 0)
    std::printf("  dropped: %ld records without a geometry that can be read\n", data.UnreadableRecords);
  if (s.RoundedAway > 0)
    std::printf("  dropped: %ld lines shorter than two points after rounding\n", s.RoundedAway);
  // MP1 output still shows the bounds, with a note that the file does not hold them.
  std::printf("  bounds: west %.4f, south %.4f, east %.4f, north %.4f%s\n", s.West, s.South, s.East, s.North,
              options.Format == MapFormat::Mp1 ? " (not stored in MP1)" : "");
  if (options.Format == MapFormat::Mp0)
    std::printf(
        "  compact format: %ld lines turned round, %ld lines led in off the map; "
        "largest rounding error %.6f degrees\n",
        s.ReversedLines, s.OffMapStarts, s.MaxRoundingError);
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  ToolOptions options;
  int code = ParseOptions(argc, argv, options);
  if (code >= 0) return code;
  // SettleOutput must run first, because FilesApart compares the final output name. Both have
  // already printed their message when they return false.
  if (!SettleOutput(options) || !FilesApart(options)) return 2;
  WarnOfOddExtension(options);

  GeoData data;
  std::string error;
  if (!options.ListFile.empty()) {
    // A list file that cannot be taken fails the run before anything is written.
    std::string list;
    bool exists = false;
    // Only the result matters; the text read is dropped. A list file that does not exist yet
    // passes, because ReadWholeFile reports it as a success.
    if (!ReadWholeFile(options.ListFile, list, exists, error, ListFileLimit)) {
      std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
      return 1;
    }
  }
  StartProgress();
  for (const std::string& input : options.Inputs) {
    if (!ReadInput(input, options.Input, options.Layer, data, error)) {
      // Progress is ended before the message is printed, on this path as on the normal one.
      EndProgress();
      std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
      return 1;
    }
  }
  EndProgress();
  // Inputs that hold nothing but comments or separators end here, before an existing output is
  // replaced.
  if (data.PointsIn == 0) {
    std::fprintf(stderr, "%s: %s: no lines in the input\n", ToolName,
                 options.Inputs.size() == 1 ? options.Inputs[0].c_str() : "inputs");
    return 1;
  }
  // Exactly one of the two runs, as each decides where lines are cut and which longitudes they
  // carry. It must come before ClipToWindow, which compares the window with the final longitudes:
  // after --shift 0 a point at -170 is at 190.
  if (options.Shift)
    ShiftLongitudes(data, options.ShiftWest);
  else
    SplitAtAntimeridian(data);
  ClipToWindow(data, options.Window);
  // Comes after clipping, so that points outside the window have no influence on which ones are
  // kept. A tolerance of 0 leaves the lines unchanged.
  SimplifyLines(data, options.Simplify);
  // Last of the filters, because clipping can leave pieces of a single point.
  DropShortLines(data);

  std::string bytes;
  EncodeSummary summary;
  // The map is encoded completely in memory first, so an encoding error leaves an existing output
  // file untouched.
  if (!EncodeMap(options.Format, data, bytes, summary, error) ||
      !WriteFileAtomically(options.Output, bytes, error)) {
    std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
    return 1;
  }
  // The list is changed only once the map is written, so it gains no entry for a map that failed.
  // If this step fails, the exit code is 1 although the new map is already in place. The entry
  // gets the bare file name without its directory.
  if (!options.ListFile.empty() &&
      !AddToListFile(options.ListFile, BaseName(options.Output), options.Colour, error)) {
    std::fprintf(stderr, "%s: %s\n", ToolName, error.c_str());
    return 1;
  }
  if (!options.Quiet) PrintSummary(options, data, summary);
  return 0;
}
