// The window back-end: an SDL2 window that shows the graphics framebuffer,
// or the 80x25 text screen while graphics are off, in the 4:3 shape of the
// adapter's monitor (or with square pixels), at any window size or full
// screen; turns SDL key events into DOS key codes, the pointer into cursor
// moves while the cursor wants it, and Print Screen into a PNG file.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "globrix_version.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/graph_internal.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "platform/leak_check.h"
#include "platform/options.h"
#include "platform/picture_fit.h"
#include "platform/runtime.h"
#include "platform/sdl_library.h"
#include "platform/text_screen.h"
#include "platform/text_screen_internal.h"

namespace {

// Larger desktops often scale their windows already (HiDPI), so the default
// stays at 2; --scale gives more.
constexpr int MaxDefaultScale = 2;
// Room that a window's frame and a desktop's panels take.
constexpr int FrameRoomWidth = 64;
constexpr int FrameRoomHeight = 96;
constexpr uint64_t ResizeSettleMs = 250;
// The title bar names a snapshot's file this long.
constexpr uint64_t SnapshotTitleMs = 4000;
constexpr int MaxSnapshotNumber = 99999;
constexpr const char* WindowTitle = GlobrixTitle;
// A run whose display went away ends with this code.
constexpr int DisplayLostExitCode = 1;

struct WindowState {
  bool Active = false;               // the window is open
  bool Shown = false;                // the window has been mapped (it opens hidden)
  SDL_Window* Window = nullptr;      // the window
  SDL_Renderer* Renderer = nullptr;  // draws into the window
  SDL_Texture* Texture = nullptr;    // what is shown, at its own size
  int TextureWidth = 0;              // size of Texture
  int TextureHeight = 0;
  SDL_Texture* Widened = nullptr;  // the texture at whole factors, for the last, filtered step
  int WidenedWidth = 0;            // size of Widened
  int WidenedHeight = 0;
  int Scale = 0;                    // --scale: window width in screen widths, 0 to fit the desktop
  SDL_Rect Picture = {0, 0, 0, 0};  // where the picture lies, in drawable pixels
  int RequestedWidth = 0;           // the window size asked for last (window coordinates)
  int RequestedHeight = 0;
  bool UserSized = false;        // resized by hand: keep that size from now on
  uint64_t TitleUntilMs = 0;     // the snapshot's title stands until then (0: plain title)
  bool ShownGraphics = false;    // what the texture holds: graphics or text
  uint32_t ShownGeneration = 0;  // generation of what the texture holds
  bool ShownCursor = false;      // the texture holds the text cursor
  bool Stale = true;             // the window needs drawing whatever the generations say
  uint64_t RedrawUntilMs = 0;    // after a resize: draw every frame until then
  uint16_t KeyDownMod = 0;       // modifiers of the last key down, for its text event
  bool KeyDownGaveCode = false;  // the last key down was delivered as a code already, or
                                 // was taken by the window itself
  std::vector<uint32_t> Pixels;  // staging buffer for the texture
};

WindowState Win;

// The window size for a width x height screen at factor scale: scale times
// the screen's width, in the picture's shape.
void ScaledSize(int width, int height, int scale, int& windowWidth, int& windowHeight) {
  int across = 0, down = 0;
  PictureShape(width, height, Options.SquarePixels, across, down);
  windowWidth = width * scale;
  windowHeight = int((int64_t(windowWidth) * down * 2 + across) / (int64_t(across) * 2));
}

// The size the window opens with: --scale, or the largest whole factor up
// to MaxDefaultScale that fits the desktop with room for the frame, or
// failing even 1, the largest picture that fits.
void OpeningSize(int width, int height, int& windowWidth, int& windowHeight) {
  if (Win.Scale > 0) {
    ScaledSize(width, height, Win.Scale, windowWidth, windowHeight);
    return;
  }
  SDL_Rect desktop = {0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
    ScaledSize(width, height, 1, windowWidth, windowHeight);
    return;
  }
  int roomWidth = std::max(1, desktop.w - FrameRoomWidth);
  int roomHeight = std::max(1, desktop.h - FrameRoomHeight);
  for (int scale = MaxDefaultScale; scale >= 1; --scale) {
    ScaledSize(width, height, scale, windowWidth, windowHeight);
    if (windowWidth <= roomWidth && windowHeight <= roomHeight) return;
  }
  int across = 0, down = 0;
  PictureShape(width, height, Options.SquarePixels, across, down);
  FitShape(roomWidth, roomHeight, across, down, windowWidth, windowHeight);
}

bool FullscreenOrMaximized() {
  return (SDL_GetWindowFlags(Win.Window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0;
}

// Gives the window the opening size of a width x height picture, unless the
// user has chosen a size or the window fills the screen.
void SizeWindowFor(int width, int height) {
  if (Win.UserSized || FullscreenOrMaximized()) return;
  int windowWidth = 0, windowHeight = 0;
  OpeningSize(width, height, windowWidth, windowHeight);
  if (windowWidth == Win.RequestedWidth && windowHeight == Win.RequestedHeight) return;
  Win.RequestedWidth = windowWidth;
  Win.RequestedHeight = windowHeight;
  SDL_SetWindowSize(Win.Window, windowWidth, windowHeight);
  // The drawing surface follows the new size only once the X server has
  // resized the window; frames drawn before that come out cut off.
  Win.RedrawUntilMs = MonotonicMilliseconds() + ResizeSettleMs;
}

// Makes the texture fit a picture of width x height, and the window the
// picture's opening size.
bool FitTexture(int width, int height) {
  if (Win.Texture && Win.TextureWidth == width && Win.TextureHeight == height) return true;
  if (Win.Texture) SDL_DestroyTexture(Win.Texture);
  Win.Texture =
      SDL_CreateTexture(Win.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!Win.Texture) return false;
  Win.TextureWidth = width;
  Win.TextureHeight = height;
  SDL_SetTextureScaleMode(Win.Texture, SDL_ScaleModeNearest);
  Win.Pixels.assign(size_t(width) * size_t(height), 0);
  SizeWindowFor(width, height);
  return true;
}

void RenderGraphics(const FramebufferView& view) {
  uint32_t rgb[16];
  GraphColours(rgb);
  size_t count = size_t(view.Width) * size_t(view.Height);
  for (size_t i = 0; i < count; ++i) Win.Pixels[i] = 0xFF000000u | rgb[view.Pixels[i] & 15];
}

// Draws one cell of the text screen into the staging buffer.
void RenderTextCell(int row, int col, bool underline) {
  DrawTextCell(row, col, underline, Font8x16(),
               [](size_t i, int c) { Win.Pixels[i] = 0xFF000000u | TextPalette[c]; });
}

void RenderText(bool cursor) {
  int cursorRow = WhereY() - 1, cursorColumn = WhereX() - 1;
  for (int row = 0; row < TextRows; ++row)
    for (int col = 0; col < TextColumns; ++col)
      RenderTextCell(row, col, cursor && row == cursorRow && col == cursorColumn);
}

// Only the cursor blinked: redraw and upload its cell alone.
void UpdateCursorCell(bool cursor) {
  int row = WhereY() - 1, col = WhereX() - 1;
  RenderTextCell(row, col, cursor);
  SDL_Rect cell = {col * TextCellWidth, row * TextCellHeight, TextCellWidth, TextCellHeight};
  const uint32_t* first = &Win.Pixels[size_t(cell.y * Win.TextureWidth + cell.x)];
  SDL_UpdateTexture(Win.Texture, &cell, first, Win.TextureWidth * int(sizeof(uint32_t)));
}

// Enlarges the texture by whole factors into Widened, whose linear filter
// then takes the last, fractional step; false when that cannot be done.
bool Widen(int across, int down) {
  int width = Win.TextureWidth * across, height = Win.TextureHeight * down;
  if (!Win.Widened || Win.WidenedWidth != width || Win.WidenedHeight != height) {
    if (Win.Widened) SDL_DestroyTexture(Win.Widened);
    Win.Widened =
        SDL_CreateTexture(Win.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    Win.WidenedWidth = Win.Widened ? width : 0;
    Win.WidenedHeight = Win.Widened ? height : 0;
    if (!Win.Widened) return false;
    SDL_SetTextureScaleMode(Win.Widened, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(Win.Renderer, Win.Widened) != 0) return false;
  SDL_RenderCopy(Win.Renderer, Win.Texture, nullptr, nullptr);
  return SDL_SetRenderTarget(Win.Renderer, nullptr) == 0;
}

// The picture as large as its shape allows in the window, centred. The
// largest whole factor keeps pixels crisp; only the rest is filtered, so
// every screen row is a band of equal height to within one window pixel.
void CopyToWindow() {
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(Win.Renderer, &outWidth, &outHeight) != 0) return;
  PictureRect place =
      PlacePicture(Win.TextureWidth, Win.TextureHeight, Options.SquarePixels, outWidth, outHeight);
  Win.Picture = {place.X, place.Y, place.Width, place.Height};
  const int width = place.Width, height = place.Height;
  int wholeAcross = 1, wholeDown = 1;
  WholeFactors(Win.TextureWidth, Win.TextureHeight, place, wholeAcross, wholeDown);
  bool exact = wholeAcross * Win.TextureWidth == width && wholeDown * Win.TextureHeight == height;
  bool widened = !exact && SDL_RenderTargetSupported(Win.Renderer) && Widen(wholeAcross, wholeDown);
  SDL_SetRenderDrawColor(Win.Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Win.Renderer);
  SDL_RenderCopy(Win.Renderer, widened ? Win.Widened : Win.Texture, nullptr, &Win.Picture);
  SDL_RenderPresent(Win.Renderer);
}

void PushCodes(const uint8_t codes[2], int count) {
  for (int i = 0; i < count; ++i) PushKey(codes[i]);
}

// Printable characters, as the keyboard layout makes them, unless their
// key down was already delivered (Ctrl and Alt combinations, keypad keys
// acting as cursor keys). AltGr characters count as text.
void HandleTextInput(const SDL_TextInputEvent& text) {
  if (Win.KeyDownGaveCode || (Win.KeyDownMod & (KMOD_CTRL | KMOD_LALT)) != 0) return;
  for (const char* p = text.text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127) PushKey(c);
  }
}

void ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(Win.Window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(Win.Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Win.Stale = true;
  Win.RedrawUntilMs = MonotonicMilliseconds() + ResizeSettleMs;
}

void SetTitle(const std::string& note) {
  std::string title = WindowTitle;
  if (!note.empty()) title += " - " + note;
  SDL_SetWindowTitle(Win.Window, title.c_str());
}

// The snapshot's note leaves the title bar once its time is up.
void RestoreTitle() {
  if (Win.TitleUntilMs == 0 || MonotonicMilliseconds() < Win.TitleUntilMs) return;
  Win.TitleUntilMs = 0;
  SetTitle("");
}

// What the window shows, as colour numbers and their colours: the graphics
// screen exactly as --screenshot writes it, or the text screen without its
// blinking cursor.
bool WriteSnapshot(const std::string& path) {
  FramebufferView view = GraphFramebuffer();
  uint32_t rgb[16];
  if (view.GraphicsOn && view.Pixels != nullptr && view.Width > 0 && view.Height > 0) {
    GraphColours(rgb);
    return WritePngIndexed(path, view.Pixels, view.Width, view.Height, rgb, 16);
  }
  int width = TextColumns * TextCellWidth, height = TextRows * TextCellHeight;
  std::vector<uint8_t> pixels(size_t(width) * size_t(height));
  for (int row = 0; row < TextRows; ++row)
    for (int col = 0; col < TextColumns; ++col)
      DrawTextCell(row, col, false, Font8x16(), [&](size_t i, int c) { pixels[i] = uint8_t(c); });
  return WritePngIndexed(path, pixels.data(), width, height, TextPalette, 16);
}

// Print Screen: the screen into GLOBRIXn.PNG in the current directory, n
// the first number not taken. The picture is written whole under a name of
// this process's own, then claimed the first free number in one step, so
// that two windows in one directory never overwrite each other's snapshot.
// The program itself notices nothing.
void TakeSnapshot() {
  std::string temporary = ".GLOBRIX-" + std::to_string(getpid()) + ".PNG", name, error;
  if (WriteSnapshot(temporary))
    name = MoveToFreeName(
        temporary, [](int n) { return "GLOBRIX" + std::to_string(n) + ".PNG"; }, MaxSnapshotNumber, error);
  else
    error = "it could not be written";
  if (name.empty())
    std::fprintf(stderr, "globrix: cannot write a snapshot GLOBRIXn.PNG: %s\n", error.c_str());
  SetTitle(name.empty() ? "cannot write a snapshot" : "wrote " + name);
  Win.TitleUntilMs = MonotonicMilliseconds() + SnapshotTitleMs;
}

// Keys the window keeps for itself: Alt+Enter and F11 (full screen), Print
// Screen (snapshot). True when the key was one of them.
bool HandleWindowKey(const SDL_KeyboardEvent& key) {
  SDL_Keycode sym = key.keysym.sym;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  bool fullscreenKey = sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER));
  if (fullscreenKey) {
    if (!key.repeat) ToggleFullscreen();
    return true;
  }
  if (sym == SDLK_PRINTSCREEN) {
    if (!key.repeat) TakeSnapshot();
    return true;
  }
  return false;
}

void HandleKeyDown(const SDL_KeyboardEvent& key) {
  Win.KeyDownMod = key.keysym.mod;
  if (HandleWindowKey(key)) {
    Win.KeyDownGaveCode = true;
    return;
  }
  uint8_t codes[2];
  int count = DosKeyForKeyDown(key.keysym.sym, key.keysym.mod, codes);
  Win.KeyDownGaveCode = count > 0;
  PushCodes(codes, count);
}

// The graphics screen pixel under window point (x, y); false when the
// point lies outside the picture or no graphics are shown.
bool PixelUnderPointer(int x, int y, int16_t& column, int16_t& row) {
  if (!Win.ShownGraphics || Win.Picture.w <= 0 || Win.Picture.h <= 0) return false;
  int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
  SDL_GetWindowSize(Win.Window, &windowWidth, &windowHeight);
  if (SDL_GetRendererOutputSize(Win.Renderer, &outWidth, &outHeight) != 0 || windowWidth <= 0 ||
      windowHeight <= 0)
    return false;
  // High-DPI: window coordinates are coarser than drawable pixels.
  double across = (x + 0.5) * outWidth / windowWidth - Win.Picture.x;
  double down = (y + 0.5) * outHeight / windowHeight - Win.Picture.y;
  if (across < 0 || down < 0 || across >= Win.Picture.w || down >= Win.Picture.h) return false;
  column = int16_t(across * Win.TextureWidth / Win.Picture.w);
  row = int16_t(down * Win.TextureHeight / Win.Picture.h);
  return true;
}

void HandlePointerMotion(const SDL_MouseMotionEvent& motion) {
  int16_t column = 0, row = 0;
  if (PointerWanted() && PixelUnderPointer(motion.x, motion.y, column, row)) PushPointerMove(column, row);
}

// A left click is Enter on the pixel clicked, a right click Esc; both only
// over the picture while the cursor wants the pointer.
void HandlePointerButton(const SDL_MouseButtonEvent& button) {
  int16_t column = 0, row = 0;
  if (!PointerWanted() || !PixelUnderPointer(button.x, button.y, column, row)) return;
  if (button.button == SDL_BUTTON_LEFT) {
    PushPointerMove(column, row);
    PushKey(KeyEnter);
  } else if (button.button == SDL_BUTTON_RIGHT) {
    PushKey(KeyEsc);
  }
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: Win.Stale = true; break;
    case SDL_WINDOWEVENT_RESIZED:
      // A size the program did not ask for is the user's choice; right after
      // a request the server may still report the size before it.
      if (!FullscreenOrMaximized() && MonotonicMilliseconds() >= Win.RedrawUntilMs &&
          (event.data1 != Win.RequestedWidth || event.data2 != Win.RequestedHeight))
        Win.UserSized = true;
      Win.Stale = true;
      break;
    default: break;
  }
}

// SDL's key symbols of the keys that are not characters, by the names the
// browser gives them (DosKeyForNamedKey); nullptr for the others.
const char* KeyName(SDL_Keycode sym) {
  static constexpr const char* FunctionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return FunctionKeys[sym - SDLK_F1];
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Enter";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_UP: return "ArrowUp";
    case SDLK_DOWN: return "ArrowDown";
    case SDLK_LEFT: return "ArrowLeft";
    case SDLK_RIGHT: return "ArrowRight";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_PAGEDOWN: return "PageDown";
    case SDLK_INSERT: return "Insert";
    case SDLK_DELETE: return "Delete";
    default: return nullptr;
  }
}

