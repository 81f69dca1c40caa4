// The window back-end: an SDL2 window that shows the graphics framebuffer,
// or the 80x25 text screen while graphics are off, scaled by a whole factor,
// and turns SDL key events into DOS key codes.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/graph_internal.h"
#include "platform/runtime.h"
#include "platform/text_screen.h"

namespace {

constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int CursorFirstRow = TextCellHeight - 2;  // the underline fills the cell's last two rows
// Larger desktops often scale their windows already (HiDPI), so the default
// stays at 2; --scale gives more.
constexpr int MaxDefaultScale = 2;
constexpr uint64_t ResizeSettleMs = 250;

// The 16 colours of the text screen's attributes (the CGA/VGA text palette).
constexpr uint32_t TextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct WindowState {
  bool Active = false;              // the window is open
  bool Shown = false;               // the window has been mapped (it opens hidden)
  SDL_Window* Window = nullptr;     // the window
  SDL_Renderer* Renderer = nullptr; // draws into the window
  SDL_Texture* Texture = nullptr;   // what is shown, at its own size
  int TextureWidth = 0;             // size of Texture
  int TextureHeight = 0;
  int Scale = 1;                    // window pixels per screen pixel, as the window is sized
  bool ShownGraphics = false;       // what the texture holds: graphics or text
  uint32_t ShownGeneration = 0;     // generation of what the texture holds
  bool ShownCursor = false;         // the texture holds the text cursor
  bool Stale = true;                // the window needs drawing whatever the generations say
  uint64_t RedrawUntilMs = 0;       // after a resize: draw every frame until then
  uint16_t KeyDownMod = 0;          // modifiers of the last key down, for its text event
  bool KeyDownGaveCode = false;     // the last key down was delivered as a code already
  std::vector<uint32_t> Pixels;     // staging buffer for the texture
};

WindowState Win;

// The largest whole factor (at most MaxDefaultScale) at which a 640x480
// screen and room for the window frame fit the desktop: 2 from 1344x1056 on.
int ChooseScale(int requested) {
  if (requested > 0) return requested;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
  int scale = 1;
  while (scale < MaxDefaultScale && (scale + 1) * 640 + 64 <= mode.w &&
         (scale + 1) * 480 + 96 <= mode.h)
    ++scale;
  return scale;
}

// Makes the texture fit a picture of width x height, and the window the
// picture at the window's scale.
bool FitTexture(int width, int height) {
  if (Win.Texture && Win.TextureWidth == width && Win.TextureHeight == height) return true;
  if (Win.Texture) SDL_DestroyTexture(Win.Texture);
  Win.Texture = SDL_CreateTexture(Win.Renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!Win.Texture) return false;
  Win.TextureWidth = width;
  Win.TextureHeight = height;
  Win.Pixels.assign(size_t(width) * size_t(height), 0);
  if ((SDL_GetWindowFlags(Win.Window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0) {
    SDL_SetWindowSize(Win.Window, width * Win.Scale, height * Win.Scale);
    // The drawing surface follows the new size only once the X server has
    // resized the window; frames drawn before that come out cut off.
    Win.RedrawUntilMs = MonotonicMilliseconds() + ResizeSettleMs;
  }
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
  TextCell cell = TextScreenCells()[row * TextColumns + col];
  uint32_t fg = 0xFF000000u | TextPalette[cell.Attr & 15];
  uint32_t bg = 0xFF000000u | TextPalette[(cell.Attr >> 4) & 7];
  const uint8_t* glyph = Font8x16() + size_t(cell.Char) * TextCellHeight;
  int stride = TextColumns * TextCellWidth;
  for (int y = 0; y < TextCellHeight; ++y) {
    uint32_t* out =
        &Win.Pixels[size_t((row * TextCellHeight + y) * stride + col * TextCellWidth)];
    uint8_t bits = (underline && y >= CursorFirstRow) ? uint8_t(0xFF) : glyph[y];
    for (int x = 0; x < TextCellWidth; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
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

// The picture at the largest whole factor that fits the window, centred, so
// that a window resized by hand still shows crisp square pixels.
void CopyToWindow() {
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(Win.Renderer, &outWidth, &outHeight) != 0) return;
  int scale = std::max(1, std::min(outWidth / Win.TextureWidth, outHeight / Win.TextureHeight));
  SDL_Rect target = {(outWidth - Win.TextureWidth * scale) / 2,
                     (outHeight - Win.TextureHeight * scale) / 2, Win.TextureWidth * scale,
                     Win.TextureHeight * scale};
  SDL_SetRenderDrawColor(Win.Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Win.Renderer);
  SDL_RenderCopy(Win.Renderer, Win.Texture, nullptr, &target);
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

void HandleKeyDown(const SDL_KeyboardEvent& key) {
  uint8_t codes[2];
  int count = DosKeyForKeyDown(key.keysym.sym, key.keysym.mod, codes);
  Win.KeyDownMod = key.keysym.mod;
  Win.KeyDownGaveCode = count > 0;
  PushCodes(codes, count);
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Win.Stale = true;
      break;
    default:
      break;
  }
}

uint8_t ExtendedCode(bool ctrl, uint8_t plain, uint8_t withCtrl) { return ctrl ? withCtrl : plain; }

// Keypad keys that act as cursor keys while NumLock is off (or Shift
// inverts it); 0 for the others.
uint8_t KeypadCursorScan(SDL_Keycode sym, bool ctrl) {
  switch (sym) {
    case SDLK_KP_8: return ExtendedCode(ctrl, 72, 141);
    case SDLK_KP_2: return ExtendedCode(ctrl, 80, 145);
    case SDLK_KP_4: return ExtendedCode(ctrl, 75, 115);
    case SDLK_KP_6: return ExtendedCode(ctrl, 77, 116);
    case SDLK_KP_7: return ExtendedCode(ctrl, 71, 119);
    case SDLK_KP_1: return ExtendedCode(ctrl, 79, 117);
    case SDLK_KP_9: return ExtendedCode(ctrl, 73, 132);
    case SDLK_KP_3: return ExtendedCode(ctrl, 81, 118);
    case SDLK_KP_0: return 82;
    case SDLK_KP_PERIOD: return 83;
    default: return 0;
  }
}

}  // namespace

int DosKeyForKeyDown(int32_t keySym, uint16_t modifiers, uint8_t codes[2]) {
  SDL_Keycode sym = keySym;
  bool ctrl = (modifiers & KMOD_CTRL) != 0;
  bool shift = (modifiers & KMOD_SHIFT) != 0;
  bool alt = (modifiers & KMOD_ALT) != 0;
  auto plain = [&](uint8_t code) {
    codes[0] = code;
    return 1;
  };
  auto extended = [&](uint8_t scan) {
    codes[0] = 0;
    codes[1] = scan;
    return 2;
  };
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return plain(ctrl ? 10 : 13);
    case SDLK_ESCAPE: return plain(27);
    case SDLK_BACKSPACE: return plain(ctrl ? 127 : 8);
    case SDLK_TAB: return shift ? extended(15) : plain(9);
    case SDLK_UP: return extended(ExtendedCode(ctrl, 72, 141));
    case SDLK_DOWN: return extended(ExtendedCode(ctrl, 80, 145));
    case SDLK_LEFT: return extended(ExtendedCode(ctrl, 75, 115));
    case SDLK_RIGHT: return extended(ExtendedCode(ctrl, 77, 116));
    case SDLK_HOME: return extended(ExtendedCode(ctrl, 71, 119));
    case SDLK_END: return extended(ExtendedCode(ctrl, 79, 117));
    case SDLK_PAGEUP: return extended(ExtendedCode(ctrl, 73, 132));
    case SDLK_PAGEDOWN: return extended(ExtendedCode(ctrl, 81, 118));
    case SDLK_INSERT: return extended(82);
    case SDLK_DELETE: return extended(83);
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return extended(uint8_t(59 + (sym - SDLK_F1)));
  // Shift inverts NumLock on the keypad, as on the PC; the digits then come
  // as text input.
  bool numLock = (modifiers & KMOD_NUM) != 0;
  if (numLock == shift || ctrl) {
    uint8_t scan = KeypadCursorScan(sym, ctrl);
    if (scan != 0) return extended(scan);
  }
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) return plain(uint8_t(sym - SDLK_a + 1));
  return 0;
}

namespace {

std::atomic<bool> KeyTickPending{false};  // a timer is set and has not fired yet

Uint32 KeyTick(Uint32, void*) {
  KeyTickPending.store(false);
  RaiseKeyCheckFromTimer();
  return 0;  // once; the next look at the window sets the next
}

}  // namespace

bool WindowOpen(int scale) {
  // The machine handles SIGINT and SIGTERM itself, so that the exit chain runs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  Win.Scale = ChooseScale(scale);
  int width = TextColumns * TextCellWidth, height = TextRows * TextCellHeight;
  // Hidden until the first picture, so that it appears at that picture's size.
  Win.Window = SDL_CreateWindow("GLOBRIX 2.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width * Win.Scale, height * Win.Scale,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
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
  if (Win.Texture) SDL_DestroyTexture(Win.Texture);
  if (Win.Renderer) SDL_DestroyRenderer(Win.Renderer);
  if (Win.Window) SDL_DestroyWindow(Win.Window);
  if (Win.Window || Win.Active) SDL_Quit();
  KeyTickPending.store(false);  // SDL_Quit took any timer with it
  Win = WindowState();
}

bool WindowActive() { return Win.Active; }

void WindowPump() {
  if (!Win.Active) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        Halt(0);  // closing the window is an orderly ending
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        HandleTextInput(event.text);
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        Win.Stale = true;
        break;
      default:
        break;
    }
  }
}

void WindowPresent() {
  if (!Win.Active) return;
  FramebufferView view = GraphFramebuffer();
  bool graphics = view.GraphicsOn && view.Pixels != nullptr && view.Width > 0 && view.Height > 0;
  uint32_t generation = graphics ? view.Generation : TextScreenGeneration();
  uint64_t now = MonotonicMilliseconds();
  bool cursor = !graphics && (now / TextCursorBlinkMs) % 2 == 0;
  bool same = !Win.Stale && graphics == Win.ShownGraphics &&
              generation == Win.ShownGeneration && now >= Win.RedrawUntilMs;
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
void WindowRaiseKeyCheckAfter(int milliseconds) {
  if (!Win.Active) return;
  if (KeyTickPending.exchange(true)) return;
  if (SDL_AddTimer(Uint32(milliseconds < 1 ? 1 : milliseconds), KeyTick, nullptr) == 0) {
    KeyTickPending.store(false);
    RaiseKeyCheckFromTimer();  // no timer: look again at the next call
  }
}
