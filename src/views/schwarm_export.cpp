// The swarm view's export: asks where to write and hands rendering and
// writing to a worker, so that a large run or a slow disk never holds up the
// window. What is written is decided in lauf_export, without a display.

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <utility>

#include "text/ortszeit.hpp"
#include "text/pfad.hpp"
#include "ui/hintergrund.hpp"
#include "views/anzeige.hpp"
#include "views/lauf_export.hpp"
#include "views/schwarm_ansicht.hpp"

namespace tandrel {
namespace {

// Today's local date as YYYY-MM-DD, for the offered file name.
std::string heutiges_datum() { return ortszeit_text(std::time(nullptr), "%Y-%m-%d"); }

}  // namespace

void SchwarmAnsicht::dokument_merken(DokumentPtr dokument) {
  DokumentPtr alt = std::exchange(dokument_, std::move(dokument));
  if (!alt || alt.use_count() != 1 || !pool_) return;
  // Rejected by a full queue, the task and with it the document end here.
  pool_->einreihen(Auftraggeber::nutzer, [alt = std::move(alt)]() mutable { alt.reset(); });
}

void SchwarmAnsicht::arbeit_geben(std::shared_ptr<ArbeitsPool> pool, std::weak_ptr<const void> lebenszeichen) {
  pool_ = std::move(pool);
  lebenszeichen_ = std::move(lebenszeichen);
  if (!speicherort) {
    speicherort = [this](const std::string& vorschlag) -> std::optional<std::string> {
      tk::Woerter dialog = {"tk_getSaveFile", "-parent", tk_.rufe({"winfo", "toplevel", export_knopf}), "-title",
                            "Lauf exportieren", "-initialfile", vorschlag, "-filetypes",
                            tk::Wort::liste({tk::Wort::liste({"Markdown", ".md"}), tk::Wort::liste({"JSON", ".json"})})};
      // A name typed without extension takes that of the chosen type: Tk's own dialog (X11) does
      // so only without a default extension, the system dialogs only with one.
      if (tk_.rufe({"tk", "windowingsystem"}) != "x11") {
        dialog.push_back("-defaultextension");
        dialog.push_back(".md");
      }
      // The next export starts where the last one went.
      if (!export_ordner_.empty()) {
        dialog.push_back("-initialdir");
        dialog.push_back(export_ordner_);
      }
      const std::string pfad = tk_.rufe(dialog);
      if (pfad.empty()) return std::nullopt;
      export_ordner_ = tk_.rufe({"file", "dirname", pfad});
      return pfad;
    };
  }
}

void SchwarmAnsicht::_exportieren() {
  if (!dokument_ || !pool_) {
    export_meldung(ALARM, "noch kein Lauf");
    return;
  }
  std::optional<std::string> gewaehlt;
  try {
    gewaehlt = speicherort(export_vorschlag(dokument_->wert, heutiges_datum()));
  } catch (const tk::TkFehler&) {
    // The dialog runs its own event loop; a window closed meanwhile ends it with an error.
    if (tk_.existiert(export_msg)) export_meldung(ALARM, "Export fehlgeschlagen: Dialog nicht verfügbar");
    return;
  }
  if (!gewaehlt || gewaehlt->empty()) return;

  const std::uint64_t nummer = ++export_nummer_;
  export_meldung(LEISE, "exportiere…");
  const bool angenommen = im_hintergrund<std::optional<std::string>>(
      *pool_, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [dokument = dokument_, pfad = pfad_aus_utf8(*gewaehlt)]() -> std::optional<std::string> {
        try {
          const std::string bytes =
              export_art(pfad) == ExportArt::json ? lauf_json(dokument->wert) : lauf_markdown(dokument->wert);
          return export_schreiben(pfad, bytes);
        } catch (const std::bad_alloc&) {
          return std::string("zu wenig Speicher");
        } catch (...) {
          return std::string("Schreibfehler");
        }
      },
      [this, nummer, name = pfad_als_utf8(pfad_aus_utf8(*gewaehlt).filename())](std::optional<std::string> fehler) {
        if (nummer != export_nummer_) return;
        if (fehler) {
          export_meldung(ALARM, "Export fehlgeschlagen: ", *fehler);
        } else {
          export_meldung(TEAL, "exportiert: ", einzeilig(name, 200), " ✓");
        }
      });
  if (!angenommen) export_meldung(ALARM, "Export fehlgeschlagen: Programm endet");
}

void SchwarmAnsicht::export_meldung(const char* farbe, std::string_view praefix, std::string_view kern,
                                    std::string_view suffix, std::chrono::milliseconds dauer) {
  if (meldung_timer_) tk_.abbrechen(*meldung_timer_);
  const auto zahl = [this](const tk::Woerter& befehl) { return std::atoi(tk_.rufe(befehl).c_str()); };
  const int zeile = zahl({"winfo", "width", werk_kopf_});
  std::string text;
  if (zeile <= 1) {
    text = std::string(praefix) + std::string(kern) + std::string(suffix);  // not laid out yet
  } else {
    // The label's own padding plus a gap to the heading.
    const int frei = zeile - zahl({"winfo", "reqwidth", synth_head}) - zahl({"winfo", "reqwidth", kopier_knopf_}) -
                     zahl({"winfo", "reqwidth", export_knopf}) - 8 - 8 - 24;
    const std::string schrift = tk_.rufe({export_msg, "cget", "-font"});
    text = in_der_mitte_kuerzen(praefix, kern, suffix, [&](std::string_view probe) {
      return zahl({"font", "measure", schrift, "-displayof", export_msg, std::string(probe)}) <= frei;
    });
  }
  tk_.konfiguriere(export_msg, {"-text", text, "-foreground", farbe});
  meldung_timer_ = tk_.nach(dauer, [this] {
    meldung_timer_.reset();
    tk_.konfiguriere(export_msg, {"-text", ""});
  });
}

}  // namespace tandrel
