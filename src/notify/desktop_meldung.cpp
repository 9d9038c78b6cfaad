#include "notify/desktop_meldung.hpp"

#ifdef _WIN32

namespace tandrel {

bool desktop_melden(const DesktopMeldung&, const BusAdresse&, std::chrono::milliseconds, std::chrono::milliseconds) {
  return false;
}

}  // namespace tandrel

#else

#include <algorithm>
#include <map>
#include <mutex>

#include "notify/gio_api.hpp"

namespace tandrel {
namespace {

constexpr const char* DIENST = "org.freedesktop.Notifications";
constexpr const char* PFAD = "/org/freedesktop/Notifications";
constexpr const char* PROGRAMM = "Tandrel";
constexpr const char* DESKTOP_ID = "de.tandrel.TandrelClient";
// After the deadline a cancelled operation gets this long to say so.
constexpr guint NACHFRIST_MS = 500;

// One asynchronous operation's outcome. Lives on the heap: an operation that
// does not even end after its cancellation is left behind with it.
struct Warten {
  const GioApi* api = nullptr;
  bool fertig = false;
  GDBusConnection* verbindung = nullptr;
  GVariant* antwort = nullptr;
  GError* fehler = nullptr;
};

void verbunden(GObject*, GAsyncResult* ergebnis, gpointer daten) {
  auto* w = static_cast<Warten*>(daten);
  w->verbindung = w->api->verbindung_neu_ende(ergebnis, &w->fehler);
  w->fertig = true;
}

void beantwortet(GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
  auto* w = static_cast<Warten*>(daten);
  w->antwort = w->api->rufen_ende(reinterpret_cast<GDBusConnection*>(quelle), ergebnis, &w->fehler);
  w->fertig = true;
}

gboolean merke_ablauf(gpointer daten) {
  *static_cast<bool*>(daten) = true;
  return FALSE;
}

// A private main context on this worker thread. GDBus delivers each result to
// the context its operation began in.
class GioKontext {
 public:
  explicit GioKontext(const GioApi& api) : api_(api), kontext_(api.kontext_neu()) { api_.kontext_betreten(kontext_); }
  ~GioKontext() {
    api_.kontext_verlassen(kontext_);
    api_.kontext_freigeben(kontext_);
  }
  GioKontext(const GioKontext&) = delete;
  GioKontext& operator=(const GioKontext&) = delete;
  GMainContext* kontext() const { return kontext_; }

 private:
  const GioApi& api_;
  GMainContext* kontext_;
};

// A deadline for operations in the context, spent only while one of them is
// waited for: the capability question, under a deadline of its own, costs
// the connection and Notify nothing of theirs.
class GioFrist {
 public:
  using Ms = std::chrono::milliseconds;

  GioFrist(const GioApi& api, const GioKontext& k, std::chrono::milliseconds frist)
      : api_(api), kontext_(k.kontext()), abbruch_(api.abbruch_neu()), rest_(std::max(frist, Ms(0))) {}
  ~GioFrist() { api_.objekt_freigeben(abbruch_); }
  GioFrist(const GioFrist&) = delete;
  GioFrist& operator=(const GioFrist&) = delete;

  GCancellable* abbruch() const { return abbruch_; }
  // The D-Bus timeout of a call: past our own deadline, so ours always comes
  // first and abgelaufen() tells a silent peer from an error reply.
  gint bus_frist() const { return static_cast<gint>((rest_ + Ms(NACHFRIST_MS)).count()); }
  bool abgelaufen() const { return abgelaufen_; }

  // Runs the context until w has its outcome or the deadline passed. Then the
  // operation is cancelled and gets a short grace to end; false when it still
  // has not, and w must then stay alive as the operation may yet write to it.
  bool warten(Warten& w) {
    const auto beginn = std::chrono::steady_clock::now();
    GSource* uhr = uhr_stellen(static_cast<guint>(rest_.count()), abgelaufen_);
    while (!w.fertig && !abgelaufen_) api_.kontext_schritt(kontext_, TRUE);
    api_.quelle_entfernen(uhr);
    api_.quelle_freigeben(uhr);
    rest_ = std::max(rest_ - std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - beginn), Ms(0));
    if (w.fertig) return true;
    api_.abbrechen(abbruch_);
    bool vorbei = false;
    GSource* nachfrist = uhr_stellen(NACHFRIST_MS, vorbei);
    while (!w.fertig && !vorbei) api_.kontext_schritt(kontext_, TRUE);
    api_.quelle_entfernen(nachfrist);
    api_.quelle_freigeben(nachfrist);
    return w.fertig;
  }

 private:
  GSource* uhr_stellen(guint ms, bool& merker) {
    GSource* q = api_.zeitquelle_neu(ms);
    api_.quelle_rueckruf(q, &merke_ablauf, &merker, nullptr);
    api_.quelle_anhaengen(q, kontext_);
    return q;
  }

