#include "plugins/plugin_kontext.hpp"

#include <utility>

#include "plugins/endpunkt.hpp"
#include "plugins/json_tcl.hpp"
#include "plugins/plugin_speicher.hpp"
#include "service/antwort_hash.hpp"
#include "tk/tcl_text.hpp"
#include "ui/hintergrund.hpp"

namespace tandrel {

// A plug-in call's outcome in plain values, so that a worker can prepare it
// whole: the answer read (and for fetch_async also prepared for Tcl and
// written as JSON text), or the failure's message and error code. Outside the
// anonymous namespace, as an answer on its way to its callback holds one.
struct PluginAntwort {
  std::optional<JsonRoh> wert;
  TclVorlage tcl;
  TclVorlage json_text;  // one text, already in Tcl's form
  AntwortMarke marke;
  bool wie_zuvor = false;  // the same bytes as the answer kept for the call
  std::string meldung;
  std::vector<std::string> code;  // empty on success
  bool ok() const { return code.empty(); }
};

namespace {

using tk::Argumente;
using tk::BefehlsFehler;
using tk::Wort;

static_assert(PLUGIN_MAX_ANTWORT_BYTES == 8u << 20 && PLUGIN_MAX_WERTE == 500'000,
              "PLUGIN_TEXT_ZU_GROSS names both caps");

std::string text(const Wort& w) { return tk::von_tcl(w.obj()); }

// The prepared request of fetch and fetch_async: a checked endpoint and, if
// given, a body that is valid JSON, written in the service's form with its
// numbers as the plug-in wrote them. Refused before anything is sent.
struct Anfrage {
  std::string endpunkt;
  std::optional<std::string> body;
};

Anfrage anfrage_pruefen(const std::string& endpunkt, const std::optional<std::string>& body_json) {
  if (auto grund = endpunkt_abgelehnt(endpunkt)) {
    throw BefehlsFehler(*grund + ": " + endpunkt_zitat(endpunkt), {"TANDREL", "ENDPUNKT"});
  }
  Anfrage a{endpunkt, std::nullopt};
  if (body_json) {
    JsonRohErgebnis gelesen = json_lesen_roh(*body_json);
    if (!gelesen.wert) throw BefehlsFehler("Body ist kein gültiges JSON: " + gelesen.meldung, {"TANDREL", "BODY"});
    a.body = json_schreiben(*gelesen.wert);
  }
  return a;
}

PluginAntwort fehlschlag(std::string meldung, std::vector<std::string> code) {
  PluginAntwort a;
  a.meldung = std::move(meldung);
  a.code = std::move(code);
  return a;
}

// Reads the answer of a plug-in call. Failures: a status (the code carries
// it), a failed transfer, an answer that is not JSON, and one beyond the caps,
// which would hold the UI thread too long while it becomes Tcl values.
PluginAntwort antwort_lesen(const Ergebnis& e) {
  if (e.ist_status()) return fehlschlag(e.meldung, {"TANDREL", "STATUS", std::to_string(e.status)});
  if (e.zu_gross) return fehlschlag(PLUGIN_TEXT_ZU_GROSS, {"TANDREL", "ZU_GROSS"});
  if (!e.ok()) return fehlschlag(e.meldung, {"TANDREL", "FEHLER"});
  JsonRohErgebnis gelesen = json_lesen_roh(e.bytes, PLUGIN_MAX_WERTE);
  if (gelesen.meldung == JSON_TEXT_ZU_VIELE) return fehlschlag(PLUGIN_TEXT_ZU_GROSS, {"TANDREL", "ZU_GROSS"});
  if (!gelesen.wert) return fehlschlag(gelesen.meldung, {"TANDREL", "FEHLER"});
  PluginAntwort a;
  a.wert = std::move(gelesen.wert);
  return a;
}

BefehlsFehler als_fehler(const PluginAntwort& a) {
  tk::Woerter code;
  for (const std::string& teil : a.code) code.emplace_back(teil);
  return BefehlsFehler(a.meldung, std::move(code));
}

// A fetch_async that the pool refused: the plug-in already has as many calls
// waiting or running as it may.
std::string ueberlast_meldung(std::size_t hoechstens) {
  return "Zu viele offene Anfragen (höchstens " + std::to_string(hoechstens) + ")";
}

void argumente_pruefen(const Argumente& a, std::size_t min, std::size_t max, const char* aufruf) {
  if (a.size() < min || a.size() > max) throw BefehlsFehler(std::string("Aufruf: ") + aufruf, {"TCL", "WRONGARGS"});
}

}  // namespace

PluginKontext::PluginKontext(tk::TkLayer& tk, KontextWerte werte, std::shared_ptr<Dienst> dienst,
                             std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<ArbeitsPool> pool,
                             std::filesystem::path home)
    : tk_(tk),
      dienst_(std::move(dienst)),
      zustand_(std::move(zustand)),
      pool_(std::move(pool)),
      home_(std::move(home)),
      ctx_("") {
  tk_.rufe({"namespace", "eval", "::tandrel", ""});
  const auto anlegen = [this](const std::string& name, std::function<Wort(const Argumente&)> fn) {
    const std::string voll = "::tandrel::" + name;
    tk_.befehl_anlegen(voll, std::move(fn));
    befehle_.push_back(voll);
    return Wort(voll);
  };

  const Wort fetch_cmd = anlegen("fetch", [this](const Argumente& a) {
    argumente_pruefen(a, 1, 2, "fetch endpoint ?body?");
    return json_als_tcl(_plugin_fetch(text(a[0]), a.size() > 1 ? std::optional(text(a[1])) : std::nullopt));
  });
  const Wort fetch_json_cmd = anlegen("fetch_json", [this](const Argumente& a) {
    argumente_pruefen(a, 1, 2, "fetch_json endpoint ?body?");
    return Wort(json_schreiben(_plugin_fetch(text(a[0]), a.size() > 1 ? std::optional(text(a[1])) : std::nullopt)));
  });
  const Wort fetch_async_cmd = anlegen("fetch_async", [this](const Argumente& a) { return fetch_async(a); });
  const Wort store_cmd = anlegen("store", [this](const Argumente& a) {
    argumente_pruefen(a, 2, 2, "store key text");
    _plugin_store(text(a[0]), text(a[1]));
    return Wort("");
  });
  const Wort load_cmd = anlegen("load", [this](const Argumente& a) {
    argumente_pruefen(a, 1, 2, "load key ?default?");
    if (auto wert = _plugin_load(text(a[0]))) return json_als_tcl(*wert);
    return a.size() > 1 ? a[1] : Wort("");
  });
  const Wort json_text_cmd = anlegen("json_text", [](const Argumente& a) {
    argumente_pruefen(a, 1, 1, "json_text text");
    return Wort(json_schreiben(Json(text(a[0]))));
  });

  std::vector<Wort> farben;
  for (const auto& [name, farbe] : werte.farben) {
    farben.emplace_back(name);
    farben.emplace_back(farbe);
  }
  ctx_ = Wort::liste({"root",        werte.root,
                      "API",         werte.api,
                      "BASIS",       werte.basis,
                      "farben",      Wort::liste(farben),
                      "MONO",        Wort::liste({werte.mono_familie, werte.mono_groesse}),
                      "fetch",       fetch_cmd,
                      "store",       store_cmd,
                      "load",        load_cmd,
                      "fetch_json",  fetch_json_cmd,
                      "fetch_async", fetch_async_cmd,
                      "json_text",   json_text_cmd});
}

// An answer on its way to its callback.
struct PluginKontext::Zustellung {
  std::string callback;
  std::string plugin;
  std::string schluessel;
  PluginAntwort antwort;
  // The kept answer the call was sent with, for one that came in the same bytes.
  std::optional<GehalteneAntwort> zuvor;
  // A new answer's Tcl values, being built.
  std::unique_ptr<tk::VorlageBau> wert;
  std::unique_ptr<tk::VorlageBau> json;
};

PluginKontext::~PluginKontext() {
  // Answers still on their way never reach a callback, and the Tcl objects
  // built of them go now.
  if (naechste_scheibe_) tk_.abbrechen(*naechste_scheibe_);
  zustellungen_.clear();
  for (const std::string& name : befehle_) tk_.befehl_loeschen(name);
}

JsonRoh PluginKontext::_plugin_fetch(const std::string& endpunkt, const std::optional<std::string>& body_json) const {
  Anfrage a = anfrage_pruefen(endpunkt, body_json);
  PluginAntwort antwort = antwort_lesen(dienst_->plugin_fetch(a.endpunkt, zustand_->token.lesen(), a.body));
  if (!antwort.ok()) throw als_fehler(antwort);
  return std::move(*antwort.wert);
}

Wort PluginKontext::fetch_async(const Argumente& a) {
  argumente_pruefen(a, 2, 3, "fetch_async endpoint ?body? callback");
  const Wort callback = a.back();
  tk_.als_liste(callback);  // a callback that is no list fails now, not later
  Anfrage anfrage = anfrage_pruefen(text(a[0]), a.size() > 2 ? std::optional(text(a[1])) : std::nullopt);
  // The token is the one held now, like a blocking call would send it.
  std::string token = zustand_->token.lesen();
  // Answers are kept per plug-in, which the namespace of the caller tells.
  std::string plugin = tk_.namensraum();
  std::string schluessel = anfrage.endpunkt + '\n' + (anfrage.body ? "B" + *anfrage.body : std::string("G"));
  const std::uint64_t nummer = ++naechster_aufruf_;
  std::optional<AntwortMarke> zuvor;
  if (const GehalteneAntwort* g = gehalten_.finden(plugin, schluessel)) {
    zuvor = g->marke;
    erwartet_.emplace(nummer, *g);
  }
  // The worker reads the answer, prepares its Tcl values and writes its JSON
  // text in Tcl's form, so that the UI thread only makes the Tcl objects and
  // copies the text; the same bytes as
  // the kept answer's it does not read at all.
  auto arbeit = [dienst = dienst_, token, anfrage = std::move(anfrage), zuvor] {
    Ergebnis e = dienst->plugin_fetch(anfrage.endpunkt, token, anfrage.body);
    AntwortMarke marke;
    if (e.ok()) marke = AntwortMarke{antwort_hash(e.bytes), e.bytes.size()};
    if (e.ok() && zuvor && marke == *zuvor) {
      PluginAntwort gleich;
      gleich.wie_zuvor = true;
      return gleich;
    }
    PluginAntwort antwort = antwort_lesen(e);
    // Each form of a large answer lives only while the next is made: the
    // bytes while they are read, the tree while its texts are written.
    const std::size_t groesse = e.bytes.size();
    std::string().swap(e.bytes);
    if (antwort.ok()) {
      // The JSON text in its final room at once; it is in Tcl's form as
      // written, unless it holds characters beyond U+FFFF.
      std::string json;
      json.reserve(groesse + groesse / 8 + 16);
      json_anhaengen(json, *antwort.wert);
      antwort.json_text.blatt(std::move(json));
      antwort.tcl = tcl_vorlage(*antwort.wert);
      antwort.wert.reset();
      antwort.marke = marke;
    }
    return antwort;
  };
  // The completion keeps the callback as plain text: a closure that never runs
  // (the window closed meanwhile) is dropped on the worker, which must not
  // touch a Tcl object.
  auto fertig = [this, callback = text(callback), plugin = std::move(plugin), schluessel = std::move(schluessel),
                 nummer](PluginAntwort antwort) {
    auto z = std::make_unique<Zustellung>();
    if (auto zuvor = erwartet_.extract(nummer)) z->zuvor = std::move(zuvor.mapped());
    if (antwort.ok() && !antwort.wie_zuvor) {
      // In other bytes than the kept answer: that one is of no more use. It
      // is taken apart before the new one is built, whose Tcl objects then
      // reuse its memory; Tcl's caches never give memory back, and would
      // otherwise keep room for both.
      if (z->zuvor) ausgedient(*std::exchange(z->zuvor, std::nullopt));
      if (auto alt = gehalten_.loslassen(plugin, schluessel)) ausgedient(*alt);
      z->wert = std::make_unique<tk::VorlageBau>(std::move(antwort.tcl));
      z->json = std::make_unique<tk::VorlageBau>(std::move(antwort.json_text));
    }
    z->callback = callback;
    z->plugin = plugin;
    z->schluessel = schluessel;
    z->antwort = std::move(antwort);
    zustellungen_.push_back(std::move(z));
    zustellen_weiter();
  };
  // Without a key nothing is sent: the callback hears so from the event loop,
  // like any other failure, without waiting for a worker.
  if (token.empty()) {
    tk_.ui()->post([lebenszeichen = std::weak_ptr<const void>(lebenszeichen_), fertig = std::move(fertig)] {
      if (lebenszeichen.lock()) fertig(fehlschlag(PLUGIN_TEXT_OHNE_TOKEN, {"TANDREL", "TOKEN"}));
    });
    return Wort("");
  }
  if (!im_hintergrund<PluginAntwort>(*pool_, Auftraggeber::plugin, tk_.ui(), lebenszeichen_, std::move(arbeit),
                                     std::move(fertig))) {
    erwartet_.erase(nummer);
    throw BefehlsFehler(ueberlast_meldung(pool_->groessen().plugin_hoechstens), {"TANDREL", "UEBERLAST"});
  }
  return Wort("");
}

void PluginKontext::zustellen_weiter() {
  // Once the window is gone no callback runs any more.
  if (!tk_.ui()->offen()) {
    zustellungen_.clear();
    return;
  }
  std::size_t schritte = SCHEIBE;
  // What is let go of first, so that what is built next reuses its memory.
  abbau_.weiter(schritte);
  while (!zustellungen_.empty() && schritte > 0) {
    Zustellung& z = *zustellungen_.front();
    if (z.wert && !(z.wert->weiter(schritte) && z.json->weiter(schritte))) break;
    // Taken out before its callback runs, which may turn the event loop.
    std::unique_ptr<Zustellung> ganz = std::move(zustellungen_.front());
    zustellungen_.pop_front();
    zustellen(*ganz);
    if (!tk_.ui()->offen()) return;
  }
  if ((!zustellungen_.empty() || !abbau_.leer()) && !naechste_scheibe_) {
    naechste_scheibe_ = tk_.bald([this] {
      naechste_scheibe_.reset();
      zustellen_weiter();
    });
  }
}

void PluginKontext::zustellen(Zustellung& z) {
  std::vector<Wort> aufruf = tk_.als_liste(Wort(z.callback));
  std::vector<GehalteneAntwort> frei;
  const PluginAntwort& antwort = z.antwort;
  if (antwort.wie_zuvor) {
    // Kept again as the newest, also when newer calls pushed it out meanwhile.
    GehalteneAntwort g = *z.zuvor;
    aufruf.insert(aufruf.end(), {Wort("ok"), g.wert, g.json});
    frei = gehalten_.behalten(z.plugin, z.schluessel, std::move(g));
  } else if (antwort.ok()) {
    GehalteneAntwort g{antwort.marke, z.wert->wert(), z.json->wert()};
    z.wert.reset();
    z.json.reset();
    aufruf.insert(aufruf.end(), {Wort("ok"), g.wert, g.json});
    frei = gehalten_.behalten(z.plugin, z.schluessel, std::move(g));
  } else {
    BefehlsFehler f = als_fehler(antwort);
    aufruf.insert(aufruf.end(), {Wort("fehler"), Wort(f.what()), Wort::liste(f.code)});
  }
  z.zuvor.reset();
  tk_.rufe_im_hintergrund(aufruf);
  // Freeing a replaced answer of megabytes takes about as long as making it:
  // it is taken apart a slice at a time, once the callback let go of it too.
  for (const GehalteneAntwort& g : frei) ausgedient(g);
}

void PluginKontext::ausgedient(const GehalteneAntwort& g) {
  abbau_.hinzu(g.wert);
  abbau_.hinzu(g.json);
}

void PluginKontext::_plugin_store(const std::string& schluessel, const std::string& text) const {
  try {
    plugin_speichern(home_, schluessel, text);
  } catch (const PluginSpeicherFehler& e) {
    throw BefehlsFehler(e.what(), {"TANDREL", "STORE"});
  }
}

std::optional<JsonRoh> PluginKontext::_plugin_load(const std::string& schluessel) const {
  return plugin_laden_roh(home_, schluessel);
}

}  // namespace tandrel
