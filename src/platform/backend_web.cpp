// The browser back-end: the framebuffer, or the 80x25 text screen while
// graphics are off, painted into the page's canvas at one canvas pixel per
// screen pixel (the page gives the canvas the monitor's 4:3 shape), browser
// keys turned into DOS codes, the mouse over the canvas into pointer moves
// while the cross-hair wants them, and every wait handed back to the browser
// (ASYNCIFY), so that the page stays alive while GLOBRIX works or waits.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graph_internal.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "platform/text_screen.h"
#include "platform/text_screen_internal.h"

namespace {

// Work hands the browser its turn this often: each turn costs a few
// milliseconds (the browser's shortest timer), and keys and pictures get
// through only then.
constexpr uint64_t YieldGapMs = 15;
// The page's canvas, as the mouse callbacks name it.
constexpr const char* CanvasTarget = "#screen";
constexpr unsigned short LeftButton = 0;
constexpr unsigned short RightButton = 2;

struct BrowserState {
  bool Active = false;           // the canvas is in use
  bool ShownGraphics = false;    // what the canvas holds: graphics or text
  uint32_t ShownGeneration = 0;  // generation of what the canvas holds
  bool ShownCursor = false;      // the canvas shows the text cursor
  int ShownWidth = 0;            // the canvas's picture size in screen pixels
  int ShownHeight = 0;
  bool Stale = true;          // the canvas needs painting whatever the generations say
  bool ToldWaiting = false;   // what the page last heard: the program waits for a key
  uint64_t LastYieldMs = 0;   // when the browser last had its turn
  std::vector<uint8_t> Rgba;  // the picture as the canvas takes it
};

BrowserState Web;

// The page reads Module.globrixWaiting to know that the program sits in a
// key read with nothing typed ahead (its tests and its dropped files wait
// for that).
void TellWaiting(bool waiting) {
  if (waiting == Web.ToldWaiting) return;
  Web.ToldWaiting = waiting;
  EM_ASM(
      {
        Module.globrixWaiting = !!$0;
        if (Module.onWaiting) Module.onWaiting(!!$0);
      },
      waiting);
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  uint8_t codes[2];
  int count =
      DosKeyForBrowserKey(event->key, event->ctrlKey, event->shiftKey, event->altKey, event->metaKey, codes);
  for (int i = 0; i < count; ++i) PushKey(codes[i]);
  if (count > 0) TellWaiting(false);
  return count > 0;  // keys of our own are not the browser's too (arrows would scroll)
}

// The graphics screen pixel under the page point (x, y) (CSS pixels, as
// mouse events give them); false when the point lies outside the picture or
// no graphics are shown. The picture fills the canvas's content box, at
// whatever size and place the page's style shows the canvas.
bool PixelUnderPointer(long x, long y, int16_t& column, int16_t& row) {
  if (!Web.ShownGraphics || Web.ShownWidth <= 0 || Web.ShownHeight <= 0) return false;
  double box[4] = {0.0, 0.0, 0.0, 0.0};  // left, top, width, height
  EM_ASM(
      {
        var canvas = Module.canvas;
        if (!canvas) return;
        var rect = canvas.getBoundingClientRect();
        var style = getComputedStyle(canvas);
        var px = function(name) { return parseFloat(style[name]) || 0; };
        var left = px('borderLeftWidth') + px('paddingLeft');
        var top = px('borderTopWidth') + px('paddingTop');
        var box = $0 >> 3;
        HEAPF64[box] = rect.left + left;
        HEAPF64[box + 1] = rect.top + top;
        HEAPF64[box + 2] = rect.width - left - px('borderRightWidth') - px('paddingRight');
        HEAPF64[box + 3] = rect.height - top - px('borderBottomWidth') - px('paddingBottom');
      },
      box);
  if (!(box[2] > 0.0) || !(box[3] > 0.0)) return false;
  // Mouse events come in whole CSS pixels; the pointer is taken at the
  // middle of its pixel.
  double across = (double(x) + 0.5 - box[0]) * Web.ShownWidth / box[2];
  double down = (double(y) + 0.5 - box[1]) * Web.ShownHeight / box[3];
  if (!(across >= 0.0) || !(down >= 0.0) || across >= Web.ShownWidth || down >= Web.ShownHeight) return false;
  column = int16_t(across);
  row = int16_t(down);
  return true;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* event, void*) {
  int16_t column = 0, row = 0;
  if (!PointerWanted() || !PixelUnderPointer(event->clientX, event->clientY, column, row)) return false;
  PushPointerMove(column, row);
  TellWaiting(false);
  return true;
}

// A left press is Enter on the pixel pressed, a right press Esc; both only
// over the picture while the cursor wants the pointer. A tap on a touch
// screen arrives as a left press too.
EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* event, void*) {
  int16_t column = 0, row = 0;
  if (!PointerWanted() || !PixelUnderPointer(event->clientX, event->clientY, column, row)) return false;
  if (event->button == LeftButton) {
    PushPointerMove(column, row);
    PushKey(KeyEnter);
  } else if (event->button == RightButton) {
    PushKey(KeyEsc);
  } else {
    return false;
  }
  TellWaiting(false);
  return true;
}

// The browser's menu for the right button stays away from the canvas only
// while that button is the cursor's Esc.
void WatchContextMenu(bool watch) {
  EM_ASM(
      {
        var canvas = Module.canvas;
        if (!canvas) return;
        if (!Module.globrixMenuGuard) Module.globrixMenuGuard = function(e) {
            if (Module._GlobrixPointerWanted()) e.preventDefault();
          };
        if ($0)
          canvas.addEventListener('contextmenu', Module.globrixMenuGuard);
        else
          canvas.removeEventListener('contextmenu', Module.globrixMenuGuard);
      },
      watch);
}

