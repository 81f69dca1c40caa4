// The browser back-end: the framebuffer, or the 80x25 text screen while
// graphics are off, painted into the page's canvas at one canvas pixel per
// screen pixel (the page gives the canvas the monitor's 4:3 shape), browser
// keys turned into DOS codes, the mouse over the canvas into pointer moves
// while the cross-hair wants them, and every wait handed back to the browser
// (ASYNCIFY), so that the page stays alive while GLOBRIX works or waits.
// The canvas holds the picture widened by the whole factors the page asks
// for (Module.globrixWiden); the page's style takes the last, fractional
// step smoothly, so that every screen row is a band of equal height, as in
// the window. Map files the page fetches only when asked for are fetched
// the moment the program opens them.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/dos_files_ops.h"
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
  double YieldingMs = 0.0;    // time given to the browser during work
  double PresentingMs = 0.0;  // time spent putting pictures on the canvas
  double WaitingMs = 0.0;     // time given to the browser in waits
  std::vector<uint8_t> Rgba;  // the picture, one pixel per screen pixel
  std::vector<uint8_t> Wide;  // the picture widened for the canvas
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

// The whole factors the page wants the picture widened by, at least 1 and
// at most 8 each.
void WideningFactors(int& across, int& down) {
  across = EM_ASM_INT({ return Module.globrixWiden ? Module.globrixWiden.across | 0 : 1; });
  down = EM_ASM_INT({ return Module.globrixWiden ? Module.globrixWiden.down | 0 : 1; });
  across = across < 1 ? 1 : across > 8 ? 8 : across;
  down = down < 1 ? 1 : down > 8 ? 8 : down;
}

// Each pixel of Rgba as an across x down block of Wide.
void Widen(int width, int height, int across, int down) {
  const size_t wideWidth = size_t(width) * size_t(across);
  Web.Wide.resize(wideWidth * size_t(height) * size_t(down) * 4);
  const uint32_t* in = reinterpret_cast<const uint32_t*>(Web.Rgba.data());
  uint32_t* out = reinterpret_cast<uint32_t*>(Web.Wide.data());
  for (int y = 0; y < height; ++y) {
    uint32_t* row = out + size_t(y) * size_t(down) * wideWidth;
    for (int x = 0; x < width; ++x)
      for (int i = 0; i < across; ++i)
        row[size_t(x) * size_t(across) + size_t(i)] = in[size_t(y) * size_t(width) + size_t(x)];
    for (int j = 1; j < down; ++j) std::copy(row, row + wideWidth, row + size_t(j) * wideWidth);
  }
}

// Hands the picture to the canvas; the page hears of a new picture size
// (in screen pixels) and learns it from Module.globrixPicture.
void PaintCanvas(int width, int height) {
  int across = 1, down = 1;
  WideningFactors(across, down);
  const uint8_t* pixels = Web.Rgba.data();
  if (across > 1 || down > 1) {
    Widen(width, height, across, down);
    pixels = Web.Wide.data();
  }
  EM_ASM(
      {
        var canvas = Module.canvas;
        if (!canvas) return;
        var width = $1 * $3;
        var height = $2 * $4;
        if (canvas.width != width || canvas.height != height) {
          canvas.width = width;
          canvas.height = height;
        }
        var picture = Module.globrixPicture;
        if (!picture || picture.width != $1 || picture.height != $2) {
          Module.globrixPicture = new Object();
          Module.globrixPicture.width = $1;
          Module.globrixPicture.height = $2;
          if (Module.onPictureSize) Module.onPictureSize($1, $2);
        }
        var data = new Uint8ClampedArray(HEAPU8.buffer, $0, width * height * 4);
        canvas.getContext('2d').putImageData(new ImageData(data, width, height), 0, 0);
        if (Module.onPaint) Module.onPaint();
      },
      pixels, width, height, across, down);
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
  double start = emscripten_get_now();
  int width = graphics ? view.Width : TextColumns * TextCellWidth;
  int height = graphics ? view.Height : TextRows * TextCellHeight;
  Web.Rgba.resize(size_t(width) * size_t(height) * 4);
  if (graphics)
    RenderGraphics(view);
  else
    RenderText(cursor);
  // Painting may make the page ask for other factors, and so a new paint.
  Web.Stale = false;
  PaintCanvas(width, height);
  Web.PresentingMs += emscripten_get_now() - start;
  Web.ShownGraphics = graphics;
  Web.ShownGeneration = generation;
  Web.ShownCursor = cursor;
  Web.ShownWidth = width;
  Web.ShownHeight = height;
}

