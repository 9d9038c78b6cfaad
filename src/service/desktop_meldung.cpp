#include "service/desktop_meldung.hpp"

#ifdef _WIN32

namespace tandrel {

bool desktop_melden(const DesktopMeldung&, const BusAdresse&, std::chrono::milliseconds) { return false; }

}  // namespace tandrel

#else

#include <algorithm>

#include "service/gio_api.hpp"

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

// A private main context on this worker thread with a deadline for all that
// runs in it. GDBus delivers each result to the context its operation began in.
class GioSitzung {
 public:
  GioSitzung(const GioApi& api, std::chrono::milliseconds frist) : api_(api) {
    kontext_ = api_.kontext_neu();
    api_.kontext_betreten(kontext_);
    abbruch_ = api_.abbruch_neu();
    uhr_ = uhr_stellen(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(frist.count(), 0)), abgelaufen_);
  }
  ~GioSitzung() {
    api_.quelle_entfernen(uhr_);
    api_.quelle_freigeben(uhr_);
    api_.objekt_freigeben(abbruch_);
    api_.kontext_verlassen(kontext_);
    api_.kontext_freigeben(kontext_);
  }
  GioSitzung(const GioSitzung&) = delete;
  GioSitzung& operator=(const GioSitzung&) = delete;

  GCancellable* abbruch() const { return abbruch_; }

  // Runs the context until w has its outcome or the deadline passed. Then the
  // operation is cancelled and gets a short grace to end; false when it still
  // has not, and w must then stay alive as the operation may yet write to it.
  bool warten(Warten& w) {
    while (!w.fertig && !abgelaufen_) api_.kontext_schritt(kontext_, TRUE);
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
  GMainContext* kontext_ = nullptr;
  GCancellable* abbruch_ = nullptr;
  GSource* uhr_ = nullptr;
  bool abgelaufen_ = false;
};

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

void dienst_rufen(const GioApi& api, GioSitzung& s, GDBusConnection* v, const char* methode, GVariant* parameter,
                  const GVariantType* antworttyp, std::chrono::milliseconds frist, Warten& w) {
  api.rufen(v, DIENST, PFAD, DIENST, methode, parameter, antworttyp, G_DBUS_CALL_FLAGS_NONE,
            static_cast<gint>(frist.count()), s.abbruch(), &beantwortet, &w);
}

// Whether the server renders the body as markup, which then needs escaping.
bool kann_markup(const GioApi& api, GioSitzung& s, GDBusConnection* v, std::chrono::milliseconds frist) {
  WarteRecord w(api);
  dienst_rufen(api, s, v, "GetCapabilities", nullptr, api.wert_typ("(as)"), frist, *w);
  if (!s.warten(*w) || !w->antwort) return false;
  GVariant* liste = api.wert_kind(w->antwort, 0);
  gsize anzahl = 0;
  const gchar** faehigkeiten = api.wert_als_textliste(liste, &anzahl);
  bool markup = false;
  for (gsize i = 0; i < anzahl; ++i) markup = markup || std::string_view(faehigkeiten[i]) == "body-markup";
  api.freigeben(faehigkeiten);
  api.wert_freigeben(liste);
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

bool desktop_melden(const DesktopMeldung& meldung, const BusAdresse& bus, std::chrono::milliseconds frist) {
  const std::optional<std::string> adresse = bus ? bus : sitzungsbus_adresse();
  if (!adresse || adresse->empty()) return false;
  const GioApi* api = gio();
  if (!api) return false;
  GioSitzung sitzung(*api, frist);
  WarteRecord verbindung(*api);
  api->verbindung_neu(
      adresse->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, sitzung.abbruch(), &verbunden, &*verbindung);
  if (!sitzung.warten(*verbindung) || !verbindung->verbindung) return false;
  GDBusConnection* v = verbindung->verbindung;
  const bool markup = kann_markup(*api, sitzung, v, frist);
  WarteRecord antwort(*api);
  dienst_rufen(*api, sitzung, v, "Notify", notify_parameter(*api, meldung, markup), api->wert_typ("(u)"), frist,
               *antwort);
  return sitzung.warten(*antwort) && antwort->antwort != nullptr;
}

}  // namespace tandrel

#endif
