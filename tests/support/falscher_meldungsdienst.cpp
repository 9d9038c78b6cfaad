#include "support/falscher_meldungsdienst.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace tandrel::test {

struct FalscherMeldungsdienst::Innen {
  Optionen optionen;
  GMainContext* kontext = nullptr;
  GMainLoop* schleife = nullptr;
  GDBusConnection* verbindung = nullptr;
  mutable std::mutex sperre;
  mutable std::condition_variable geaendert;
  std::vector<EmpfangeneMeldung> meldungen;
  std::size_t faehigkeiten_anfragen = 0;
  std::vector<GDBusMethodInvocation*> unbeantwortet;
  bool bereit = false;
  std::string fehler;
};

namespace {

constexpr const char* SCHNITTSTELLE = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

void methode_gerufen(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
                     GVariant* parameter, GDBusMethodInvocation* aufruf, gpointer daten) {
  auto* innen = static_cast<FalscherMeldungsdienst::Innen*>(daten);
  using Verhalten = FalscherMeldungsdienst::Verhalten;
  const Verhalten v = innen->optionen.verhalten;
  if (std::string_view(methode) == "GetCapabilities") {
    const bool halten = v == Verhalten::schweigen || v == Verhalten::faehigkeiten_schweigen;
    {
      std::lock_guard<std::mutex> s(innen->sperre);
      ++innen->faehigkeiten_anfragen;
      if (halten) innen->unbeantwortet.push_back(aufruf);
    }
    innen->geaendert.notify_all();
    if (halten) return;
    GVariantBuilder liste;
    g_variant_builder_init(&liste, G_VARIANT_TYPE("as"));
    for (const std::string& f : innen->optionen.faehigkeiten) g_variant_builder_add(&liste, "s", f.c_str());
    g_dbus_method_invocation_return_value(aufruf, g_variant_new("(as)", &liste));
    return;
  }
  const bool schweigen = v == Verhalten::schweigen || v == Verhalten::notify_schweigen;
  EmpfangeneMeldung m;
  const gchar *programm, *symbol, *titel, *text;
  guint32 ersetzt = 0;
  GVariant* aktionen = nullptr;
  GVariant* hinweise = nullptr;
  gint32 dauer = 0;
  g_variant_get(parameter, "(&su&s&s&s@as@a{sv}i)", &programm, &ersetzt, &symbol, &titel, &text, &aktionen,
                &hinweise, &dauer);
  m.programm = programm;
  m.symbol = symbol;
  m.titel = titel;
  m.text = text;
  guchar dringlichkeit = 0;
  if (g_variant_lookup(hinweise, "urgency", "y", &dringlichkeit)) m.dringlichkeit = dringlichkeit;
  const gchar* eintrag = nullptr;
  if (g_variant_lookup(hinweise, "desktop-entry", "&s", &eintrag)) m.desktop_eintrag = eintrag;
  g_variant_unref(aktionen);
  g_variant_unref(hinweise);
  {
    std::lock_guard<std::mutex> s(innen->sperre);
    innen->meldungen.push_back(std::move(m));
    if (schweigen) innen->unbeantwortet.push_back(aufruf);
  }
  innen->geaendert.notify_all();
  if (!schweigen) g_dbus_method_invocation_return_value(aufruf, g_variant_new("(u)", 1u));
}

void dienst_laufen(FalscherMeldungsdienst::Innen* innen, std::string adresse) {
  g_main_context_push_thread_default(innen->kontext);
  auto melden = [&](std::string fehler) {
    {
      std::lock_guard<std::mutex> s(innen->sperre);
      innen->fehler = std::move(fehler);
      innen->bereit = true;
    }
    innen->geaendert.notify_all();
  };
  GError* fehler = nullptr;
  innen->verbindung = g_dbus_connection_new_for_address_sync(
      adresse.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &fehler);
  if (!innen->verbindung) {
    melden(std::string("keine Verbindung: ") + (fehler ? fehler->message : "?"));
    if (fehler) g_error_free(fehler);
    g_main_context_pop_thread_default(innen->kontext);
    return;
  }
  if (innen->optionen.verhalten != FalscherMeldungsdienst::Verhalten::abwesend) {
    GDBusNodeInfo* knoten = g_dbus_node_info_new_for_xml(SCHNITTSTELLE, nullptr);
    static const GDBusInterfaceVTable tabelle{&methode_gerufen, nullptr, nullptr, {}};
    g_dbus_connection_register_object(innen->verbindung, "/org/freedesktop/Notifications", knoten->interfaces[0],
                                      &tabelle, innen, nullptr, nullptr);
    g_dbus_node_info_unref(knoten);
    GVariant* antwort = g_dbus_connection_call_sync(
        innen->verbindung, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, &fehler);
    if (!antwort) {
      melden(std::string("Name nicht erhalten: ") + (fehler ? fehler->message : "?"));
      if (fehler) g_error_free(fehler);
      g_main_context_pop_thread_default(innen->kontext);
      return;
    }
    g_variant_unref(antwort);
  }
  melden({});
  g_main_loop_run(innen->schleife);
  {
    std::lock_guard<std::mutex> s(innen->sperre);
    for (GDBusMethodInvocation* a : innen->unbeantwortet) g_object_unref(a);
    innen->unbeantwortet.clear();
  }
  g_dbus_connection_close_sync(innen->verbindung, nullptr, nullptr);
  g_object_unref(innen->verbindung);
  g_main_context_pop_thread_default(innen->kontext);
}

}  // namespace

