// SDL2, loaded only when a window is tried: a headless run and the tools
// never pay for mapping its fifty libraries. The window back-end includes
// this after <SDL.h>; the names below then call through the table.
#pragma once

#include <SDL.h>

// Every SDL function the window back-end calls. (clang-format 14 does not
// come to rest on a macro like this one: it stays as laid out here.)
// clang-format off
#define GLOBRIX_SDL_FUNCTIONS(X) \
  X(AddTimer) \
  X(CreateRenderer) \
  X(CreateTexture) \
  X(CreateWindow) \
  X(DestroyRenderer) \
  X(DestroyTexture) \
  X(DestroyWindow) \
  X(GetCurrentVideoDriver) \
  X(GetDisplayUsableBounds) \
  X(GetRendererOutputSize) \
  X(GetWindowFlags) \
  X(GetWindowSize) \
  X(Init) \
  X(PollEvent) \
  X(Quit) \
  X(RenderClear) \
  X(RenderCopy) \
  X(RenderPresent) \
  X(RenderTargetSupported) \
  X(SetHint) \
  X(SetRenderDrawColor) \
  X(SetRenderTarget) \
  X(SetTextureScaleMode) \
  X(SetWindowFullscreen) \
  X(SetWindowMinimumSize) \
  X(SetWindowPosition) \
  X(SetWindowSize) \
  X(SetWindowTitle) \
  X(ShowWindow) \
  X(StartTextInput) \
  X(UpdateTexture) \
  X(WaitEventTimeout)
// clang-format on

struct SdlLibrary {
#define GLOBRIX_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  GLOBRIX_SDL_FUNCTIONS(GLOBRIX_SDL_POINTER)
#undef GLOBRIX_SDL_POINTER
};
extern SdlLibrary Sdl;

// The shared library by the name its package installs, not the development
// link: the program runs where only the runtime package is installed.
constexpr const char* SdlLibraryName = "libSDL2-2.0.so.0";

// Loads the library and finds every function, once; false (and the table
// empty) when the library or one of its functions is missing, which leaves
// the run headless as a missing display does. Loaded, it stays loaded.
bool LoadSdlLibrary();

#ifndef GLOBRIX_SDL_LOADER
#define SDL_AddTimer Sdl.AddTimer
#define SDL_CreateRenderer Sdl.CreateRenderer
#define SDL_CreateTexture Sdl.CreateTexture
#define SDL_CreateWindow Sdl.CreateWindow
#define SDL_DestroyRenderer Sdl.DestroyRenderer
#define SDL_DestroyTexture Sdl.DestroyTexture
#define SDL_DestroyWindow Sdl.DestroyWindow
#define SDL_GetCurrentVideoDriver Sdl.GetCurrentVideoDriver
#define SDL_GetDisplayUsableBounds Sdl.GetDisplayUsableBounds
#define SDL_GetRendererOutputSize Sdl.GetRendererOutputSize
#define SDL_GetWindowFlags Sdl.GetWindowFlags
#define SDL_GetWindowSize Sdl.GetWindowSize
#define SDL_Init Sdl.Init
#define SDL_PollEvent Sdl.PollEvent
#define SDL_Quit Sdl.Quit
#define SDL_RenderClear Sdl.RenderClear
#define SDL_RenderCopy Sdl.RenderCopy
#define SDL_RenderPresent Sdl.RenderPresent
#define SDL_RenderTargetSupported Sdl.RenderTargetSupported
#define SDL_SetHint Sdl.SetHint
#define SDL_SetRenderDrawColor Sdl.SetRenderDrawColor
#define SDL_SetRenderTarget Sdl.SetRenderTarget
#define SDL_SetTextureScaleMode Sdl.SetTextureScaleMode
#define SDL_SetWindowFullscreen Sdl.SetWindowFullscreen
#define SDL_SetWindowMinimumSize Sdl.SetWindowMinimumSize
#define SDL_SetWindowPosition Sdl.SetWindowPosition
#define SDL_SetWindowSize Sdl.SetWindowSize
#define SDL_SetWindowTitle Sdl.SetWindowTitle
#define SDL_ShowWindow Sdl.ShowWindow
#define SDL_StartTextInput Sdl.StartTextInput
#define SDL_UpdateTexture Sdl.UpdateTexture
#define SDL_WaitEventTimeout Sdl.WaitEventTimeout
#endif
