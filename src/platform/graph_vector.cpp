// The vector copy of the screen: a display list of what was drawn since the
// screen was last cleared, fed by the graphics library's own calls, and its
// SVG form. Image blocks put back where they were taken (the message line,
// the input field, the picture kept around text screens) restore what the
// list held when they were taken; blocks put anywhere else and every
// exclusive-or put are moving marks (cursor, busy indicator) and stay out.
#include "platform/graph_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/file_replace.h"
#include "platform/graph_internal.h"

namespace {

enum class ItemKind : uint8_t { Line, Pixel, Fill, Text, Restore };

struct VectorItem {
  ItemKind Kind;             // what was drawn
  uint8_t Colour;            // colour number
  uint8_t Size;              // text: glyph pixel size
  bool Fine;                 // line: FX1..FY2 hold the unrounded ends
  int32_t X1, Y1, X2, Y2;    // line ends, pixel, fill box or text origin (absolute)
  float FX1, FY1, FX2, FY2;  // line ends before rounding, pixel units
  VectorBox Clip;            // where it may show
  uint32_t Ref;              // text: index into Texts; restore: into Restores
};

struct RestoredPart {
  VectorBox Box;                  // the rectangle put back
  std::vector<VectorItem> Items;  // what showed in it when the block was taken
};

struct CaptureMark {
  uint32_t Generation;  // list generation at the capture
  size_t Count;         // items the list held then
  VectorBox Rect;       // absolute rectangle taken
};

struct VectorState {
  std::vector<VectorItem> Items;                          // the list since the last clear
  std::vector<VectorItem> Previous;                       // the list before that clear
  uint32_t Generation = 0;                                // bumped by every clear
  std::vector<std::string> Texts;                         // texts of Text items
  std::vector<RestoredPart> Restores;                     // parts of Restore items
  std::unordered_map<const void*, CaptureMark> Captures;  // by image block
  bool FinePending = false;                               // FineEnds apply to the next line
  double FineEnds[4] = {0, 0, 0, 0};                      // x1, y1, x2, y2 before rounding
  std::string Title;                                      // for <title>
  std::string View;                                       // for <desc> and <metadata>
  size_t Stored = 0;                                      // bytes the copy holds, roughly
  bool Full = false;                                      // the copy reached MaxStored and stopped
};

// Past this the copy stops growing: a drawing this large is far beyond any
// screen's worth, and the memory stays the program's.
constexpr size_t MaxStored = size_t(64) << 20;

VectorState Vector;

VectorBox Intersect(VectorBox a, VectorBox b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool Empty(VectorBox b) { return b.Left > b.Right || b.Top > b.Bottom; }

bool Within(VectorBox inner, VectorBox outer) {
  return Empty(inner) || (inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
                          inner.Bottom <= outer.Bottom);
}

int32_t Held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

VectorBox ItemBox(const VectorItem& item) {
  switch (item.Kind) {
    case ItemKind::Line:
      return Intersect({std::min(item.X1, item.X2), std::min(item.Y1, item.Y2), std::max(item.X1, item.X2),
                        std::max(item.Y1, item.Y2)},
                       item.Clip);
    case ItemKind::Pixel: return {item.X1, item.Y1, item.X1, item.Y1};
    case ItemKind::Fill: return {item.X1, item.Y1, item.X2, item.Y2};
    case ItemKind::Text: {
      int64_t cell = 8 * int64_t(item.Size);
      int64_t length = int64_t(Vector.Texts[item.Ref].size());
      return Intersect({item.X1, item.Y1, Held(item.X1 + length * cell - 1), Held(item.Y1 + cell - 1)},
                       item.Clip);
    }
    case ItemKind::Restore: return Vector.Restores[item.Ref].Box;
  }
  return {0, 0, -1, -1};
}

// Whether the copy may take bytes more; once it may not, it takes nothing.
bool Room(size_t bytes) {
  if (Vector.Full) return false;
  if (Vector.Stored + bytes > MaxStored) {
    Vector.Full = true;
    return false;
  }
  Vector.Stored += bytes;
  return true;
}

void Record(const VectorItem& item) {
  if (Room(sizeof(VectorItem))) Vector.Items.push_back(item);
}

VectorItem NewItem(ItemKind kind, uint8_t colour) {
  VectorItem item{};
  item.Kind = kind;
  item.Colour = colour;
  item.Clip = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  return item;
}

// The box of a Fill item.
void SetFillBox(VectorItem& item, VectorBox box) {
  item.X1 = box.Left;
  item.Y1 = box.Top;
  item.X2 = box.Right;
  item.Y2 = box.Bottom;
}

// Item cut to box, or false when nothing of it shows there.
bool CutTo(VectorItem& item, VectorBox box) {
  switch (item.Kind) {
    case ItemKind::Pixel: break;
    case ItemKind::Fill: SetFillBox(item, Intersect(ItemBox(item), box)); break;
    default: item.Clip = Intersect(item.Clip, box);
  }
  return !Empty(Intersect(ItemBox(item), box));
}

// The part of a list's first count items that shows inside box, flat: an
// earlier restore is spelled out as its background and its items, so parts
// never nest, and a restore covering all of box hides what came before it.
void AddRestore(const std::vector<VectorItem>& list, size_t count, VectorBox box) {
  RestoredPart part;
  part.Box = box;
  count = std::min(count, list.size());
  size_t first = count;
  while (first > 0 && !(list[first - 1].Kind == ItemKind::Restore &&
                        Within(box, Vector.Restores[list[first - 1].Ref].Box)))
    --first;
  if (first > 0) --first;
  for (size_t i = first; i < count; ++i) {
    VectorItem item = list[i];
    if (item.Kind != ItemKind::Restore) {
      if (CutTo(item, box)) part.Items.push_back(item);
      continue;
    }
    const RestoredPart& earlier = Vector.Restores[item.Ref];
    VectorBox shown = Intersect(earlier.Box, box);
    if (Empty(shown)) continue;
    VectorItem background = NewItem(ItemKind::Fill, 0);
    SetFillBox(background, shown);
    part.Items.push_back(background);
    for (VectorItem inner : earlier.Items)
      if (CutTo(inner, shown)) part.Items.push_back(inner);
  }
  // What a fill over all of box paints over counts no more.
  for (size_t i = part.Items.size(); i-- > 0;)
    if (part.Items[i].Kind == ItemKind::Fill && Within(box, ItemBox(part.Items[i]))) {
      part.Items.erase(part.Items.begin(), part.Items.begin() + std::ptrdiff_t(i));
      break;
    }
  if (!Room(part.Items.size() * sizeof(VectorItem) + sizeof(RestoredPart))) return;
  VectorItem item = NewItem(ItemKind::Restore, 0);
  item.Ref = uint32_t(Vector.Restores.size());
  Vector.Restores.push_back(std::move(part));
  Record(item);
}

}  // namespace

void VectorClear() {
  if (Vector.Full) return;
  Vector.Stored -= std::min(Vector.Stored, Vector.Previous.size() * sizeof(VectorItem));
  Vector.Previous = std::move(Vector.Items);
  Vector.Items.clear();
  ++Vector.Generation;
}

void VectorFineEnds(double x1, double y1, double x2, double y2) {
  Vector.FineEnds[0] = x1;
  Vector.FineEnds[1] = y1;
  Vector.FineEnds[2] = x2;
  Vector.FineEnds[3] = y2;
  Vector.FinePending = true;
}

void VectorForgetFineEnds() { Vector.FinePending = false; }

void VectorLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour, VectorBox clip) {
  VectorItem item = NewItem(ItemKind::Line, colour);
  item.X1 = Held(x1);
  item.Y1 = Held(y1);
  item.X2 = Held(x2);
  item.Y2 = Held(y2);
  item.Clip = clip;
  if (Vector.FinePending) {
    Vector.FinePending = false;
    // Ends far off the screen keep their pixels: only the clip shows them.
    bool usable = true;
    for (double v : Vector.FineEnds) usable = usable && std::isfinite(v) && std::fabs(v) < 65536.0;
    if (usable) {
      item.Fine = true;
      item.FX1 = float(Vector.FineEnds[0]);
      item.FY1 = float(Vector.FineEnds[1]);
      item.FX2 = float(Vector.FineEnds[2]);
      item.FY2 = float(Vector.FineEnds[3]);
    }
  }
  Record(item);
}

