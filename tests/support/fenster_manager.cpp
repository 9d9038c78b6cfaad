#include "support/fenster_manager.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tk.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace tandrel::test {
namespace {

// Only a guard against a hang: each wait below ends with the event it waits for.
constexpr std::chrono::seconds FM_HOECHSTENS{20};

// A descriptor without FD_CLOEXEC stays open in the child.
pid_t fm_starten(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  // Their chatter (fonts, menus) is not the test's output.
  posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> a;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  std::vector<std::string> umgebung;
  // The given variables replace the inherited ones: a program reads the first of a name.
  for (char** e = environ; *e; ++e) {
    const std::string eintrag = *e;
    bool ersetzt = false;
    for (const std::string& neu : env) ersetzt = ersetzt || eintrag.rfind(neu.substr(0, neu.find('=') + 1), 0) == 0;
    if (!ersetzt) umgebung.push_back(eintrag);
  }
  umgebung.insert(umgebung.end(), env.begin(), env.end());
  std::vector<char*> u;
  for (const std::string& s : umgebung) u.push_back(const_cast<char*>(s.c_str()));
  u.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, a[0], &aktionen, nullptr, a.data(), u.data());
  posix_spawn_file_actions_destroy(&aktionen);
  return r == 0 ? pid : 0;
}

void fm_beenden(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

int fm_rest_ms(std::chrono::steady_clock::time_point ende) {
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now());
  return rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
}

// Whether a window manager has announced itself on the root window (EWMH).
bool fm_angemeldet(Display* d) {
  Atom pruef = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom typ = 0;
  int format = 0;
  unsigned long anzahl = 0, rest = 0;
  unsigned char* daten = nullptr;
  const bool da = XGetWindowProperty(d, DefaultRootWindow(d), pruef, 0, 1, False, XA_WINDOW, &typ, &format, &anzahl,
                                     &rest, &daten) == Success &&
                  daten && anzahl == 1;
  if (daten) XFree(daten);
  return da;
}

}  // namespace

FensterManagerAnzeige::FensterManagerAnzeige() {
  const auto ende = std::chrono::steady_clock::now() + FM_HOECHSTENS;
  // Xvfb picks a free display itself and writes its number once it accepts clients.
  int rohr[2];
  if (pipe(rohr) != 0) {
    fehler_ = "keine Pipe";
    return;
  }
  fcntl(rohr[0], F_SETFD, FD_CLOEXEC);
  xvfb_ = fm_starten(
      {"Xvfb", "-displayfd", std::to_string(rohr[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
  close(rohr[1]);
  std::string nummer;
  char c = 0;
  while (xvfb_ && nummer.find('\n') == std::string::npos) {
    pollfd p{rohr[0], POLLIN, 0};
    if (poll(&p, 1, fm_rest_ms(ende)) <= 0 || read(rohr[0], &c, 1) != 1) break;
    nummer += c;
  }
  close(rohr[0]);
  if (nummer.find('\n') == std::string::npos) {
    fehler_ = "Xvfb meldet keine Anzeige";
    return;
  }
  name_ = ":" + nummer.substr(0, nummer.find('\n'));

  Display* d = XOpenDisplay(name_.c_str());
  if (!d) {
    fehler_ = "Anzeige " + name_ + " nicht erreichbar";
    return;
  }
  // Watched before openbox starts, so its announcement cannot slip past.
  XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
  const std::string h = home_.pfad().string();
  openbox_ =
      fm_starten({"openbox", "--sm-disable"}, {"DISPLAY=" + name_, "HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config",
                                               "XDG_CACHE_HOME=" + h + "/cache", "XDG_DATA_HOME=" + h + "/data"});
  while (openbox_ && !(bereit_ = fm_angemeldet(d))) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    if (fm_angemeldet(d)) continue;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    if (poll(&p, 1, fm_rest_ms(ende)) <= 0) break;
  }
  XCloseDisplay(d);
  if (!bereit_) fehler_ = openbox_ ? "openbox meldet sich nicht an" : "openbox nicht startbar";
}

FensterManagerAnzeige::~FensterManagerAnzeige() {
  fm_beenden(openbox_);
  fm_beenden(xvfb_);
}

unsigned long verwaltetes_fenster(tk::TkLayer& tk, const std::string& fenster) {
  Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
  const Window innen = std::stoul(tk.rufe({"winfo", "id", fenster}), nullptr, 16);
  Window wurzel = 0, eltern = 0;
  Window* kinder = nullptr;
  unsigned int anzahl = 0;
  if (!XQueryTree(anzeige, innen, &wurzel, &eltern, &kinder, &anzahl)) return 0;
  if (kinder) XFree(kinder);
  return eltern;
}

bool umrahmt(tk::TkLayer& tk, const std::string& fenster) {
  Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
  const Window wrapper = verwaltetes_fenster(tk, fenster);
  Window wurzel = 0, eltern = 0;
  Window* kinder = nullptr;
  unsigned int anzahl = 0;
  if (!wrapper || !XQueryTree(anzeige, wrapper, &wurzel, &eltern, &kinder, &anzahl)) return false;
  if (kinder) XFree(kinder);
  return eltern != wurzel;
}

bool dringlich_am_fenster(tk::TkLayer& tk, unsigned long fenster) {
  Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
  XWMHints* hinweise = XGetWMHints(anzeige, fenster);
  if (!hinweise) return false;
  const bool gesetzt = (hinweise->flags & XUrgencyHint) != 0;
  XFree(hinweise);
  return gesetzt;
}

}  // namespace tandrel::test
