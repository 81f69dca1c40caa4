// The loader of SDL2: dlopen on the first window tried, dlsym for each
// function of the table.
#define GLOBRIX_SDL_LOADER
#include "platform/sdl_library.h"

#include <dlfcn.h>

SdlLibrary Sdl;

namespace {

enum class Load { NotTried, Loaded, Missing };
Load State = Load::NotTried;

bool FindFunctions(void* library) {
  bool all = true;
#define GLOBRIX_SDL_FIND(name)                                                   \
  Sdl.name = reinterpret_cast<decltype(Sdl.name)>(dlsym(library, "SDL_" #name)); \
  all = all && Sdl.name != nullptr;
  GLOBRIX_SDL_FUNCTIONS(GLOBRIX_SDL_FIND)
#undef GLOBRIX_SDL_FIND
  return all;
}

}  // namespace

bool LoadSdlLibrary() {
  if (State != Load::NotTried) return State == Load::Loaded;
  State = Load::Missing;
  void* library = dlopen(SdlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  if (!FindFunctions(library)) {
    Sdl = SdlLibrary();
    dlclose(library);
    return false;
  }
  State = Load::Loaded;
  return true;
}