// Keypad keys that act as cursor keys while NumLock is off (or Shift
// inverts it), by the name of that cursor key; nullptr for the others.
const char* KeypadCursorName(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_8: return "ArrowUp";
    case SDLK_KP_2: return "ArrowDown";
    case SDLK_KP_4: return "ArrowLeft";
    case SDLK_KP_6: return "ArrowRight";
    case SDLK_KP_7: return "Home";
    case SDLK_KP_1: return "End";
    case SDLK_KP_9: return "PageUp";
    case SDLK_KP_3: return "PageDown";
    case SDLK_KP_0: return "Insert";
    case SDLK_KP_PERIOD: return "Delete";
    default: return nullptr;
  }
}

}  // namespace

int DosKeyForKeyDown(int32_t keySym, uint16_t modifiers, uint8_t codes[2]) {
  SDL_Keycode sym = keySym;
  bool ctrl = (modifiers & KMOD_CTRL) != 0;
  bool shift = (modifiers & KMOD_SHIFT) != 0;
  bool alt = (modifiers & KMOD_ALT) != 0;
  if (const char* name = KeyName(sym)) return DosKeyForNamedKey(name, ctrl, shift, codes);
  // Shift inverts NumLock on the keypad, as on the PC; the digits then come
  // as text input.
  bool numLock = (modifiers & KMOD_NUM) != 0;
  if (numLock == shift || ctrl) {
    if (const char* name = KeypadCursorName(sym)) return DosKeyForNamedKey(name, ctrl, false, codes);
  }
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    codes[0] = uint8_t(sym - SDLK_a + 1);
    return 1;
  }
  return 0;
}

