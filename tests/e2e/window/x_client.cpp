// What the tests ask of the X server directly: WM_DELETE_WINDOW, which
// xdotool cannot send without a window manager, the screen's pixels, and
// whether a window manager runs.
// The X client library is opened at run time, so the test executable needs
// no link option of its own; X11's macros stay in this file.
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <string>

namespace {

// Looks up the Xlib calls by name into a table of function pointers and makes three separate
// requests through it: a close message to one window, a copy of the root window's pixels, and a
// look at a property of the root. Each request loads the table that Library() holds, opens a
// display connection of its own and closes it before returning. A false result can mean that the
// library or the display did not open as well as a plain no, so a caller that polls can just ask
// again.
struct XLib {
  void* Handle = nullptr;
  Display* (*OpenDisplay)(const char*) = nullptr;
  Atom (*InternAtom)(Display*, const char*, Bool) = nullptr;
  Status (*SendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*Sync)(Display*, Bool) = nullptr;
  int (*CloseDisplay)(Display*) = nullptr;
  Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  XImage* (*GetImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  int (*GetWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                           unsigned long*, unsigned char**) = nullptr;
  int (*Free)(void*) = nullptr;

  // Handle is kept and not closed, so a later call skips dlopen and only looks the names up again.
  // One missing symbol makes the whole load fail, which lets callers use every pointer after a
  // single check.
  bool Load() {
    if (!Handle) Handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!Handle) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(Handle, "XOpenDisplay"));
    InternAtom = reinterpret_cast<decltype(InternAtom)>(dlsym(Handle, "XInternAtom"));
    SendEvent = reinterpret_cast<decltype(SendEvent)>(dlsym(Handle, "XSendEvent"));
    Sync = reinterpret_cast<decltype(Sync)>(dlsym(Handle, "XSync"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(Handle, "XCloseDisplay"));
    GetWindowAttributes =
        reinterpret_cast<decltype(GetWindowAttributes)>(dlsym(Handle, "XGetWindowAttributes"));
    GetImage = reinterpret_cast<decltype(GetImage)>(dlsym(Handle, "XGetImage"));
    GetWindowProperty = reinterpret_cast<decltype(GetWindowProperty)>(dlsym(Handle, "XGetWindowProperty"));
    Free = reinterpret_cast<decltype(Free)>(dlsym(Handle, "XFree"));
    return OpenDisplay && InternAtom && SendEvent && Sync && CloseDisplay && GetWindowAttributes &&
           GetImage && GetWindowProperty && Free;
  }
};

XLib& Library() {
  static XLib x;
  return x;
}

}  // namespace

namespace xsession {

bool SendDeleteWindow(const std::string& display, const std::string& windowId) {
  XLib& x = Library();
  // An empty id, as from a search that found no window, must stop here: std::stoul throws on it.
  if (!x.Load() || windowId.empty()) return false;
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(std::stoul(windowId));
  event.xclient.message_type = x.InternAtom(d, "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs: l[0] names the protocol, l[1] carries the time.
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(x.InternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // A nonzero status says only that the event could be encoded, not that the window closed.
  Status sent = x.SendEvent(d, event.xclient.window, False, NoEventMask, &event);
  x.Sync(d, False);
  x.CloseDisplay(d);
  return sent != 0;
}

bool GrabScreen(const std::string& display, testkit::Image& image) {
  XLib& x = Library();
  if (!x.Load()) return false;
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return false;
  Window root = DefaultRootWindow(d);
  XWindowAttributes attributes = {};
  XImage* shot = nullptr;
  if (x.GetWindowAttributes(d, root, &attributes))
    shot = x.GetImage(d, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                      ZPixmap);
  // With these masks a pixel value already reads 0xRRGGBB, so no channel needs shifting; another
  // layout is refused.
  bool ok = shot != nullptr && shot->bits_per_pixel == 32 && shot->red_mask == 0xFF0000 &&
            shot->green_mask == 0x00FF00 && shot->blue_mask == 0x0000FF;
  if (ok) {
    image.Width = shot->width;
    image.Height = shot->height;
    image.Pixels.resize(size_t(shot->width) * size_t(shot->height));
    // Rows are stored one after another: at width 1600, column 5 of row 2 lands at index 3205. The
    // mask clears the padding byte.
    for (int row = 0; row < shot->height; ++row)
      for (int col = 0; col < shot->width; ++col)
        image.Pixels[size_t(row) * size_t(shot->width) + size_t(col)] =
            uint32_t(XGetPixel(shot, col, row)) & 0xFFFFFFu;
  }
  // XGetPixel and XDestroyImage are macros that call through pointers inside the image, so the
  // table has no entry for them.
  if (shot) XDestroyImage(shot);
  x.CloseDisplay(d);
  return ok;
}

bool WindowManagerRunning(const std::string& display) {
  XLib& x = Library();
  if (!x.Load()) return false;
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Atom check = x.InternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  int got = x.GetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                &items, &after, &data);
  // A missing property also returns Success, with zero items, so both are tested.
  bool running = got == Success && items > 0;
  if (data) x.Free(data);
  x.CloseDisplay(d);
  return running;
}

}  // namespace xsession
