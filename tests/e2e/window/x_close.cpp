// The one X11 request that xdotool cannot make without a window manager:
// WM_DELETE_WINDOW. The X client library is opened at run time, so the test
// executable needs no link option of its own; X11's macros stay in here.
#include "x_session.h"

#include <dlfcn.h>
#include <X11/Xlib.h>

#include <string>

namespace {

struct XLib {
  void* Handle = nullptr;
  Display* (*OpenDisplay)(const char*) = nullptr;
  Atom (*InternAtom)(Display*, const char*, Bool) = nullptr;
  Status (*SendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*Sync)(Display*, Bool) = nullptr;
  int (*CloseDisplay)(Display*) = nullptr;

  bool Load() {
    if (!Handle) Handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!Handle) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(Handle, "XOpenDisplay"));
    InternAtom = reinterpret_cast<decltype(InternAtom)>(dlsym(Handle, "XInternAtom"));
    SendEvent = reinterpret_cast<decltype(SendEvent)>(dlsym(Handle, "XSendEvent"));
    Sync = reinterpret_cast<decltype(Sync)>(dlsym(Handle, "XSync"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(Handle, "XCloseDisplay"));
    return OpenDisplay && InternAtom && SendEvent && Sync && CloseDisplay;
  }
};

}  // namespace

namespace xsession {

bool SendDeleteWindow(const std::string& display, const std::string& windowId) {
  static XLib x;
  if (!x.Load() || windowId.empty()) return false;
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(std::stoul(windowId));
  event.xclient.message_type = x.InternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(x.InternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = x.SendEvent(d, event.xclient.window, False, NoEventMask, &event);
  x.Sync(d, False);
  x.CloseDisplay(d);
  return sent != 0;
}

}  // namespace xsession