void WatchPointer(bool watch) {
  emscripten_set_mousemove_callback(CanvasTarget, nullptr, true, watch ? OnMouseMove : nullptr);
  emscripten_set_mousedown_callback(CanvasTarget, nullptr, true, watch ? OnMouseDown : nullptr);
  WatchContextMenu(watch);
}

void PutPixel(size_t index, uint32_t rgb) {
  uint8_t* out = &Web.Rgba[index * 4];
  out[0] = uint8_t(rgb >> 16);
  out[1] = uint8_t(rgb >> 8);
  out[2] = uint8_t(rgb);
  out[3] = 255;
}

void RenderGraphics(const FramebufferView& view) {
  uint32_t rgb[16];
  GraphColours(rgb);
  size_t count = size_t(view.Width) * size_t(view.Height);
  for (size_t i = 0; i < count; ++i) PutPixel(i, rgb[view.Pixels[i] & 15]);
}

void RenderTextCell(int row, int col, bool underline) {
  DrawTextCell(row, col, underline, Font8x16(), [](size_t i, int c) { PutPixel(i, TextPalette[c]); });
}

void RenderText(bool cursor) {
  int cursorRow = WhereY() - 1, cursorColumn = WhereX() - 1;
  for (int row = 0; row < TextRows; ++row)
    for (int col = 0; col < TextColumns; ++col)
      RenderTextCell(row, col, cursor && row == cursorRow && col == cursorColumn);
}

// Hands the picture to the canvas; the page hears of a new picture size.
void PaintCanvas(int width, int height) {
  EM_ASM(
      {
        var canvas = Module.canvas;
        if (!canvas) return;
        if (canvas.width != $1 || canvas.height != $2) {
          canvas.width = $1;
          canvas.height = $2;
          if (Module.onPictureSize) Module.onPictureSize($1, $2);
        }
        var pixels = new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4);
        canvas.getContext('2d').putImageData(new ImageData(pixels, $1, $2), 0, 0);
        if (Module.onPaint) Module.onPaint();
      },
      Web.Rgba.data(), width, height);
}

// Paints what the monitor shows now; at the end, the last graphics picture
// (what a screenshot keeps) rather than the text screen of the farewell.
void Present(bool lastPicture) {
  FramebufferView view = GraphFramebuffer();
  bool graphics =
      (view.GraphicsOn || lastPicture) && view.Pixels != nullptr && view.Width > 0 && view.Height > 0;
  uint32_t generation = graphics ? view.Generation : TextScreenGeneration();
  bool cursor = !graphics && (MonotonicMilliseconds() / TextCursorBlinkMs) % 2 == 0;
  if (!Web.Stale && graphics == Web.ShownGraphics && generation == Web.ShownGeneration &&
      cursor == Web.ShownCursor)
    return;
  int width = graphics ? view.Width : TextColumns * TextCellWidth;
  int height = graphics ? view.Height : TextRows * TextCellHeight;
  Web.Rgba.resize(size_t(width) * size_t(height) * 4);
  if (graphics)
    RenderGraphics(view);
  else
    RenderText(cursor);
  PaintCanvas(width, height);
  Web.ShownGraphics = graphics;
  Web.ShownGeneration = generation;
  Web.ShownCursor = cursor;
  Web.ShownWidth = width;
  Web.ShownHeight = height;
  Web.Stale = false;
}

bool PageConfigured() { return true; }  // the page always has its canvas

bool WindowOpen(int) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, OnKeyDown);
  Web = BrowserState();
  Web.Active = true;
  WatchPointer(true);
  return true;
}

void WindowClose() {
  if (!Web.Active) return;
  Present(true);  // the last picture stays on the page
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
  WatchPointer(false);
  TellWaiting(false);
  Web.Active = false;
}

// Key events reach the queue only while the browser runs its event loop.
void WindowPump() {
  if (!Web.Active) return;
  uint64_t now = MonotonicMilliseconds();
  if (now - Web.LastYieldMs < YieldGapMs) return;
  emscripten_sleep(0);
  Web.LastYieldMs = MonotonicMilliseconds();
}

void WindowPresent() {
  if (Web.Active) Present(false);
}

// The page's timers run only while the program yields, so there is none to
// raise the key check during work: KeyPressed spaces its looks itself.
bool WindowRaiseKeyCheckAfter(int) { return false; }

void WindowWait(int milliseconds) {
  if (!Web.Active) return;
  TellWaiting(WaitingForKey());
  emscripten_sleep(unsigned(milliseconds));
  Web.LastYieldMs = MonotonicMilliseconds();
}

}  // namespace

const DisplayBackend WindowDisplay = {
    .Name = "browser",
    .Configured = PageConfigured,
    .Open = WindowOpen,
    .Close = WindowClose,
    .Pump = WindowPump,
    .Present = WindowPresent,
    .Wait = WindowWait,
    .RaiseKeyCheckAfter = WindowRaiseKeyCheckAfter,
    .Delay = DelayShowingDisplay,
    .KeyWhenNoneQueued = WaitForTypedKey,
    .LookForKeys = LookForTypedKeys,
    .EventGapMs = 20,  // the page gets its turn this often during a wait
    .Watched = true,
};

// The page types keys of its own (a dropped file is drawn through L and D).
extern "C" EMSCRIPTEN_KEEPALIVE void GlobrixTypeKey(int code) {
  PushKey(uint8_t(code));
  TellWaiting(false);
}

// The context-menu guard (WatchContextMenu) asks this.
extern "C" EMSCRIPTEN_KEEPALIVE int GlobrixPointerWanted() { return PointerWanted() ? 1 : 0; }