namespace {

std::atomic<bool> KeyTickPending{false};  // a timer is set and has not fired yet

Uint32 KeyTick(Uint32, void*) {
  KeyTickPending.store(false);
  RaiseKeyCheckFromTimer();
  return 0;  // once; the next look at the window sets the next
}

// Xlib calls this when the connection to the X server breaks, and would end
// the process with exit(1) once it returns. It never returns: the window is
// forgotten without another word to the dead server, and the run ends as
// when the window is closed, through the exit chain, which writes every
// output asked for.
int OnDisplayLost(struct _XDisplay*) {
  Win = WindowState();
  KeyTickPending.store(false);
  std::fprintf(stderr, "globrix: the display went away; the run ends as when the window is closed\n");
  Halt(DisplayLostExitCode);
}

// Puts OnDisplayLost in Xlib's place for a lost connection. Xlib is the one
// SDL's X11 driver has loaded already; the program does not link it.
void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using Handler = int (*)(struct _XDisplay*);
  auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler != nullptr) setHandler(OnDisplayLost);
  dlclose(xlib);
}

const char* ConfiguredDrivers() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool hasX11 = x11 != nullptr && *x11 != '\0';
  bool hasWayland = wayland != nullptr && *wayland != '\0';
  if (hasX11 && hasWayland) return "x11,wayland";
  return hasWayland ? "wayland" : "x11";
}