  const GioApi& api_;
  GMainContext* kontext_;
  GCancellable* abbruch_;
  Ms rest_;
  bool abgelaufen_ = false;
};

// What each bus's notification server said about markup, asked once: the
// program connects anew for every notification, and a server that leaves the
// question unanswered would otherwise cost each one the question's deadline.
// A handful of buses at most (tests use a private one each).
class FaehigkeitenMerker {
 public:
  std::optional<bool> markup(const std::string& bus) {
    std::lock_guard<std::mutex> sperre(mutex_);
    const auto it = markup_.find(bus);
    if (it == markup_.end()) return std::nullopt;
    return it->second;
  }
  void merken(const std::string& bus, bool markup) {
    std::lock_guard<std::mutex> sperre(mutex_);
    if (markup_.size() >= 16) markup_.clear();
    markup_[bus] = markup;
  }
  void vergessen(const std::string& bus) {
    std::lock_guard<std::mutex> sperre(mutex_);
    markup_.erase(bus);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, bool> markup_;
};

FaehigkeitenMerker& faehigkeiten_merker() {
  static FaehigkeitenMerker merker;
  return merker;
}

// Frees what an ended operation left; an operation that did not end keeps its
// record, as it may still write to it.
class WarteRecord {
 public:
  explicit WarteRecord(const GioApi& api) : w_(new Warten) { w_->api = &api; }
  ~WarteRecord() {
    if (!w_->fertig) return;  // deliberately left behind
    const GioApi& api = *w_->api;
    if (w_->verbindung) api.objekt_freigeben(w_->verbindung);
    if (w_->antwort) api.wert_freigeben(w_->antwort);
    if (w_->fehler) api.fehler_freigeben(w_->fehler);
    delete w_;
  }
  WarteRecord(const WarteRecord&) = delete;
  WarteRecord& operator=(const WarteRecord&) = delete;
  Warten& operator*() const { return *w_; }
  Warten* operator->() const { return w_; }

 private:
  Warten* w_;
};

void dienst_rufen(const GioApi& api, const GioFrist& f, GDBusConnection* v, const char* methode, GVariant* parameter,
                  const GVariantType* antworttyp, Warten& w) {
  api.rufen(v, DIENST, PFAD, DIENST, methode, parameter, antworttyp, G_DBUS_CALL_FLAGS_NONE, f.bus_frist(), f.abbruch(),
            &beantwortet, &w);
}

// Whether the server renders the body as markup, which then needs escaping.
// Without an answer in time the text goes plain, and the bus is not asked
// again; an error reply (no server yet) is not kept.
bool kann_markup(const GioApi& api, const GioKontext& k, GDBusConnection* v, const std::string& bus,
                 std::chrono::milliseconds frist) {
  if (const std::optional<bool> bekannt = faehigkeiten_merker().markup(bus)) return *bekannt;
  GioFrist f(api, k, frist);
  WarteRecord w(api);
  dienst_rufen(api, f, v, "GetCapabilities", nullptr, api.wert_typ("(as)"), *w);
  if (!f.warten(*w) || !w->antwort) {
    if (f.abgelaufen()) faehigkeiten_merker().merken(bus, false);
    return false;
  }
  GVariant* liste = api.wert_kind(w->antwort, 0);
  gsize anzahl = 0;
  const gchar** faehigkeiten = api.wert_als_textliste(liste, &anzahl);
  bool markup = false;
  for (gsize i = 0; i < anzahl; ++i) markup = markup || std::string_view(faehigkeiten[i]) == "body-markup";
  api.freigeben(faehigkeiten);
  api.wert_freigeben(liste);
  faehigkeiten_merker().merken(bus, markup);
  return markup;
}

GVariant* notify_parameter(const GioApi& api, const DesktopMeldung& m, bool markup) {
  const std::string titel = meldung_bereinigen(m.titel, MELDUNG_TITEL_ZEICHEN, false, false);
  const std::string text = meldung_bereinigen(m.text, MELDUNG_TEXT_ZEICHEN, true, markup);
  GVariant* hinweise[] = {
      api.wert_eintrag(api.wert_text("urgency"), api.wert_variante(api.wert_byte(m.dringend ? 2 : 1))),
      api.wert_eintrag(api.wert_text("desktop-entry"), api.wert_variante(api.wert_text(DESKTOP_ID))),
  };
  GVariant* felder[] = {
      api.wert_text(PROGRAMM),
      api.wert_u32(0),  // a new notification, replacing none
      api.wert_text(DESKTOP_ID),
      api.wert_text(titel.c_str()),
      api.wert_text(text.c_str()),
      api.wert_textliste(nullptr, 0),  // no actions
      api.wert_feld(api.wert_typ("{sv}"), hinweise, 2),
      api.wert_i32(-1),  // the server's own display time
  };
  return api.wert_tupel(felder, 8);
}

}  // namespace

bool desktop_melden(const DesktopMeldung& meldung, const BusAdresse& bus, std::chrono::milliseconds frist,
                    std::chrono::milliseconds faehigkeiten_frist) {
  const std::optional<std::string> adresse = bus ? bus : sitzungsbus_adresse();
  if (!adresse || adresse->empty()) return false;
  const GioApi* api = gio();
  if (!api) return false;
  GioKontext kontext(*api);
  GioFrist zeit(*api, kontext, frist);
  WarteRecord verbindung(*api);
  api->verbindung_neu(
      adresse->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, zeit.abbruch(), &verbunden, &*verbindung);
  if (!zeit.warten(*verbindung) || !verbindung->verbindung) return false;
  GDBusConnection* v = verbindung->verbindung;
  const bool markup = kann_markup(*api, kontext, v, *adresse, faehigkeiten_frist);
  WarteRecord antwort(*api);
  dienst_rufen(*api, zeit, v, "Notify", notify_parameter(*api, meldung, markup), api->wert_typ("(u)"), *antwort);
  const bool angenommen = zeit.warten(*antwort) && antwort->antwort != nullptr;
  // An error reply may mean the server went and another may come: that one is
  // asked anew. A silent one stays the same server.
  if (!angenommen && !zeit.abgelaufen()) faehigkeiten_merker().vergessen(*adresse);
  return angenommen;
}

}  // namespace tandrel

#endif
