// Build-time generator of the built-in fonts: reads two gzip-compressed PSF
// console fonts (8x8 and 8x16 glyphs, PC code-page order) and writes a C++
// source that defines Font8x8() and Font8x16().
//
//   globrix-fontgen FONT8X8.psf.gz FONT8X16.psf.gz OUTPUT.cpp
//
// PSF1: 2-byte magic 36 04, mode, glyph height; glyphs; with mode bit 1 a
// unicode table of 16-bit values per glyph, each list ended by FFFF.
// PSF2: 4-byte magic 72 b5 4a 86, then 32-bit version, header size, flags,
// glyph count, bytes per glyph, height, width; glyphs; with flag bit 0 a
// unicode table of UTF-8 strings per glyph, each list ended by FF.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int GlyphCount = 256;

struct LoadedFont {
  std::vector<uint8_t> Glyphs;                 // GlyphCount * Height bytes
  std::vector<std::vector<uint32_t>> Unicode;  // code points of each glyph, empty without a table
  bool HasTable;
};

[[noreturn]] void Fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "globrix-fontgen: %s: %s\n", file.c_str(), why.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadGzip(const std::string& file) {
  gzFile in = gzopen(file.c_str(), "rb");
  if (in == nullptr) Fail(file, "cannot open (console fonts come with the package console-data)");
  std::vector<uint8_t> data;
  uint8_t buffer[16384];
  for (;;) {
    int got = gzread(in, buffer, sizeof buffer);
    if (got < 0) Fail(file, "not a readable gzip file");
    if (got == 0) break;
    data.insert(data.end(), buffer, buffer + got);
  }
  gzclose(in);
  return data;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at d[at]; returns its length (0 when malformed).
size_t DecodeUtf8(const std::vector<uint8_t>& d, size_t at, uint32_t& cp) {
  uint8_t b = d[at];
  size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || at + len > d.size()) return 0;
  cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (size_t i = 1; i < len; ++i) cp = cp << 6 | (d[at + i] & 0x3Fu);
  return len;
}

LoadedFont ParsePsf(const std::string& file, int height) {
  std::vector<uint8_t> d = ReadGzip(file);
  LoadedFont font{{}, std::vector<std::vector<uint32_t>>(GlyphCount), false};
  size_t glyphsAt = 0, count = 0, bytesPerGlyph = 0;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 1) ? 512 : 256;
    bytesPerGlyph = d[3];
    font.HasTable = (d[2] & 2) != 0;
    glyphsAt = 4;
    if (int(bytesPerGlyph) != height) Fail(file, "glyphs are not " + std::to_string(height) + " rows high");
  } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    psf2 = true;
    glyphsAt = Le32(d, 8);
    font.HasTable = (Le32(d, 12) & 1) != 0;
    count = Le32(d, 16);
    bytesPerGlyph = Le32(d, 20);
    if (int(Le32(d, 24)) != height || Le32(d, 28) != 8 || bytesPerGlyph != size_t(height))
      Fail(file, "glyphs are not 8x" + std::to_string(height));
  } else {
    Fail(file, "not a PSF console font");
  }
  if (count < GlyphCount) Fail(file, "fewer than 256 glyphs");
  size_t tableAt = glyphsAt + count * bytesPerGlyph;
  if (tableAt > d.size()) Fail(file, "file is cut short");
  font.Glyphs.assign(d.begin() + long(glyphsAt), d.begin() + long(glyphsAt + GlyphCount * bytesPerGlyph));
  if (!font.HasTable) return font;

  size_t at = tableAt;
  for (size_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
    bool inSequence = false;  // code points of a combining sequence do not name the glyph alone
    while (at < d.size()) {
      uint32_t cp = 0;
      if (psf2) {
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          inSequence = true;
          ++at;
          continue;
        }
        size_t len = DecodeUtf8(d, at, cp);
        if (len == 0) Fail(file, "malformed unicode table");
        at += len;
      } else {
        if (at + 1 >= d.size()) Fail(file, "unicode table is cut short");
        cp = uint32_t(d[at]) | uint32_t(d[at + 1]) << 8;
        at += 2;
        if (cp == 0xFFFF) break;
        if (cp == 0xFFFE) {
          inSequence = true;
          continue;
        }
      }
      if (!inSequence && glyph < GlyphCount) font.Unicode[glyph].push_back(cp);
    }
  }
  return font;
}

bool Maps(const LoadedFont& font, int glyph, uint32_t cp) {
  for (uint32_t c : font.Unicode[glyph])
    if (c == cp) return true;
  return false;
}

// The glyphs must stand in PC code order: with a unicode table, code 2 is the
// solid face U+263B and 32..126 are ASCII; in any case the blank (32) is empty
// and the full block (219) is solid.
void CheckOrder(const std::string& file, const LoadedFont& font, int height) {
  if (font.HasTable) {
    if (!Maps(font, 2, 0x263B)) Fail(file, "glyph 2 is not the solid face U+263B: not a PC code-page font");
    for (int c = 32; c <= 126; ++c)
      if (!Maps(font, c, uint32_t(c))) Fail(file, "glyph " + std::to_string(c) + " is not ASCII");
  }
  bool blank = true, solid = true, face = false;
  for (int row = 0; row < height; ++row) {
    blank = blank && font.Glyphs[size_t(32 * height + row)] == 0;
    solid = solid && font.Glyphs[size_t(219 * height + row)] == 0xFF;
    face = face || font.Glyphs[size_t(2 * height + row)] != 0;
  }
  if (!blank || !solid || !face) Fail(file, "glyphs are not in PC code-page order");
}

void WriteTable(std::FILE* out, const char* name, const LoadedFont& font, int height) {
  std::fprintf(out, "alignas(16) const uint8_t %s[%d] = {\n", name, GlyphCount * height);
  for (int glyph = 0; glyph < GlyphCount; ++glyph) {
    std::fprintf(out, " ");
    for (int row = 0; row < height; ++row)
      std::fprintf(out, " 0x%02x,", font.Glyphs[size_t(glyph * height + row)]);
    std::fprintf(out, "  // %d\n", glyph);
  }
  std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: globrix-fontgen FONT8X8 FONT8X16 OUTPUT.cpp\n");
    return 2;
  }
  LoadedFont small = ParsePsf(argv[1], 8);
  LoadedFont tall = ParsePsf(argv[2], 16);
  CheckOrder(argv[1], small, 8);
  CheckOrder(argv[2], tall, 16);

  std::string temp = std::string(argv[3]) + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "w");
  if (out == nullptr) Fail(argv[3], "cannot write");
  std::fprintf(out, "// Generated by globrix-fontgen from %s and %s. Do not edit.\n", argv[1], argv[2]);
  std::fprintf(out, "#include \"platform/graph_internal.h\"\n\nnamespace {\n\n");
  WriteTable(out, "Glyphs8x8", small, 8);
  WriteTable(out, "Glyphs8x16", tall, 16);
  std::fprintf(out, "}  // namespace\n\n");
  std::fprintf(out, "const uint8_t* Font8x8() { return Glyphs8x8; }\n");
  std::fprintf(out, "const uint8_t* Font8x16() { return Glyphs8x16; }\n");
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), argv[3]) != 0) Fail(argv[3], "cannot write");
  return 0;
}