// One turn of the browser's event loop (keys, the mouse, a frame when one
// is due) without a timer's wait: a timer set while work goes on waits at
// least 4 ms, a message to itself nothing.
EM_ASYNC_JS(void, GiveTheBrowserItsTurn, (), {
  await new Promise(function(resolve) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() { resolve(); };
    channel.port2.postMessage(0);
  });
});

// The page's files that are fetched only when the program opens them
// (Module.globrixFetchLater answers 1 when it fetched the file, 0 when the
// path is none of them, -1 when the fetch failed).
EM_ASYNC_JS(int, FetchFileOnDemand, (const char* path), {
  if (!Module.globrixFetchLater) return 0;
  return await Module.globrixFetchLater(UTF8ToString(path));
});

bool StillToFetch(const char* path) {
  return EM_ASM_INT({ return Module.globrixLaterFile && Module.globrixLaterFile(UTF8ToString($0)) ? 1 : 0; },
                    path) != 0;
}

// A file still to be fetched stands in the file system as an empty file;
// it is fetched before it is opened, unless it is opened to be written anew.
// One that cannot be fetched is not found, this time.
int OpenFetchingLater(const char* path, int flags, int mode) {
  if ((flags & O_TRUNC) == 0 && StillToFetch(path) && FetchFileOnDemand(path) < 0) {
    errno = ENOENT;
    return -1;
  }
  return HostFileOps.Open(path, flags, mode);
}

bool PageConfigured() { return true; }  // the page always has its canvas

bool WindowOpen(int) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, OnKeyDown);
  Web = BrowserState();
  Web.Active = true;
  FileOps.Open = OpenFetchingLater;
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
  double start = emscripten_get_now();
  GiveTheBrowserItsTurn();
  Web.YieldingMs += emscripten_get_now() - start;
  Web.LastYieldMs = MonotonicMilliseconds();
}

void WindowPresent() {
  if (Web.Active) Present(false);
}

// The page's timers run only while the program yields, so there is none to
// raise the key check during work: the checks count down to the next look.
bool WindowRaiseKeyCheckAfter(int) { return false; }

void WindowWait(int milliseconds) {
  if (!Web.Active) return;
  TellWaiting(WaitingForKey());
  double start = emscripten_get_now();
  emscripten_sleep(unsigned(milliseconds));
  Web.WaitingMs += emscripten_get_now() - start;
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

// The page's on-screen keys, by their place in this list (the page calls in
// while the program sleeps, when no string can be handed over): the same
// codes as the keyboard gives. Returns how many codes were typed.
constexpr const char* OnScreenKeys[] = {"Enter",     "Escape",    "Backspace", "ArrowUp",
                                        "ArrowDown", "ArrowLeft", "ArrowRight"};

extern "C" EMSCRIPTEN_KEEPALIVE int GlobrixPressKey(int key, int ctrl) {
  if (key < 0 || key >= int(sizeof OnScreenKeys / sizeof OnScreenKeys[0])) return 0;
  uint8_t codes[2];
  int count = DosKeyForBrowserKey(OnScreenKeys[key], ctrl != 0, false, false, false, codes);
  for (int i = 0; i < count; ++i) PushKey(codes[i]);
  if (count > 0) TellWaiting(false);
  return count;
}

// Where the time went so far, for the page's measurements: 0 the turns
// given to the browser during work, 1 presenting pictures, 2 waits.
extern "C" EMSCRIPTEN_KEEPALIVE double GlobrixTimeMs(int which) {
  return which == 0 ? Web.YieldingMs : which == 1 ? Web.PresentingMs : Web.WaitingMs;
}

// The page changed the widening factors: the canvas is painted again at
// the next look, whatever the generations say.
extern "C" EMSCRIPTEN_KEEPALIVE void GlobrixRepaint() { Web.Stale = true; }

// The context-menu guard (WatchContextMenu) asks this.
extern "C" EMSCRIPTEN_KEEPALIVE int GlobrixPointerWanted() { return PointerWanted() ? 1 : 0; }