FalscherMeldungsdienst::FalscherMeldungsdienst() : FalscherMeldungsdienst(Optionen{}) {}

FalscherMeldungsdienst::FalscherMeldungsdienst(Optionen optionen) : innen_(std::make_unique<Innen>()) {
  innen_->optionen = std::move(optionen);
  bus_starten();
  innen_->kontext = g_main_context_new();
  innen_->schleife = g_main_loop_new(innen_->kontext, FALSE);
  schleife_ = std::thread(&dienst_laufen, innen_.get(), adresse_);
  std::unique_lock<std::mutex> s(innen_->sperre);
  innen_->geaendert.wait(s, [&] { return innen_->bereit; });
  if (!innen_->fehler.empty()) {
    const std::string fehler = innen_->fehler;
    s.unlock();
    schleife_.join();
    kill(daemon_pid_, SIGTERM);
    waitpid(daemon_pid_, nullptr, 0);
    throw std::runtime_error(fehler);
  }
}

FalscherMeldungsdienst::~FalscherMeldungsdienst() {
  g_main_loop_quit(innen_->schleife);
  // The loop may not run yet; quitting it from its own context makes sure.
  g_main_context_invoke(innen_->kontext, [](gpointer s) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(s));
    return FALSE;
  }, innen_->schleife);
  if (schleife_.joinable()) schleife_.join();
  g_main_loop_unref(innen_->schleife);
  g_main_context_unref(innen_->kontext);
  kill(daemon_pid_, SIGTERM);
  waitpid(daemon_pid_, nullptr, 0);
}

void FalscherMeldungsdienst::bus_starten() {
  const std::filesystem::path konfiguration = ordner_.pfad() / "bus.conf";
  {
    std::ofstream k(konfiguration);
    k << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n"
      << "  <listen>unix:dir=" << ordner_.pfad().string() << "</listen>\n"
      << "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n</busconfig>\n";
  }
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
  // As root it complains that it may not raise its descriptor limit; harmless here.
  posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  const std::string konfig_arg = "--config-file=" + konfiguration.string();
  const char* argv[] = {"dbus-daemon", konfig_arg.c_str(), "--nofork", "--nopidfile", "--print-address=1", nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "dbus-daemon", &aktionen, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  close(rohr[1]);
  if (rc != 0) {
    close(rohr[0]);
    throw std::runtime_error("dbus-daemon startet nicht");
  }
  daemon_pid_ = pid;
  std::string zeile;
  pollfd p{rohr[0], POLLIN, 0};
  char c = 0;
  while (zeile.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(rohr[0], &c, 1) == 1) zeile += c;
  close(rohr[0]);
  while (!zeile.empty() && (zeile.back() == '\n' || zeile.back() == '\r')) zeile.pop_back();
  if (zeile.empty()) {
    kill(daemon_pid_, SIGTERM);
    waitpid(daemon_pid_, nullptr, 0);
    throw std::runtime_error("dbus-daemon nennt keine Adresse");
  }
  adresse_ = zeile;
}

std::vector<EmpfangeneMeldung> FalscherMeldungsdienst::meldungen() const {
  std::lock_guard<std::mutex> s(innen_->sperre);
  return innen_->meldungen;
}

std::size_t FalscherMeldungsdienst::faehigkeiten_anfragen() const {
  std::lock_guard<std::mutex> s(innen_->sperre);
  return innen_->faehigkeiten_anfragen;
}

bool FalscherMeldungsdienst::warte_auf(std::size_t anzahl, std::chrono::milliseconds wartezeit) const {
  std::unique_lock<std::mutex> s(innen_->sperre);
  return innen_->geaendert.wait_for(s, wartezeit, [&] { return innen_->meldungen.size() >= anzahl; });
}

}  // namespace tandrel::test
