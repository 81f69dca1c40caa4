// LeakSanitizer's hooks in a sanitizer build, and nothing in any other.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GLOBRIX_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOBRIX_LEAK_CHECK 1
#endif
#endif
#ifdef GLOBRIX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

// Set once SDL is loaded: LeakSanitizer's look at the threads then crashes
// on the dynamic thread-local storage of the library loaded at run time
// (gcc 12's sanitizers with glibc 2.36), so such a run is not looked at.
inline bool& LeakCheckUnsafe() {
  static bool unsafe = false;
  return unsafe;
}

// Looks for leaks now and ends the process with a report when there are
// any; the program leaves through _Exit, which skips the look at exit. It
// does nothing unless leak detection is on (ASAN_OPTIONS=detect_leaks=1),
// nothing after a window was tried (LeakCheckUnsafe), and nothing under a
// tracer.
inline void CheckForLeaks() {
#ifdef GLOBRIX_LEAK_CHECK
  // Under a tracer (strace counting calls), LeakSanitizer cannot stop the
  // threads and ends the run with an error of its own.
  bool traced = false;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
      if (std::strncmp(line, "TracerPid:", 10) == 0) traced = std::strtol(line + 10, nullptr, 10) != 0;
    std::fclose(status);
  }
  if (!LeakCheckUnsafe() && !traced) __lsan_do_leak_check();
#endif
}

// While one of these lives, what this thread allocates is never counted as
// a leak: for the blocks that libraries keep for good.
struct LibraryAllocations {
#ifdef GLOBRIX_LEAK_CHECK
  LibraryAllocations() { __lsan_disable(); }
  ~LibraryAllocations() { __lsan_enable(); }
#endif
};
