#include "commands/chat.hpp"

#include <utility>
#include <vector>

#include "tk/bausteine.hpp"
#include "ui/dokument.hpp"
#include "ui/fehlertext.hpp"
#include "ui/hintergrund.hpp"

namespace tandrel {

using tk::label;
using tk::paar;
using tk::rahmen;

ChatAnsicht::ChatAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::shared_ptr<GeteilterZustand> zustand,
                         std::shared_ptr<Dienst> dienst, std::shared_ptr<ArbeitsPool> pool,
                         std::weak_ptr<const void> lebenszeichen)
    : tk_(tk),
      schrift_(schrift),
      leer_(tk, schrift),
      zustand_(std::move(zustand)),
      dienst_(std::move(dienst)),
      pool_(std::move(pool)),
      lebenszeichen_(std::move(lebenszeichen)) {}

void ChatAnsicht::_build_chat(const std::string& p) {
  const Schriften& s = schrift_;
  const std::string kopf = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 16, "-pady", paar(8, 4)});
  label(tk_, kopf, "DIREKT-CHAT  mit dem Tandrel", s.c9_fett, INK, SIGNAL, {"-side", "left"});
  _chat_model_lbl = label(tk_, kopf, "", s.c8, INK, FAINT, {"-side", "right"});

  leer_.bauen(p);
  const std::string verlauf =
      rahmen(tk_, p, INK, {"-fill", "both", "-expand", 1, "-padx", 16, "-pady", paar(0, 4)});
  _chat_text = tk_.widget("text", verlauf,
                          {"-state", "disabled", "-wrap", "word", "-borderwidth", 0, "-font", s.MONO, "-background",
                           "#0b0b0e", "-foreground", BONE});
  const std::string leiste = tk_.widget("ttk::scrollbar", verlauf,
                                        {"-orient", "vertical", "-command", tk::Wort::liste({_chat_text, "yview"})});
  // The bar before the text, the input row before the messages: a small
  // window shortens the messages, never the bar or the row one types in.
  tk_.pack(leiste, {"-side", "right", "-fill", "y"});
  tk_.pack(_chat_text, {"-side", "left", "-fill", "both", "-expand", 1});
  tk_.konfiguriere(_chat_text, {"-yscrollcommand", tk::Wort::liste({leiste, "set"})});

  const std::string eingabe =
      rahmen(tk_, p, INK, {"-side", "bottom", "-fill", "x", "-padx", 16, "-pady", paar(0, 12), "-before", verlauf});
  _chat_entry = tk_.widget("entry", eingabe, {"-relief", "flat", "-font", s.MONO, "-background", PANEL,
                                              "-foreground", BONE, "-insertbackground", SIGNAL});
  tk_.pack(_chat_entry, {"-side", "left", "-fill", "x", "-expand", 1, "-ipady", 5, "-padx", paar(0, 8)});
  _chat_btn = tk::knopf(tk_, eingabe, "senden ▸", s.c9_fett, SIGNAL, INK, {"-activebackground", "#a3e635"},
                        [this] { _chat_senden(); });
  tk_.pack(_chat_btn, {"-side", "left"});
  const std::string leeren =
      tk::knopf(tk_, eingabe, "leeren", s.c8, PANEL2, DIM, {"-activeforeground", BONE}, [this] { _chat_leeren(); });
  tk_.pack(leeren, {"-side", "left", "-padx", paar(6, 0)});

  tk_.binde(_chat_entry, "<Return>", [this](const tk::Ereignis&) {
    _chat_senden();
    return tk::Folge::weiter;
  });

  tk_.rufe({_chat_text, "tag", "configure", "ich", "-foreground", SIGNAL, "-font", s.c9_fett});
  tk_.rufe({_chat_text, "tag", "configure", "tandrel", "-foreground", TEAL, "-font", s.c9_fett});
  tk_.rufe({_chat_text, "tag", "configure", "body", "-foreground", BONE, "-font", s.MONO});
  tk_.rufe({_chat_text, "tag", "configure", "meta", "-foreground", FAINT, "-font", s.c7});
  tk_.rufe({_chat_text, "tag", "configure", "warten", "-foreground", DIM, "-font", s.c9_kursiv});
  leer_.zeigen(LEER_CHAT);
}

void ChatAnsicht::_chat_append(const std::string& rolle, const std::string& text, const std::string& meta) {
  eintragen("end", rolle, text, meta);
}