// SDL drivers that show nothing: a run with one of them has no display.
bool InvisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void WindowClose();

// What SDL and the libraries it loads keep for good while they set up, run
// and take down the window (D-Bus, Xlib, the GL drivers) is theirs, not a
// leak of this program: the window's calls leave it out of the leak check.
bool WindowOpen(int scale) {
  [[maybe_unused]] LibraryAllocations theirs;
  if (!LoadSdlLibrary()) return false;
  LeakCheckUnsafe() = true;
  // The machine handles SIGINT and SIGTERM itself, so that the exit chain runs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Only the desktops that are configured are tried, so that a dead one
  // fails here quietly; SDL_VIDEODRIVER, when set, still decides.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, ConfiguredDrivers());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  if (InvisibleDriver()) {
    SDL_Quit();
    return false;
  }
  WatchForLostDisplay();
  Win.Scale = scale;
  int width = TextColumns * TextCellWidth, height = TextRows * TextCellHeight;
  // Hidden until the first picture, so that it appears at that picture's size.
  OpeningSize(width, height, Win.RequestedWidth, Win.RequestedHeight);
  Win.Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                Win.RequestedWidth, Win.RequestedHeight,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (Win.Window) Win.Renderer = SDL_CreateRenderer(Win.Window, -1, 0);
  if (!Win.Renderer)
    Win.Renderer = Win.Window ? SDL_CreateRenderer(Win.Window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!Win.Renderer || !FitTexture(width, height)) {
    WindowClose();
    return false;
  }
  SDL_SetWindowMinimumSize(Win.Window, 160, 100);
  SDL_StartTextInput();
  Win.Active = true;
  Win.Stale = true;
  return true;
}

