// The key row: saving the access token typed into the masked entry.

#include "app/tandrel_client.hpp"
#include "files/token_datei.hpp"
#include "service/geteilter_zustand.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

std::string ohne_leerzeichen_rand(const std::string& text) {
  const char* leer = " \t\n\r\f\v";
  std::size_t anfang = text.find_first_not_of(leer);
  if (anfang == std::string::npos) return {};
  std::size_t ende = text.find_last_not_of(leer);
  return text.substr(anfang, ende - anfang + 1);
}

}  // namespace

void TandrelClient::_token_speichern() {
  std::string neu = ohne_leerzeichen_rand(tk_.rufe({fenster_.tok_entry, "get"}));
  zustand->token.setzen(neu);
  _status_nach_token(neu);
  // The new token applies for this run even when the file cannot be written;
  // the row then says so instead of claiming success.
  if (token_speichern(CFG(), neu)) {
    tk_.konfiguriere(fenster_.tok_msg, {"-text", "gespeichert ✓", "-foreground", SIGNAL});
  } else {
    tk_.konfiguriere(fenster_.tok_msg, {"-text", "nicht gespeichert ✗", "-foreground", ALARM});
    // The failure text must stay readable for its full 2000 ms, so the
    // clearings that earlier saves scheduled no longer apply.
    ++*_tok_fehler;
  }
  // Each save clears the message 2000 ms later, unless a failure came since.
  tk_.nach(std::chrono::milliseconds(2000), [&tk = tk_, msg = fenster_.tok_msg, fehler = _tok_fehler, stand = *_tok_fehler] {
    if (*fehler == stand && tk.existiert(msg)) tk.konfiguriere(msg, {"-text", ""});
  });
}

void TandrelClient::_status_nach_token(const std::string& token) {
  if (token.empty()) {
    tk_.konfiguriere(fenster_.status, {"-text", STATUS_SCHLUESSEL_FEHLT, "-foreground", DIM});
  } else if (tk_.rufe({fenster_.status, "cget", "-text"}) == STATUS_SCHLUESSEL_FEHLT) {
    // The poller takes the key at its next pass; until its first answer the
    // line says that it is connecting, not that the key is missing.
    tk_.konfiguriere(fenster_.status, {"-text", STATUS_VERBINDE, "-foreground", DIM});
  }
}

}  // namespace tandrel
