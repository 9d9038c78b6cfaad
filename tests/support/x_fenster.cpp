#include "support/x_fenster.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>
#include <unistd.h>

namespace tandrel::test {

std::vector<unsigned long> fenster_icon(tk::TkLayer& tk, const std::string& fenster) {
  Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
  // Tk puts the toplevel's window into a wrapper window of its own, which
  // carries the window manager's properties.
  Window innen = std::stoul(tk.rufe({"winfo", "id", fenster}), nullptr, 16);
  Window wurzel = 0, wrapper = 0;
  Window* kinder = nullptr;
  unsigned int kinderzahl = 0;
  if (!XQueryTree(anzeige, innen, &wurzel, &wrapper, &kinder, &kinderzahl)) return {};
  if (kinder) XFree(kinder);
  Atom icon = XInternAtom(anzeige, "_NET_WM_ICON", False);
  Atom typ;
  int format;
  unsigned long anzahl, rest;
  unsigned char* daten = nullptr;
  std::vector<unsigned long> werte;
  if (XGetWindowProperty(anzeige, wrapper, icon, 0, 1 << 16, False, AnyPropertyType, &typ, &format, &anzahl, &rest,
                         &daten) == Success &&
      daten) {
    auto* w = reinterpret_cast<unsigned long*>(daten);
    werte.assign(w, w + anzahl);
    XFree(daten);
  }
  return werte;
}

}  // namespace tandrel::test

namespace tandrel::test {
namespace {

Window fenster_mit_klasse(Display* anzeige, const std::string& klasse, const std::string& name) {
  Window wurzel = 0, eltern = 0;
  Window* kinder = nullptr;
  unsigned int anzahl = 0;
  Window gefunden = 0;
  if (!XQueryTree(anzeige, DefaultRootWindow(anzeige), &wurzel, &eltern, &kinder, &anzahl)) return 0;
  for (unsigned int i = 0; i < anzahl && !gefunden; ++i) {
    XClassHint hinweis{};
    if (XGetClassHint(anzeige, kinder[i], &hinweis)) {
      if (hinweis.res_class && klasse == hinweis.res_class && (name.empty() || (hinweis.res_name && name == hinweis.res_name))) {
        gefunden = kinder[i];
      }
      if (hinweis.res_name) XFree(hinweis.res_name);
      if (hinweis.res_class) XFree(hinweis.res_class);
    }
  }
  if (kinder) XFree(kinder);
  return gefunden;
}

}  // namespace

bool schliessen_anfordern(const std::string& klasse, std::chrono::milliseconds warten, const std::string& name) {
  Display* anzeige = XOpenDisplay(nullptr);
  if (!anzeige) return false;
  // Windows of tests running beside this one come and go while the tree is
  // searched; Xlib's default handler would end the process on such a
  // vanished window.
  XErrorHandler vorher = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  auto ende = std::chrono::steady_clock::now() + warten;
  Window ziel = 0;
  while (!(ziel = fenster_mit_klasse(anzeige, klasse, name)) && std::chrono::steady_clock::now() < ende) {
    usleep(20000);
  }
  if (ziel) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = ziel;
    e.xclient.message_type = XInternAtom(anzeige, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(anzeige, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(anzeige, ziel, False, NoEventMask, &e);
    XFlush(anzeige);
  }
  XSync(anzeige, False);
  XCloseDisplay(anzeige);
  XSetErrorHandler(vorher);
  return ziel != 0;
}

}  // namespace tandrel::test

namespace tandrel::test {

bool fenster_dringlich_gesetzt(tk::TkLayer& tk, const std::string& fenster) {
  Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
  // Tk's wrapper, the parent of the top-level's window: `wm frame` names a
  // window manager's frame instead once there is one.
  const Window innen = std::stoul(tk.rufe({"winfo", "id", fenster}), nullptr, 16);
  Window wurzel = 0, wrapper = 0;
  Window* kinder = nullptr;
  unsigned int anzahl = 0;
  if (!XQueryTree(anzeige, innen, &wurzel, &wrapper, &kinder, &anzahl)) return false;
  if (kinder) XFree(kinder);
  XWMHints* hinweise = XGetWMHints(anzeige, wrapper);
  if (!hinweise) return false;
  const bool gesetzt = (hinweise->flags & XUrgencyHint) != 0;
  XFree(hinweise);
  return gesetzt;
}

}  // namespace tandrel::test
