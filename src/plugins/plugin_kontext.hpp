#pragma once
// What the console offers its plug-ins: the context `ctx` handed to every
// `build`, and the Tcl commands behind its services. The commands live in
// ::tandrel and are removed with this object.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugins/plugin_antworten.hpp"
#include "service/dienst.hpp"
#include "service/geteilter_zustand.hpp"
#include "tk/tcl_abbau.hpp"
#include "tk/tk_layer.hpp"
#include "ui/arbeits_pool.hpp"

namespace tandrel {

// What one answer to a plug-in may hold: beyond it, fetch, fetch_json and
// fetch_async fail with the code TANDREL ZU_GROSS, so that no answer holds the
// UI thread long while it becomes Tcl values. The size cap in bytes is
// PLUGIN_MAX_ANTWORT_BYTES of the service link.
inline constexpr std::size_t PLUGIN_MAX_WERTE = 500'000;
inline constexpr const char* PLUGIN_TEXT_ZU_GROSS = "Antwort zu groß (höchstens 8 MiB und 500000 JSON-Werte)";
// fetch_async without a key sends nothing and fails with TANDREL TOKEN.
inline constexpr const char* PLUGIN_TEXT_OHNE_TOKEN = "Kein Schlüssel gespeichert";

// The plain values of ctx, in their order.
struct KontextWerte {
  std::string root;
  std::string api;
  std::string basis;
  std::vector<std::pair<std::string, std::string>> farben;  // name → colour, in order
  std::string mono_familie;
  int mono_groesse = 9;
};

class PluginKontext {
 public:
  // fetch_async runs its calls on pool, as a plug-in's share of it.
  PluginKontext(tk::TkLayer& tk, KontextWerte werte, std::shared_ptr<Dienst> dienst,
                std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<ArbeitsPool> pool,
                std::filesystem::path home);
  ~PluginKontext();
  PluginKontext(const PluginKontext&) = delete;
  PluginKontext& operator=(const PluginKontext&) = delete;

  // The dict handed to every plug-in's build: root, API, BASIS, farben, MONO,
  // fetch, store, load, then fetch_json, fetch_async and json_text.
  const tk::Wort& ctx() const { return ctx_; }

  // The services as the commands run them; each throws tk::BefehlsFehler.
  JsonRoh _plugin_fetch(const std::string& endpunkt, const std::optional<std::string>& body_json) const;
  void _plugin_store(const std::string& schluessel, const std::string& text) const;
  std::optional<JsonRoh> _plugin_load(const std::string& schluessel) const;

  // Answers of fetch_async that arrived and wait for their callback: the
  // first being built into Tcl values, the others behind it.
  std::size_t zustellungen_offen() const { return zustellungen_.size(); }

  // What one turn of the event loop builds of answers and takes apart of
  // replaced ones, in the steps of tk::VorlageBau and tk::TclAbbau: about
  // 1 to 4 ms of the UI thread.
  static constexpr std::size_t SCHEIBE = 8192;

 private:
  struct Zustellung;
  tk::Wort fetch_async(const tk::Argumente& argumente);
  // Builds, calls back and takes apart for a turn's slice, and plans the next turn if work is left.
  void zustellen_weiter();
  void zustellen(Zustellung& z);
  // Hands a kept answer that is no longer kept to the slice-wise freeing.
  void ausgedient(const GehalteneAntwort& g);

  tk::TkLayer& tk_;
  std::shared_ptr<Dienst> dienst_;
  std::shared_ptr<GeteilterZustand> zustand_;
  std::shared_ptr<ArbeitsPool> pool_;
  std::filesystem::path home_;
  std::vector<std::string> befehle_;
  tk::Wort ctx_;
  GehalteneAntworten gehalten_;
  // For each fetch_async in flight whose call has an answer kept: that
  // answer, as it was when the call went out, in case the same bytes come
  // back. Held here, not in the call's closure, which may end on a worker.
  std::map<std::uint64_t, GehalteneAntwort> erwartet_;
  std::uint64_t naechster_aufruf_ = 0;
  // Callbacks run in the order their answers arrived, each once its value is whole.
  std::deque<std::unique_ptr<Zustellung>> zustellungen_;
  // Replaced answers, let go of a slice at a time.
  tk::TclAbbau abbau_;
  std::optional<tk::TimerId> naechste_scheibe_;
  // Answers of fetch_async are handed over only while this lives.
  std::shared_ptr<const int> lebenszeichen_ = std::make_shared<const int>(0);
};

}  // namespace tandrel
