// The settings window's lower section: the version check, the download with
// its tests, and the hand-over to the restart script.

#include <cstdio>

#include "settings/einstellungen.hpp"
#include "settings/update_datei.hpp"
#include "text/utf8.hpp"

namespace tandrel {
namespace {

// What the download worker hands back.
struct LadeAusgang {
  enum class Art { fehlgeschlagen, start_fehlgeschlagen, gestartet };
  Art art = Art::fehlgeschlagen;
  std::string meldung;
};

// "lade Update… 42 %" while the length is known, else the megabytes so far.
std::string fortschritt_text(std::int64_t empfangen, std::int64_t gesamt) {
  char puffer[64];
  if (gesamt > 0) {
    std::snprintf(puffer, sizeof puffer, "lade Update… %d %%", static_cast<int>(empfangen * 100 / gesamt));
  } else {
    std::snprintf(puffer, sizeof puffer, "lade Update… %.1f MB", static_cast<double>(empfangen) / 1e6);
  }
  return puffer;
}

}  // namespace

void Einstellungen::_update_pruefen() {
  _erwarteter_hash->setzen("");
  melden(upd_msg, {"prüfe…", DIM});
  _update_pruefen_thread();
}

void Einstellungen::_update_pruefen_thread() {
  im_hintergrund_<std::pair<Ergebnis, UpdateMetaErgebnis>>(
      [zustand = umgebung_.zustand, dienst = umgebung_.dienst, hash = _erwarteter_hash] {
        Ergebnis e = dienst->get_json(dienst_pfade::UPDATE_META, zustand->token.lesen());
        UpdateMetaErgebnis meta;
        if (e.ok()) meta = update_meta_lesen(e.wert);
        // Set here, on the worker, so a download that runs meanwhile reads the new digest.
        // Only an offered update leaves a digest: after any other outcome the update
        // button is gone, and a download must not find a digest that nothing offered.
        const bool angeboten = meta.meta && pruef_anzeige(*meta.meta, VERSION).knopf_zeigen;
        hash->setzen(angeboten ? meta.meta->sha256 : "");
        return std::pair{std::move(e), std::move(meta)};
      },
      [this](std::pair<Ergebnis, UpdateMetaErgebnis> ausgang) {
        // Plain references: clang 14 cannot capture structured bindings.
        const Ergebnis& e = ausgang.first;
        const UpdateMetaErgebnis& meta = ausgang.second;
        _ui([&] {
          // A check that offers nothing takes back an earlier offer.
          if (!e.ok()) {
            update_knopf_verbergen();
            return melden(upd_msg, pruef_fehler(e));
          }
          if (!meta.meta) {
            update_knopf_verbergen();
            return melden(upd_msg, pruef_fehler_text(meta.meldung));
          }
          const PruefAnzeige anzeige = pruef_anzeige(*meta.meta, VERSION);
          melden(upd_msg, anzeige.meldung);
          if (anzeige.knopf_zeigen) {
            update_knopf_zeigen();
          } else {
            update_knopf_verbergen();
          }
        });
      });
}

void Einstellungen::update_knopf_zeigen() {
  if (knopf_gezeigt_) return;
  tk_.pack(update_btn, {"-side", "left", "-padx", 8});
  knopf_gezeigt_ = true;
}

void Einstellungen::update_knopf_verbergen() {
  if (!knopf_gezeigt_) return;
  tk_.rufe({"pack", "forget", update_btn});
  knopf_gezeigt_ = false;
}

void Einstellungen::_update_laden() {
  if (!umgebung_.verteilt) {
    melden(upd_msg, {NUR_VERTEILT, FAINT});
    return;
  }
  // Two downloads would write the same file; the second one waits for the user.
  if (laedt_) {
    melden(upd_msg, {"Update wird bereits geladen…", DIM});
    return;
  }
  laedt_ = true;
  melden(upd_msg, {"lade Update…", DIM});
  _update_laden_thread();
}

void Einstellungen::_update_laden_thread() {
  auto ui = tk_.ui();
  std::weak_ptr<const void> lebenszeichen = lebenszeichen_;
  // Progress reaches the label from the worker, through the UI queue, only
  // when its text changes.
  auto fortschritt = [this, ui, lebenszeichen, letzter = std::string()](std::int64_t empfangen,
                                                                        std::int64_t gesamt) mutable {
    std::string text = fortschritt_text(empfangen, gesamt);
    if (text == letzter) return;
    letzter = text;
    ui->post([this, lebenszeichen, text] {
      if (lebenszeichen.lock() && laedt_) _ui([&] { melden(upd_msg, {text, DIM}); });
    });
  };
  im_hintergrund_<LadeAusgang>(
      [dienst = umgebung_.dienst, hash = _erwarteter_hash, exe = umgebung_.exe, neustart = umgebung_.neustart,
       fortschritt = std::move(fortschritt)]() mutable {
        NeustartDateien dateien;
        try {
          dateien = neustart_dateien(exe.empty() ? laufende_exe() : exe);
        } catch (const std::exception& e) {
          return LadeAusgang{LadeAusgang::Art::fehlgeschlagen, kuerze(e.what(), 60)};
        }
        Ergebnis e = dienst->download(std::move(fortschritt));
        if (!e.ok()) {
          neu_entfernen(dateien.neu);
          return LadeAusgang{LadeAusgang::Art::fehlgeschlagen, fehlermeldung(e, 60)};
        }
        // The digest is read once, after the whole body has arrived.
        if (auto fehler = update_pruefen_und_schreiben(e.bytes, hash->lesen(), dateien.neu)) {
          return LadeAusgang{LadeAusgang::Art::fehlgeschlagen, kuerze(*fehler, 60)};
        }
        try {
          neustart(dateien);
        } catch (const std::exception& x) {
          return LadeAusgang{LadeAusgang::Art::start_fehlgeschlagen, kuerze(x.what(), 50)};
        }
        return LadeAusgang{LadeAusgang::Art::gestartet, ""};
      },
      [this](LadeAusgang a) {
        laedt_ = false;
        switch (a.art) {
          case LadeAusgang::Art::fehlgeschlagen:
            _ui([&] { melden(upd_msg, {"Update fehlgeschlagen: " + a.meldung, ALARM}); });
            break;
          case LadeAusgang::Art::start_fehlgeschlagen:
            _ui([&] { melden(upd_msg, {"Update-Start fehlgeschlagen: " + a.meldung, ALARM}); });
            break;
          case LadeAusgang::Art::gestartet:
            _ui([&] { melden(upd_msg, {"Update geladen — starte neu…", SIGNAL}); });
            // Outside the guard: the program ends even when the window is closed.
            tk_.nach(std::chrono::milliseconds(1000), umgebung_.beenden);
            break;
        }
      });
}

}  // namespace tandrel