void VectorPixel(int64_t x, int64_t y, uint8_t colour) {
  VectorItem item = NewItem(ItemKind::Pixel, colour);
  item.X1 = Held(x);
  item.Y1 = Held(y);
  Record(item);
}

void VectorFill(VectorBox box, uint8_t colour) {
  if (Empty(box)) return;
  VectorItem item = NewItem(ItemKind::Fill, colour);
  SetFillBox(item, box);
  Record(item);
}

void VectorText(int64_t x, int64_t y, std::string_view text, int size, uint8_t colour, VectorBox clip) {
  if (text.empty()) return;
  VectorItem item = NewItem(ItemKind::Text, colour);
  item.X1 = Held(x);
  item.Y1 = Held(y);
  item.Size = uint8_t(size);
  item.Clip = clip;
  if (!Room(sizeof(std::string) + text.size() + sizeof(VectorItem))) return;
  item.Ref = uint32_t(Vector.Texts.size());
  Vector.Texts.emplace_back(text);
  Vector.Items.push_back(item);
}

void VectorCapture(const void* block, VectorBox rect) {
  if (Vector.Full) return;
  Vector.Captures[block] = {Vector.Generation, Vector.Items.size(), rect};
}

void VectorPut(const void* block, int64_t x, int64_t y) {
  if (Vector.Full) return;
  auto found = Vector.Captures.find(block);
  if (found == Vector.Captures.end()) return;
  const CaptureMark mark = found->second;
  if (mark.Rect.Left != x || mark.Rect.Top != y) return;
  if (mark.Generation == Vector.Generation) {
    // Only what was drawn inside the rectangle since: going back to the
    // mark is the same picture, and keeps the list short.
    bool inside = mark.Count <= Vector.Items.size();
    for (size_t i = mark.Count; inside && i < Vector.Items.size(); ++i)
      inside = Within(ItemBox(Vector.Items[i]), mark.Rect);
    if (inside) {
      Vector.Stored -= std::min(Vector.Stored, (Vector.Items.size() - mark.Count) * sizeof(VectorItem));
      Vector.Items.resize(mark.Count);
      return;
    }
    AddRestore(Vector.Items, mark.Count, mark.Rect);
  } else if (mark.Generation + 1 == Vector.Generation) {
    AddRestore(Vector.Previous, mark.Count, mark.Rect);
  }
}

