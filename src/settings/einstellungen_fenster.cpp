// The settings window's build, its guard and the provider keys.

#include "settings/einstellungen.hpp"

#include <algorithm>

#include "settings/auswahl_stil.hpp"
#include "settings/schluessel_liste.hpp"
#include "tk/bausteine.hpp"
#include "ui/dokument.hpp"
#include "ui/fokus.hpp"

namespace tandrel {
using tk::knopf;
using tk::label;
using tk::paar;
using tk::rahmen;

// Builds no window yet. tk and schrift are kept as references, so both must outlive this object.
Einstellungen::Einstellungen(tk::TkLayer& tk, const Schriften& schrift, EinstellungenUmgebung umgebung)
    : tk_(tk), schrift_(schrift), umgebung_(std::move(umgebung)) {}

// Opens the window, or raises the one already open. A new one starts without a stored hash or a
// shown update button, and asks the service for the providers only when a token is set.
void Einstellungen::_einstellungen() {
  // _win alone is not enough: the toolkit may have destroyed the window without passing through
  // fenster_schliessen, and then a new one is built.
  if (_win && tk_.existiert(*_win)) {
    tk_.rufe({"raise", *_win});
    tk_.rufe({"focus", "-force", *_win});
    return;
  }
  _erwarteter_hash->setzen("");
  knopf_gezeigt_ = false;
  fenster_bauen();
  // Tested after the build, because the message goes into key_msg, a label that fenster_bauen has
  // just made.
  if (umgebung_.zustand->token.lesen().empty()) {
    melden(key_msg, {"Erst im Hauptfenster den SCHLÜSSEL (Token) speichern.", ALARM});
    return;
  }
  _keys_laden();
}

// Creates the widgets from top to bottom and stores the names that later messages and results
// need. The provider rows are not made here; _keys_zeigen fills keys_box when the answer arrives.
void Einstellungen::fenster_bauen() {
  // The main window's class, so that the dock groups this window with it.
  const std::string w =
      tk_.widget("toplevel", ".", {"-class", tk_.rufe({"winfo", "class", "."}), "-background", INK});
  // Set before the rest is built: im_bildschirm_halten, called near the end, reads the name from
  // _win.
  _win = w;
  tk_.rufe({"wm", "title", w, EINSTELLUNGEN_TITEL});
  // No fixed height: the window follows what it holds (the provider list
  // arrives later, a message may wrap), within the screen, which Tk's maximum
  // size is by default.
  tk_.rufe({"wm", "minsize", w, 640, 1});
  // Near the main window's top, so that a list that grows downwards stays on the screen.
  tk_.rufe({"wm", "geometry", w,
            "+" + std::to_string(tk::als_zahl(tk_.rufe({"winfo", "rootx", "."})) + 40) + "+" +
                std::to_string(tk::als_zahl(tk_.rufe({"winfo", "rooty", "."})) + 20)});
  tk_.rufe({"wm", "protocol", w, "WM_DELETE_WINDOW", tk_.befehl(w, [this] { fenster_schliessen(); })});
  // Bound to the window's own tag, so it works wherever the focus is inside
  // it; an open drop-down list is a window of its own and closes first.
  tk_.binde(w, "<Escape>", [this](const tk::Ereignis&) {
    fenster_schliessen();
    return tk::Folge::abbrechen;
  });

  label(tk_, w, "PROVIDER-SCHLÜSSEL", schrift_.c9_fett, INK, SIGNAL, {"-anchor", "w", "-padx", 16, "-pady", paar(14, 0)});
  label(tk_, w, "Neue kostenlose KI-Quelle freischalten.", schrift_.c8, INK, DIM, {"-anchor", "w", "-padx", 16});
  keys_box = rahmen(tk_, w, INK, {"-fill", "x", "-padx", 16, "-pady", 6});
  const std::string form = rahmen(tk_, w, INK, {"-fill", "x", "-padx", 16, "-pady", 4});
  const std::string cap_provider = tk_.widget("label", form, {"-text", "Provider", "-font", schrift_.c8, "-background", INK, "-foreground", DIM});
  tk_.rufe({"grid", cap_provider, "-row", 0, "-column", 0, "-sticky", "w"});
  const std::string cap_key = tk_.widget("label", form, {"-text", "Key", "-font", schrift_.c8, "-background", INK, "-foreground", DIM});
  tk_.rufe({"grid", cap_key, "-row", 0, "-column", 1, "-sticky", "w"});

  // A global Tcl variable outlives the window, so it is emptied here; otherwise a choice from an
  // earlier window would remain and _keys_zeigen would not preselect the first provider.
  prov_var = "::tandrel_prov_var";
  tk_.rufe({"set", prov_var, ""});
  // Tk consults the option database when a widget is created, so the entries for the drop-down
  // list must be in place before the list is first opened.
  auswahl_stil_anlegen(tk_, schrift_);
  // Read-only, so the user picks from the values instead of typing; the list stays empty until
  // _keys_zeigen sets it.
  prov_menu = tk_.widget("ttk::combobox", form,
                         {"-textvariable", prov_var, "-state", "readonly", "-width", 13, "-font", schrift_.c9,
                          "-style", AUSWAHL_STIL});
  tk_.rufe({"grid", prov_menu, "-row", 1, "-column", 0, "-padx", paar(0, 8), "-sticky", "w"});
  // The bullets affect the display alone; the entry's get still returns the typed key.
  key_entry = tk_.widget("entry", form,
                         {"-show", "•", "-width", 34, "-relief", "flat", "-font", schrift_.MONO, "-background", PANEL,
                          "-foreground", BONE, "-insertbackground", SIGNAL, "-disabledbackground", PANEL});
  tk_.rufe({"grid", key_entry, "-row", 1, "-column", 1, "-ipady", 3, "-padx", paar(0, 8)});
  const std::string speichern = knopf(tk_, form, "Key speichern", schrift_.c9_fett, SIGNAL, INK,
                                      {"-activebackground", ACCENT2, "-activeforeground", INK},
                                      [this] { _key_speichern(); });
  tk_.rufe({"grid", speichern, "-row", 1, "-column", 2});
  // Takes the news of loading and saving keys, and also the error when a provider's link cannot be
  // opened.
  key_msg = label(tk_, w, "", schrift_.c8, INK, FAINT, {"-anchor", "w", "-fill", "x", "-padx", 16},
                  {"-wraplength", 600, "-justify", "left", "-anchor", "w"});

  rahmen(tk_, w, PANEL2, {"-fill", "x", "-padx", 16, "-pady", 12}, {"-height", 1});
  label(tk_, w, "VERSION & UPDATE", schrift_.c9_fett, INK, SIGNAL, {"-anchor", "w", "-padx", 16});
  const std::string zeile = rahmen(tk_, w, INK, {"-fill", "x", "-padx", 16, "-pady", 4});
  label(tk_, zeile, "Installiert: v" + std::to_string(VERSION), schrift_.MONO, INK, BONE, {"-side", "left"});
  const std::string pruefen = knopf(tk_, zeile, "auf Updates prüfen", schrift_.c8, PANEL, BONE,
                                    {"-activebackground", PANEL2, "-activeforeground", BONE},
                                    [this] { _update_pruefen(); });
  tk_.pack(pruefen, {"-side", "left", "-padx", 8});
  // Created but not placed in the row, which matches knopf_gezeigt_ being false when the window
  // opens.
  update_btn = knopf(tk_, zeile, "⬇ Update laden", schrift_.c9_fett, SIGNAL, INK,
                     {"-activebackground", ACCENT2, "-activeforeground", INK}, [this] { _update_laden(); });
  upd_msg = label(tk_, w, "", schrift_.c8, INK, FAINT, {"-anchor", "w", "-fill", "x", "-padx", 16, "-pady", 4},
                  {"-wraplength", 600, "-justify", "left", "-anchor", "w"});

  rahmen(tk_, w, PANEL2, {"-fill", "x", "-padx", 16, "-pady", 12}, {"-height", 1});
  label(tk_, w, "MELDUNGEN", schrift_.c9_fett, INK, SIGNAL, {"-anchor", "w", "-padx", 16});
  benachrichtigungen_var = "::tandrel_benachrichtigungen";
  // Set before the checkbutton exists, because Tk gives an unset variable the off value when it
  // creates the button. 1 and 0 are Tk's default on and off values.
  tk_.rufe({"set", benachrichtigungen_var, umgebung_.benachrichtigungen() ? 1 : 0});
  benachrichtigungen_knopf = tk_.widget(
      "checkbutton", w,
      {"-text", "Benachrichtigungen", "-variable", benachrichtigungen_var, "-font", schrift_.c9, "-background", INK,
       "-foreground", BONE, "-activebackground", INK, "-activeforeground", BONE, "-selectcolor", PANEL,
       "-highlightthickness", 0, "-borderwidth", 0, "-anchor", "w"});
  // Tk switches the variable before it runs the command, so the value read here is the new state,
  // not the one before the click.
  tk_.konfiguriere(benachrichtigungen_knopf, {"-command", tk_.befehl(benachrichtigungen_knopf, [this] {
                     umgebung_.benachrichtigungen_setzen(tk_.rufe({"set", benachrichtigungen_var}) == "1");
                   })});
  tk_.pack(benachrichtigungen_knopf, {"-anchor", "w", "-padx", 12, "-pady", paar(4, 0)});
  label(tk_, w, "Desktop-Meldung, wenn ein Lauf sein Urteil hat, während das Fenster im Hintergrund ist.", schrift_.c8,
        INK, DIM, {"-anchor", "w", "-padx", paar(38, 16)}, {"-wraplength", 560, "-justify", "left"});
  rahmen(tk_, w, PANEL2, {"-fill", "x", "-padx", 16, "-pady", 12}, {"-height", 1});
  label(tk_, w, "DARSTELLUNG", schrift_.c9_fett, INK, SIGNAL, {"-anchor", "w", "-padx", 16});
  kontrast_var = "::tandrel_hoher_kontrast";
  tk_.rufe({"set", kontrast_var, umgebung_.hoher_kontrast() ? 1 : 0});
  kontrast_knopf = tk_.widget("checkbutton", w,
                              {"-text",
                               "Hoher Kontrast",
                               "-variable",
                               kontrast_var,
                               "-font",
                               schrift_.c9,
                               "-background",
                               INK,
                               "-foreground",
                               BONE,
                               "-activebackground",
                               INK,
                               "-activeforeground",
                               BONE,
                               "-selectcolor",
                               PANEL,
                               "-highlightthickness",
                               0,
                               "-borderwidth",
                               0,
                               "-anchor",
                               "w"});
  // As with the notifications, the command reads the variable after Tk has switched it.
  tk_.konfiguriere(kontrast_knopf, {"-command", tk_.befehl(kontrast_knopf, [this] {
                                      umgebung_.hoher_kontrast_setzen(tk_.rufe({"set", kontrast_var}) == "1");
                                    })});
  tk_.pack(kontrast_knopf, {"-anchor", "w", "-padx", 12, "-pady", paar(4, 0)});
  label(tk_, w, "Kräftigere Farben für Texte, Ränder, Auswahl und Fokus; gilt sofort in allen Fenstern.", schrift_.c8,
        INK, DIM, {"-anchor", "w", "-padx", paar(38, 16)}, {"-wraplength", 560, "-justify", "left"});
  // Stays empty until vorlieben_gespeichert reports a failure; both switches share it.
  vorlieben_msg = label(tk_, w, "", schrift_.c8, INK, ALARM, {"-anchor", "w", "-fill", "x", "-padx", 16, "-pady", 4},
                        {"-wraplength", 600, "-justify", "left", "-anchor", "w"});

  // Measured once all the sections exist, since the requested height depends on them.
  im_bildschirm_halten();
  fokus_rand_ueberall(tk_, w);
  // The key is what the window is opened for; the focus waits there until
  // the window is shown.
  tk_.rufe({"focus", key_entry});
}

// Needs an open window, as it dereferences _win unchecked. It runs after the build and again when
// provider rows have changed the height. With the main window at 500, the planned top is 520; a
// height of 600 plus 40 for the title bar ends at 1160, so on a screen of 1080 the window moves up
// to 440.
void Einstellungen::im_bildschirm_halten() {
  const std::string w = *_win;
  // Tk works out requested sizes when idle; without this, reqheight would not yet count widgets
  // packed just before.
  tk_.rufe({"update", "idletasks"});
  const int hoehe = tk::als_zahl(tk_.rufe({"winfo", "reqheight", w}));
  const int bildschirm = tk::als_zahl(tk_.rufe({"winfo", "screenheight", w}));
  // The window manager's title bar comes on top of the window's own height.
  constexpr int TITELLEISTE = 40;
  // The same 20 as in fenster_bauen, and likewise the 40 to the side below; change them together,
  // or the test is made for another place than the one the window was given.
  const int y = tk::als_zahl(tk_.rufe({"winfo", "rooty", "."})) + 20;
  if (y + hoehe + TITELLEISTE <= bildschirm) return;
  // A window taller than the screen starts at 0, so its top stays in reach and the overflow is at
  // the bottom.
  tk_.rufe({"wm", "geometry", w,
            "+" + std::to_string(tk::als_zahl(tk_.rufe({"winfo", "rootx", "."})) + 40) + "+" +
                std::to_string(std::max(0, bildschirm - hoehe - TITELLEISTE))});
}

// Goes through _ui because the answer may come after the window was closed. Success clears the
// text of an earlier failure.
void Einstellungen::vorlieben_gespeichert(bool gespeichert) {
  _ui([&] {
    tk_.konfiguriere(vorlieben_msg,
                     {"-text", gespeichert ? "" : "Einstellung nicht gespeichert: gilt nur bis zum Beenden"});
  });
}

// A second call finds _win empty and does nothing.
void Einstellungen::fenster_schliessen() {
  if (!_win) return;
  // Copied, because the reset frees the string. Forgetting the window before destroying it means
  // that anything run during the destruction and guarded by _ui already finds no window.
  const std::string w = *_win;
  _win.reset();
  if (tk_.existiert(w)) tk_.rufe({"destroy", w});
}

// Taking the focus lets Tab reach the label; the key bindings work only while it has the focus.
void Einstellungen::verweis(const std::string& lbl, const std::string& adresse) {
  // Drawn as links are: underlined, in BLUE.
  tk_.konfiguriere(lbl, {"-cursor", "hand2", "-takefocus", 1, "-foreground", BLUE, "-font", schrift_.c8_verweis});
  // Holds its own copy of adresse, since the handler runs long after the caller's row data is
  // gone.
  const auto oeffnen = [this, adresse](const tk::Ereignis&) {
    // The launcher throws when it cannot start; caught here, the reason appears in the window
    // instead of leaving the event handler.
    try {
      umgebung_.browser(adresse);
    } catch (const std::exception& e) {
      melden(key_msg, {e.what(), ALARM});
    }
    return tk::Folge::abbrechen;
  };
  for (const char* ereignis : {"<Button-1>", "<Return>", "<KP_Enter>", "<space>"}) tk_.binde(lbl, ereignis, oeffnen);
}

// Runs fn at once, before returning, so callers may capture locals by reference. Only toolkit
// errors are swallowed; any other exception passes through to the caller.
void Einstellungen::_ui(const std::function<void()>& fn) {
  if (!_win || !tk_.existiert(*_win)) return;
  try {
    fn();
  } catch (const tk::TkFehler&) {
    // The widget went away between the test and the call; nothing to show then.
  }
}

// Has no guard of its own: the label must exist, so results that arrive later are reported from
// inside _ui.
void Einstellungen::melden(const std::string& lbl, const Meldung& m) {
  tk_.konfiguriere(lbl, {"-text", m.text, "-foreground", m.farbe});
}

// The work on the pool captures the shared state and service, not this, so it can finish even if
// the settings object is gone; the second function touches widgets and runs on the UI thread.
void Einstellungen::_keys_laden() {
  im_hintergrund_<Ergebnis>(
      [zustand = umgebung_.zustand, dienst = umgebung_.dienst] {
        // The token is read when the request is made, not when it is queued, so a token changed in
        // between is used.
        return dienst->get_json(dienst_pfade::KEYS, zustand->token.lesen());
      },
      [this](Ergebnis e) {
        if (e.ok()) {
          _keys_zeigen(e.wert);
        } else {
          _ui([&] { melden(key_msg, keys_laden_fehler(e)); });
        }
      });
}

// Replaces the list completely, so it can run again after each saved key. It is called outside _ui
// and therefore makes the window test itself.
void Einstellungen::_keys_zeigen(const Json& dokument) {
  if (!_win || !tk_.existiert(*_win)) return;
  for (const std::string& kind : tk_.rufe_liste({"winfo", "children", keys_box})) tk_.rufe({"destroy", kind});
  const ProviderListe liste = provider_liste(dokument);
  std::vector<tk::Wort> namen(liste.namen.begin(), liste.namen.end());
  tk_.konfiguriere(prov_menu, {"-values", tk::Wort::liste(namen)});
  // Preselects the first provider only when nothing is chosen; a reload after saving keeps the
  // user's choice.
  if (!liste.namen.empty() && tk_.rufe({"set", prov_var}).empty()) tk_.rufe({"set", prov_var, liste.namen.front()});
  for (const ProviderZeile& z : liste.zeilen) {
    const std::string reihe = rahmen(tk_, keys_box, INK, {"-fill", "x"});
    label(tk_, reihe, z.kopf, schrift_.MONO, INK, z.farbe, {"-side", "left"});
    const std::string hinweis = label(tk_, reihe, z.hinweis, schrift_.c8, INK, DIM, {"-side", "left", "-padx", 8});
    // Every hint keeps room for the outline, so rows with and without a link are equally high.
    fokus_rand(tk_, hinweis, INK);
    if (!z.adresse.empty()) verweis(hinweis, z.adresse);
  }
  // The new rows may have pushed the lower end below the screen.
  im_bildschirm_halten();
}

// Checks the input on the UI thread and hands copies to the worker. A refused input leaves the
// field editable.
void Einstellungen::_key_speichern() {
  const std::string provider = ohne_rand(tk_.rufe({"set", prov_var}));
  const std::string key = ohne_rand(tk_.rufe({key_entry, "get"}));
  if (provider.empty() || key.empty()) {
    melden(key_msg, {"Provider + Key nötig.", FAINT});
    return;
  }
  if (umgebung_.zustand->token.lesen().empty()) {
    melden(key_msg, {"Erst den SCHLÜSSEL (Token) speichern.", ALARM});
    return;
  }
  // Locked while the request runs, so the key on show stays the one being saved; the answer
  // unlocks it.
  tk_.konfiguriere(key_entry, {"-state", "disabled"});
  melden(key_msg, {"speichere…", DIM});
  _key_speichern_thread(provider, key);
}

void Einstellungen::_key_speichern_thread(const std::string& provider, const std::string& key) {
  im_hintergrund_<Ergebnis>(
      [zustand = umgebung_.zustand, dienst = umgebung_.dienst, provider, key] {
        Json body = Json::object();
        body["provider"] = provider;
        body["key"] = key;
        return dienst->post_json(dienst_pfade::KEY, zustand->token.lesen(), body);
      },
      [this, provider](Ergebnis e) {
        // Made outside _ui because it is needed again below, after the guarded part.
        const Meldung m = key_speichern_meldung(e, provider);
        _ui([&] {
          // Must come before the delete: Tk ignores changes to a disabled entry.
          tk_.konfiguriere(key_entry, {"-state", "normal"});
          // The message's colour decides: SIGNAL empties the field, any other leaves the typed key
          // there for another try.
          if (m.farbe == SIGNAL) tk_.rufe({key_entry, "delete", 0, "end"});
          melden(key_msg, m);
        });
        // _ui does not tell whether it ran, so the window is tested again before the list is
        // fetched anew.
        if (m.farbe == SIGNAL && _win && tk_.existiert(*_win)) _keys_laden();
      });
}

}  // namespace tandrel
