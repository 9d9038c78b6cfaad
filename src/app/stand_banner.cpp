// The banner above every tab while the data are not current, the time beside
// the tab title, the marks on the live views, and the refused key at the key
// row. The refresh plan decides all of it; this only applies it.

#include <algorithm>

#include "app/tandrel_client.hpp"
#include "service/refresh_plan.hpp"
#include "tk/bausteine.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
#include "views/autobahn_ansicht.hpp"
#include "views/belegschaft_ansicht.hpp"
#include "views/schwarm_ansicht.hpp"

namespace tandrel {
namespace {

// The banner's padding inside its frame, left and right.
constexpr int BANNER_RAND = 12;

}  // namespace

void TandrelClient::banner_bauen(const std::string& inhalt) {
  // The frame keeps the banner's place above the title row; while it holds
  // nothing it takes no height.
  const std::string huelle = tk::rahmen(tk_, inhalt, INK, {"-fill", "x", "-padx", 22});
  fenster_.banner = tk_.widget("label", huelle,
                               {"-text", "", "-font", schrift.c9_fett, "-background", PANEL, "-foreground", ALARM,
                                "-anchor", "w", "-justify", "left", "-padx", BANNER_RAND, "-pady", 6});
  // The whole failure is shown: it wraps at the banner's real width, however
  // narrow the window, and the banner grows by the lines it needs.
  tk::umbruch_an_breite(tk_, fenster_.banner);
}

void TandrelClient::stand_zeigen(const StandHinweis& h) {
  const std::string& banner = fenster_.banner;
  if (h.banner.empty()) {
    tk_.rufe({"pack", "forget", banner});
  } else {
    // Until the banner's first <Configure>, the width its frame has now,
    // so that a long text never asks for a window as wide as itself.
    const std::string huelle = tk_.rufe({"winfo", "parent", banner});
    const int breite = std::stoi(tk_.rufe({"winfo", "width", huelle})) - 2 * BANNER_RAND;
    tk_.konfiguriere(banner, {"-text", h.banner, "-wraplength", std::max(breite, 400)});
    if (tk_.rufe({"winfo", "manager", banner}).empty()) tk_.pack(banner, {"-fill", "x", "-pady", tk::paar(10, 0)});
  }
  tk_.konfiguriere(fenster_.stand, {"-text", h.stand});
  schwarm_->veraltet_zeigen(h.veraltet);
  // Hidden views not built yet take the mark when they are.
  veraltet_ = h.veraltet;
  if (tabs_gebaut_) {
    autobahn_->veraltet_zeigen(h.veraltet);
    belegschaft_->veraltet_zeigen(h.veraltet);
  }

  if (h.schluessel_abgelehnt) {
    schluessel_abgelehnt_zeigen();
  } else if (tk_.cget(fenster_.tok_msg, "-text") == SCHLUESSEL_ABGELEHNT) {
    tk_.konfiguriere(fenster_.tok_msg, {"-text", ""});
  }
}

void TandrelClient::schluessel_abgelehnt_zeigen() {
  tk_.konfiguriere(fenster_.tok_msg, {"-text", SCHLUESSEL_ABGELEHNT, "-foreground", ALARM});
  // A save's clearing that is still to come must not take this away.
  ++*_tok_fehler;
  tk_.rufe({"focus", fenster_.tok_entry});
}

}  // namespace tandrel