void WindowClose() {
  [[maybe_unused]] LibraryAllocations theirs;
  if (Win.Widened) SDL_DestroyTexture(Win.Widened);
  if (Win.Texture) SDL_DestroyTexture(Win.Texture);
  if (Win.Renderer) SDL_DestroyRenderer(Win.Renderer);
  if (Win.Window) SDL_DestroyWindow(Win.Window);
  if (Win.Window || Win.Active) SDL_Quit();
  KeyTickPending.store(false);  // SDL_Quit took any timer with it
  Win = WindowState();
}

void WindowPump() {
  if (!Win.Active) return;
  [[maybe_unused]] LibraryAllocations theirs;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: Halt(0);  // closing the window is an orderly ending
      case SDL_KEYDOWN: HandleKeyDown(event.key); break;
      case SDL_TEXTINPUT: HandleTextInput(event.text); break;
      case SDL_MOUSEMOTION: HandlePointerMotion(event.motion); break;
      case SDL_MOUSEBUTTONDOWN: HandlePointerButton(event.button); break;
      case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: Win.Stale = true; break;
      default: break;
    }
  }
}

void WindowPresent() {
  if (!Win.Active) return;
  [[maybe_unused]] LibraryAllocations theirs;
  RestoreTitle();
  FramebufferView view = GraphFramebuffer();
  bool graphics = view.GraphicsOn && view.Pixels != nullptr && view.Width > 0 && view.Height > 0;
  uint32_t generation = graphics ? view.Generation : TextScreenGeneration();
  uint64_t now = MonotonicMilliseconds();
  bool cursor = !graphics && (now / TextCursorBlinkMs) % 2 == 0;
  bool same = !Win.Stale && graphics == Win.ShownGraphics && generation == Win.ShownGeneration &&
              now >= Win.RedrawUntilMs;
  if (same && cursor == Win.ShownCursor) return;
  if (same && !graphics) {
    UpdateCursorCell(cursor);
    CopyToWindow();
    Win.ShownCursor = cursor;
    return;
  }
  int width = graphics ? view.Width : TextColumns * TextCellWidth;
  int height = graphics ? view.Height : TextRows * TextCellHeight;
  if (!FitTexture(width, height)) return;
  if (graphics)
    RenderGraphics(view);
  else
    RenderText(cursor);
  SDL_UpdateTexture(Win.Texture, nullptr, Win.Pixels.data(), width * int(sizeof(uint32_t)));
  if (!Win.Shown) {
    SDL_SetWindowPosition(Win.Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(Win.Window);
    if (Options.Fullscreen) ToggleFullscreen();
    Win.Shown = true;
  }
  CopyToWindow();
  Win.ShownGraphics = graphics;
  Win.ShownGeneration = generation;
  Win.ShownCursor = cursor;
  Win.Stale = false;
}

void WindowWait(int milliseconds) {
  if (!Win.Active) return;
  SDL_WaitEventTimeout(nullptr, milliseconds);
}
// SDL's timer thread does no more than raise the flag.
bool WindowRaiseKeyCheckAfter(int milliseconds) {
  if (!Win.Active) return false;
  if (KeyTickPending.exchange(true)) return true;
  if (SDL_AddTimer(Uint32(milliseconds < 1 ? 1 : milliseconds), KeyTick, nullptr) != 0) return true;
  KeyTickPending.store(false);
  return false;  // no timer to be had: KeyPressed spaces its looks itself
}

// A window can be tried at all only on a configured desktop.
bool DesktopConfigured() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

const DisplayBackend WindowDisplay = {
    .Name = "window",
    .Configured = DesktopConfigured,
    .Open = WindowOpen,
    .Close = WindowClose,
    .Pump = WindowPump,
    .Present = WindowPresent,
    .Wait = WindowWait,
    .RaiseKeyCheckAfter = WindowRaiseKeyCheckAfter,
    .Delay = DelayShowingDisplay,
    .KeyWhenNoneQueued = WaitForTypedKey,
    .LookForKeys = LookForTypedKeys,
    .EventGapMs = 20,  // the window is kept alive this often during a wait
    .Watched = true,
};
