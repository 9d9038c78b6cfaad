#include "plugins/plugin_kontext.hpp"

#include "commands/hintergrund.hpp"
#include "plugins/endpunkt.hpp"
#include "plugins/json_tcl.hpp"
#include "plugins/plugin_speicher.hpp"
#include "tk/tcl_text.hpp"

namespace tandrel {
namespace {

using tk::Argumente;
using tk::BefehlsFehler;
using tk::Wort;

std::string text(const Wort& w) { return tk::von_tcl(w.obj()); }

// The prepared request of fetch and fetch_async: a checked endpoint and, if
// given, a body that is valid JSON. Refused before anything is sent.
struct Anfrage {
  std::string endpunkt;
  std::optional<Json> body;
};

Anfrage anfrage_pruefen(const std::string& endpunkt, const std::optional<std::string>& body_json) {
  if (auto grund = endpunkt_abgelehnt(endpunkt)) {
    throw BefehlsFehler(*grund + ": " + endpunkt_zitat(endpunkt), {"TANDREL", "ENDPUNKT"});
  }
  Anfrage a{endpunkt, std::nullopt};
  if (body_json) {
    JsonErgebnis gelesen = json_lesen_mit_meldung(*body_json);
    if (!gelesen.wert) throw BefehlsFehler("Body ist kein gültiges JSON: " + gelesen.meldung, {"TANDREL", "BODY"});
    a.body = std::move(gelesen.wert);
  }
  return a;
}

// A failed request as the plug-in sees it: the message, and an error code
// that carries the HTTP status of a status failure.
BefehlsFehler als_fehler(const Ergebnis& e) {
  if (e.ist_status()) return BefehlsFehler(e.meldung, {"TANDREL", "STATUS", e.status});
  return BefehlsFehler(e.meldung, {"TANDREL", "FEHLER"});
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
  ctx_ = Wort::liste({"root", werte.root, "API", werte.api, "BASIS", werte.basis, "farben", Wort::liste(farben),
                      "MONO", Wort::liste({werte.mono_familie, werte.mono_groesse}), "fetch", fetch_cmd, "store",
                      store_cmd, "load", load_cmd, "fetch_json", fetch_json_cmd, "fetch_async", fetch_async_cmd,
                      "json_text", json_text_cmd});
}

PluginKontext::~PluginKontext() {
  for (const std::string& name : befehle_) tk_.befehl_loeschen(name);
}

Json PluginKontext::_plugin_fetch(const std::string& endpunkt, const std::optional<std::string>& body_json) const {
  Anfrage a = anfrage_pruefen(endpunkt, body_json);
  Ergebnis e = dienst_->plugin_fetch(a.endpunkt, zustand_->token.lesen(), a.body);
  if (!e.ok()) throw als_fehler(e);
  return std::move(e.wert);
}

Wort PluginKontext::fetch_async(const Argumente& a) {
  argumente_pruefen(a, 2, 3, "fetch_async endpoint ?body? callback");
  const Wort callback = a.back();
  tk_.als_liste(callback);  // a callback that is no list fails now, not later
  Anfrage anfrage = anfrage_pruefen(text(a[0]), a.size() > 2 ? std::optional(text(a[1])) : std::nullopt);
  // The token is the one held now, like a blocking call would send it.
  auto arbeit = [dienst = dienst_, token = zustand_->token.lesen(), anfrage = std::move(anfrage)] {
    return dienst->plugin_fetch(anfrage.endpunkt, token, anfrage.body);
  };
  auto fertig = [this, callback](Ergebnis e) {
    std::vector<Wort> aufruf = tk_.als_liste(callback);
    if (e.ok()) {
      aufruf.insert(aufruf.end(), {Wort("ok"), json_als_tcl(e.wert), Wort(json_schreiben(e.wert))});
    } else {
      BefehlsFehler f = als_fehler(e);
      aufruf.insert(aufruf.end(), {Wort("fehler"), Wort(f.what()), Wort::liste(f.code)});
    }
    tk_.rufe_im_hintergrund(aufruf);
  };
  if (!im_hintergrund<Ergebnis>(*pool_, Auftraggeber::plugin, tk_.ui(), lebenszeichen_, std::move(arbeit),
                                std::move(fertig))) {
    throw BefehlsFehler(ueberlast_meldung(pool_->groessen().plugin_hoechstens), {"TANDREL", "UEBERLAST"});
  }
  return Wort("");
}

void PluginKontext::_plugin_store(const std::string& schluessel, const std::string& text) const {
  try {
    plugin_speichern(home_, schluessel, text);
  } catch (const PluginSpeicherFehler& e) {
    throw BefehlsFehler(e.what(), {"TANDREL", "STORE"});
  }
}

std::optional<Json> PluginKontext::_plugin_load(const std::string& schluessel) const { return plugin_laden(home_, schluessel); }

}  // namespace tandrel
