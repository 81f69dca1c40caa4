// The window back-end: an SDL2 window that shows the graphics framebuffer,
// or the 80x25 text screen while graphics are off, scaled by a whole factor,
// and turns SDL key events into DOS key codes.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/graph_internal.h"
#include "platform/runtime.h"

namespace {

constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;

// The 16 colours of the text screen's attributes (the CGA/VGA text palette).
constexpr uint32_t TextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct WindowState {
  bool Active = false;              // the window is open
  SDL_Window* Window = nullptr;     // the window
  SDL_Renderer* Renderer = nullptr; // draws into the window
  SDL_Texture* Texture = nullptr;   // what is shown, at its own size
  int TextureWidth = 0;             // size of Texture
  int TextureHeight = 0;
  int Scale = 1;                    // window pixels per screen pixel
  bool ShownGraphics = false;       // what the texture holds: graphics or text
  uint32_t ShownGeneration = 0;     // generation of what the texture holds
  bool Stale = true;                // the window needs drawing whatever the generations say
  std::vector<uint32_t> Pixels;     // staging buffer for the texture
};

WindowState Win;

int ChooseScale(int requested) {
  if (requested > 0) return requested;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 2 * 640 + 64 &&
      mode.h >= 2 * 480 + 96)
    return 2;
  return 1;
}

// Makes the texture and the window fit a picture of width x height.
bool FitTexture(int width, int height) {
  if (Win.Texture && Win.TextureWidth == width && Win.TextureHeight == height) return true;
  if (Win.Texture) SDL_DestroyTexture(Win.Texture);
  Win.Texture = SDL_CreateTexture(Win.Renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!Win.Texture) return false;
  Win.TextureWidth = width;
  Win.TextureHeight = height;
  Win.Pixels.assign(size_t(width) * size_t(height), 0);
  SDL_SetWindowSize(Win.Window, width * Win.Scale, height * Win.Scale);
  return true;
}

void RenderGraphics(const FramebufferView& view) {
  uint32_t rgb[16];
  GraphColours(rgb);
  size_t count = size_t(view.Width) * size_t(view.Height);
  for (size_t i = 0; i < count; ++i) Win.Pixels[i] = 0xFF000000u | rgb[view.Pixels[i] & 15];
}

void RenderText() {
  const TextCell* cells = TextScreenCells();
  const uint8_t* font = Font8x16();
  int stride = TextColumns * TextCellWidth;
  for (int row = 0; row < TextRows; ++row) {
    for (int col = 0; col < TextColumns; ++col) {
      TextCell cell = cells[row * TextColumns + col];
      uint32_t fg = 0xFF000000u | TextPalette[cell.Attr & 15];
      uint32_t bg = 0xFF000000u | TextPalette[(cell.Attr >> 4) & 7];
      const uint8_t* glyph = font + size_t(cell.Char) * TextCellHeight;
      for (int y = 0; y < TextCellHeight; ++y) {
        uint32_t* out = &Win.Pixels[size_t((row * TextCellHeight + y) * stride +
                                           col * TextCellWidth)];
        for (int x = 0; x < TextCellWidth; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

void PushExtended(uint8_t scan) {
  PushKey(0);
  PushKey(scan);
}

// Keys that do not come as text input: control keys, cursor and function keys.
void HandleKeyDown(const SDL_KeyboardEvent& key) {
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  SDL_Keycode sym = key.keysym.sym;
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: PushKey(13); return;
    case SDLK_ESCAPE: PushKey(27); return;
    case SDLK_BACKSPACE: PushKey(8); return;
    case SDLK_TAB: PushKey(9); return;
    case SDLK_UP: PushExtended(ctrl ? 141 : 72); return;
    case SDLK_DOWN: PushExtended(ctrl ? 145 : 80); return;
    case SDLK_LEFT: PushExtended(ctrl ? 115 : 75); return;
    case SDLK_RIGHT: PushExtended(ctrl ? 116 : 77); return;
    case SDLK_HOME: PushExtended(ctrl ? 119 : 71); return;
    case SDLK_END: PushExtended(ctrl ? 117 : 79); return;
    case SDLK_PAGEUP: PushExtended(ctrl ? 132 : 73); return;
    case SDLK_PAGEDOWN: PushExtended(ctrl ? 118 : 81); return;
    case SDLK_INSERT: PushExtended(82); return;
    case SDLK_DELETE: PushExtended(83); return;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    PushExtended(uint8_t(59 + (sym - SDLK_F1)));
    return;
  }
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) PushKey(uint8_t(sym - SDLK_a + 1));
}

// Printable characters, as the keyboard layout makes them.
void HandleTextInput(const SDL_TextInputEvent& text) {
  if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) return;  // those came as key downs
  for (const char* p = text.text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127) PushKey(c);
  }
}

}  // namespace

bool WindowOpen(int scale) {
  // The machine handles SIGINT and SIGTERM itself, so that the exit chain runs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  Win.Scale = ChooseScale(scale);
  int width = TextColumns * TextCellWidth, height = TextRows * TextCellHeight;
  Win.Window = SDL_CreateWindow("GLOBRIX 2.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width * Win.Scale, height * Win.Scale, 0);
  if (Win.Window) Win.Renderer = SDL_CreateRenderer(Win.Window, -1, 0);
  if (!Win.Renderer) Win.Renderer = Win.Window ? SDL_CreateRenderer(Win.Window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!Win.Renderer || !FitTexture(width, height)) {
    WindowClose();
    return false;
  }
  SDL_StartTextInput();
  Win.Active = true;
  Win.Stale = true;
  WindowPresent();
  return true;
}

void WindowClose() {
  if (Win.Texture) SDL_DestroyTexture(Win.Texture);
  if (Win.Renderer) SDL_DestroyRenderer(Win.Renderer);
  if (Win.Window) SDL_DestroyWindow(Win.Window);
  if (Win.Window || Win.Active) SDL_Quit();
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
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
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
  if (!Win.Stale && graphics == Win.ShownGraphics && generation == Win.ShownGeneration) return;
  int width = graphics ? view.Width : TextColumns * TextCellWidth;
  int height = graphics ? view.Height : TextRows * TextCellHeight;
  if (!FitTexture(width, height)) return;
  if (graphics)
    RenderGraphics(view);
  else
    RenderText();
  SDL_UpdateTexture(Win.Texture, nullptr, Win.Pixels.data(), width * int(sizeof(uint32_t)));
  SDL_RenderClear(Win.Renderer);
  SDL_RenderCopy(Win.Renderer, Win.Texture, nullptr, nullptr);
  SDL_RenderPresent(Win.Renderer);
  Win.ShownGraphics = graphics;
  Win.ShownGeneration = generation;
  Win.Stale = false;
}

void WindowWait(int milliseconds) {
  if (!Win.Active) return;
  SDL_WaitEventTimeout(nullptr, milliseconds);
}