void ChatAnsicht::eintragen(const std::string& index, const std::string& rolle, const std::string& text,
                            const std::string& meta, const std::string& eigener_tag) {
  // One insert per entry: text and tag list alternate; the empty list leaves a line untagged.
  tk::Woerter einfuegen{_chat_text, "insert", index};
  if (rolle == "warten") {
    const tk::Wort tags = eigener_tag.empty() ? tk::Wort("warten") : tk::Wort::liste({"warten", eigener_tag});
    einfuegen.insert(einfuegen.end(), {text + "\n\n", tags});
  } else {
    einfuegen.insert(einfuegen.end(), {rolle == "ich" ? "Du:\n" : "Tandrel:\n", rolle});
    einfuegen.insert(einfuegen.end(), {ohne_rand(text) + "\n", "body"});
    if (!meta.empty()) einfuegen.insert(einfuegen.end(), {meta + "\n", "meta"});
    einfuegen.insert(einfuegen.end(), {"\n", ""});
  }
  leer_.zeigen(std::nullopt);
  tk_.konfiguriere(_chat_text, {"-state", "normal"});
  tk_.rufe(einfuegen);
  tk_.konfiguriere(_chat_text, {"-state", "disabled"});
  tk_.rufe({_chat_text, "see", "end"});
}

void ChatAnsicht::_chat_leeren() {
  tk_.konfiguriere(_chat_text, {"-state", "normal"});
  tk_.rufe({_chat_text, "delete", "1.0", "end"});
  tk_.konfiguriere(_chat_text, {"-state", "disabled"});
  tk_.konfiguriere(_chat_model_lbl, {"-text", ""});
  leer_.zeigen(LEER_CHAT);
}

void ChatAnsicht::_chat_senden() {
  // The button is disabled meanwhile; Return obeys it too, so a message is never sent twice by accident.
  if (laufend_ > 0) return;
  const std::string text = ohne_rand(tk_.rufe({_chat_entry, "get"}));
  if (text.empty()) return;
  if (zustand_->token.lesen().empty()) {
    _chat_append("warten", CHAT_OHNE_TOKEN);
    return;
  }
  tk_.rufe({_chat_entry, "delete", 0, "end"});
  _chat_austausch(text);
}

void ChatAnsicht::_chat_austausch(const std::string& text) {
  ++laufend_;
  tk_.konfiguriere(_chat_btn, {"-state", "disabled"});
  _chat_append("ich", text);
  // The waiting line's own tag lets the completion replace exactly this line,
  // whatever else the transcript holds by then.
  const std::string warte_tag = "austausch_" + std::to_string(++naechster_austausch_);
  eintragen("end", "warten", CHAT_WARTET, "", warte_tag);

  // The worker holds its own shares of the service link and the token holder;
  // the completion touches this view only while its owner lives.
  im_hintergrund<ChatAusgang>(
      *pool_, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [dienst = dienst_, zustand = zustand_, text] { return _chat_thread(*dienst, zustand->token.lesen(), text); },
      [this, warte_tag](ChatAusgang a) {
        _chat_fertig(a.text, a.meta, a.fehler, warte_tag);
        if (a.abgelehnt && schluessel_abgelehnt) schluessel_abgelehnt();
      });
}

ChatAusgang chat_ausgang(const Ergebnis& e) {
  if (auto fehler = fehlertext(e, CHAT_FEHLER_ZEICHEN)) return {*fehler, "", true, e.ist_status() && e.status == 401};
  // Members of another type than text show in their text form.
  const std::string antwort = text_wenn_fehlend(feld(e.wert, "antwort"), "");
  const std::string model = text_wenn_fehlend(feld(e.wert, "model"), "");
  const std::string prov = text_wenn_fehlend(feld(e.wert, "provider"), "");
  return {antwort, "  [" + prov + " / " + model + "]", false};
}

ChatAusgang ChatAnsicht::_chat_thread(const Dienst& dienst, const std::string& token, const std::string& text) {
  // Nothing may escape a detached thread; the text of an exception is no message for the user.
  try {
    Json body = Json::object();
    body["text"] = text;
    return chat_ausgang(dienst.post_json(dienst_pfade::CHAT, token, body));
  } catch (...) {
    return {"Anfrage fehlgeschlagen", "", true};
  }
}

void ChatAnsicht::_chat_fertig(const std::string& text, const std::string& meta, bool fehler,
                               const std::string& warte_tag) {
  if (laufend_ > 0 && --laufend_ == 0) tk_.konfiguriere(_chat_btn, {"-state", "normal"});
  // Clearing the transcript takes the waiting line with it; the outcome then goes to the end.
  std::string index = "end";
  const std::vector<std::string> bereich = tk_.rufe_liste({_chat_text, "tag", "ranges", warte_tag});
  if (bereich.size() == 2) {
    tk_.konfiguriere(_chat_text, {"-state", "normal"});
    tk_.rufe({_chat_text, "delete", bereich[0], bereich[1]});
    tk_.konfiguriere(_chat_text, {"-state", "disabled"});
    index = bereich[0];
  }
  tk_.rufe({_chat_text, "tag", "delete", warte_tag});
  // An error note looks like a waiting line but has no tag of its own: no completion ever removes it.
  if (fehler) {
    eintragen(index, "warten", "Fehler: " + text, "");
  } else {
    eintragen(index, "tandrel", text, meta);
  }
  if (!fehler) tk_.konfiguriere(_chat_model_lbl, {"-text", ohne_rand(meta)});
  tk_.rufe({"focus", _chat_entry});
}

}  // namespace tandrel