bool VectorCopyCut() { return Vector.Full; }

void VectorDescribe(std::string_view title, std::string_view view) {
  Vector.Title = std::string(title);
  Vector.View = std::string(view);
}

// ---- SVG ----

namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML 1.0 admits no control characters but tab and line ends.
        if (uint8_t(c) < 0x20 && c != '\t' && c != '\n')
          out += ' ';
        else if (uint8_t(c) >= 0x80)
          out += '?';
        else
          out += c;
    }
  }
  return out;
}

// Appends printf-style text to out.
void Put(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(std::string& out, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > 0) out.append(text, size_t(std::min(n, int(sizeof text) - 1)));
}

struct SvgWriter {
  std::string Out;
  VectorBox Screen;
  uint32_t Rgb[16];
  std::vector<VectorBox> Clips;  // clipPath ids by index
  // The path being gathered: stroke (lines) or fill, colour, clip.
  bool Open = false;
  bool Stroke = false;
  uint8_t Colour = 0;
  int ClipId = -1;
  std::string Path;
  double LastX = NAN, LastY = NAN;  // end of the last line in Path

  std::string ColourText(uint8_t colour) const {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(Rgb[colour & 15] & 0xFFFFFF));
    return text;
  }

  // Id of a clipPath for box, written the first time; -1 for none needed.
  int ClipFor(VectorBox box) {
    box = Intersect(box, Screen);
    if (Within(Screen, box)) return -1;
    for (size_t i = 0; i < Clips.size(); ++i) {
      const VectorBox& c = Clips[i];
      if (c.Left == box.Left && c.Top == box.Top && c.Right == box.Right && c.Bottom == box.Bottom)
        return int(i);
    }
    Clips.push_back(box);
    int id = int(Clips.size() - 1);
    int w = Empty(box) ? 0 : box.Right - box.Left + 1, h = Empty(box) ? 0 : box.Bottom - box.Top + 1;
    Put(Out, "<clipPath id=\"c%d\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/></clipPath>\n", id,
        box.Left, box.Top, w, h);
    return id;
  }

  void Flush() {
    if (!Open) return;
    std::string clip = ClipId >= 0 ? " clip-path=\"url(#c" + std::to_string(ClipId) + ")\"" : "";
    Out += Stroke ? "<path fill=\"none\" stroke=\"" : "<path fill=\"";
    Out += ColourText(Colour) + "\"" + clip + " d=\"" + Path + "\"/>\n";
    Open = false;
    Path.clear();
    LastX = LastY = NAN;
  }

  void Begin(bool stroke, uint8_t colour, VectorBox clip) {
    int id = ClipFor(clip);
    if (Open && Stroke == stroke && Colour == colour && ClipId == id && Path.size() < 60000) return;
    Flush();
    Open = true;
    Stroke = stroke;
    Colour = colour;
    ClipId = id;
  }

  void Square(int64_t x, int64_t y, int64_t w, int64_t h) {
    // Appended piece by piece: GCC 12 takes "literal" + string for an overlapping copy.
    Path += 'M';
    Path += std::to_string(x);
    Path += ' ';
    Path += std::to_string(y);
    Path += 'h';
    Path += std::to_string(w);
    Path += 'v';
    Path += std::to_string(h);
    Path += 'h';
    Path += std::to_string(-w);
    Path += 'z';
  }

  void Line(const VectorItem& item) {
    // A one-pixel line is that pixel.
    if (!item.Fine && item.X1 == item.X2 && item.Y1 == item.Y2) {
      Begin(false, item.Colour, item.Clip);
      Square(item.X1, item.Y1, 1, 1);
      return;
    }
    Begin(true, item.Colour, item.Clip);
    // Pixel p is the square [p, p + 1], and the raster's lines run through
    // the centres; an unrounded end u, which truncates to p, goes half a
    // pixel on in the same way, so whole values land on the centres too.
    double x1 = (item.Fine ? double(item.FX1) : double(item.X1)) + 0.5;
    double y1 = (item.Fine ? double(item.FY1) : double(item.Y1)) + 0.5;
    double x2 = (item.Fine ? double(item.FX2) : double(item.X2)) + 0.5;
    double y2 = (item.Fine ? double(item.FY2) : double(item.Y2)) + 0.5;
    if (!(x1 == LastX && y1 == LastY)) {
      Path += 'M';
      Path += Number(x1);
      Path += ' ';
      Path += Number(y1);
    }
    Path += 'L';
    Path += Number(x2);
    Path += ' ';
    Path += Number(y2);
    LastX = x2;
    LastY = y2;
  }

  void Text(const VectorItem& item, const std::string& text) {
    Begin(false, item.Colour, item.Clip);
    const uint8_t* font = Font8x8();
    int64_t n = item.Size;
    for (size_t k = 0; k < text.size(); ++k) {
      int64_t cx = item.X1 + int64_t(k) * 8 * n;
      const uint8_t* glyph = font + 8 * size_t(uint8_t(text[k]));
      for (int row = 0; row < 8; ++row) {
        int bit = 0;
        while (bit < 8) {
          if (!(glyph[row] & (0x80 >> bit))) {
            ++bit;
            continue;
          }
          int start = bit;
          while (bit < 8 && (glyph[row] & (0x80 >> bit))) ++bit;
          Square(cx + start * n, item.Y1 + row * n, (bit - start) * n, n);
        }
      }
    }
  }

  // Which items a later fill or restore paints over whole, so that writing
  // them would change no pixel. Lines stay, since their strokes may reach
  // a little past their pixels.
  static std::vector<bool> Hidden(const std::vector<VectorItem>& items) {
    std::vector<bool> hidden(items.size(), false);
    std::vector<VectorBox> covers;  // boxes painted later, none within another
    for (size_t i = items.size(); i-- > 0;) {
      const VectorItem& item = items[i];
      VectorBox box = ItemBox(item);
      if (item.Kind != ItemKind::Line)
        for (const VectorBox& cover : covers)
          if (Within(box, cover)) {
            hidden[i] = true;
            break;
          }
      if (hidden[i] || (item.Kind != ItemKind::Fill && item.Kind != ItemKind::Restore) || Empty(box))
        continue;
      std::erase_if(covers, [&](const VectorBox& cover) { return Within(cover, box); });
      if (covers.size() < 16) covers.push_back(box);
    }
    return hidden;
  }

  void Items(const std::vector<VectorItem>& items) {
    std::vector<bool> hidden = Hidden(items);
    for (size_t i = 0; i < items.size(); ++i) {
      if (hidden[i]) continue;
      const VectorItem& item = items[i];
      switch (item.Kind) {
        case ItemKind::Line: Line(item); break;
        case ItemKind::Pixel:
          Begin(false, item.Colour, item.Clip);
          Square(item.X1, item.Y1, 1, 1);
          break;
        case ItemKind::Fill:
          Begin(false, item.Colour, item.Clip);
          Square(item.X1, item.Y1, int64_t(item.X2) - item.X1 + 1, int64_t(item.Y2) - item.Y1 + 1);
          break;
        case ItemKind::Text: Text(item, Vector.Texts[item.Ref]); break;
        case ItemKind::Restore: {
          const RestoredPart& part = Vector.Restores[item.Ref];
          Flush();
          int id = ClipFor(part.Box);
          if (id >= 0)
            Put(Out, "<g clip-path=\"url(#c%d)\">\n", id);
          else
            Out += "<g>\n";
          Begin(false, 0, part.Box);
          Square(part.Box.Left, part.Box.Top, int64_t(part.Box.Right) - part.Box.Left + 1,
                 int64_t(part.Box.Bottom) - part.Box.Top + 1);
          Items(part.Items);
          Flush();
          Out += "</g>\n";
          break;
        }
      }
    }
  }
};

}  // namespace

bool WriteVectorSvg(const std::string& path, int width, int height, const uint32_t rgb[16],
                    std::string& error) {
  SvgWriter writer{};
  writer.Screen = {0, 0, width - 1, height - 1};
  for (int i = 0; i < 16; ++i) writer.Rgb[i] = rgb[i];
  std::string& out = writer.Out;
  Put(out,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" height=\"%d\" "
      "viewBox=\"0 0 %d %d\">\n",
      width, height, width, height);
  out += "<title>" + Escaped(Vector.Title) + "</title>\n<desc>" + Escaped(Vector.View) + "</desc>\n";
  out += "<metadata><view xmlns=\"urn:x-globrix:view\">" + Escaped(Vector.View) + "</view></metadata>\n";
  Put(out, "<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", width, height, writer.ColourText(0).c_str());
  // Crisp edges keep every pixel in one of the palette's colours, as on the screen.
  out +=
      "<g stroke-width=\"1\" stroke-linecap=\"square\" stroke-linejoin=\"round\" "
      "shape-rendering=\"crispEdges\">\n";
  writer.Items(Vector.Items);
  writer.Flush();
  out += "</g>\n</svg>\n";
  return ReplaceFileContents(path, out.data(), out.size(), error);
}
