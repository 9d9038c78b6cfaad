#include "views/lauf_export.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "files/datei_zugriff.hpp"
#include "ui/dokument.hpp"
#include "views/urteil.hpp"

namespace tandrel {
namespace {

// The whole value as text: a text as it is, a number or a truth value in its
// text form, a list or an object as its full JSON text; nothing when blank.
std::string voll_text(const Json* wert) {
  if (wert == nullptr || wert->is_null()) return "";
  if (wert->is_string()) return wert->get_ref<const std::string&>();
  if (wert->is_array() || wert->is_object()) return json_schreiben(*wert);
  return textform(*wert);
}

std::string voll_oder(const Json* wert, std::string_view ersatz) {
  return ist_leer(wert) ? std::string(ersatz) : voll_text(wert);
}

// A value that stands in a list item: its line breaks would end the item.
std::string auf_einer_zeile(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

void md_zeile(std::string& aus, std::string_view text) {
  aus += text;
  aus += '\n';
}

void md_angabe(std::string& aus, std::string_view name, const std::string& wert) {
  aus += "- ";
  aus += name;
  aus += ": ";
  aus += auf_einer_zeile(wert);
  aus += '\n';
}

// A text in a code block of its own, or a note when there is none.
void md_block(std::string& aus, std::string_view text) {
  if (text.empty()) {
    md_zeile(aus, "_(leer)_");
    return;
  }
  const std::string zaun = code_zaun(text);
  md_zeile(aus, zaun);
  aus += text;
  if (text.back() != '\n') aus += '\n';
  md_zeile(aus, zaun);
}

void macher_schreiben(std::string& aus, const Json& m, std::size_t nummer) {
  md_zeile(aus, "### Macher " + std::to_string(nummer));
  aus += '\n';
  md_angabe(aus, "Modell", voll_oder(feld(m, "city"), "—"));
  md_angabe(aus, "Provider", voll_oder(feld(m, "provider"), "—"));
  md_angabe(aus, "Status", voll_oder(feld(m, "status"), "—"));
  const Json* safety = feld(m, "safety");
  if (ist_leer(safety)) {
    md_angabe(aus, "Safety", "keine Befunde");
  } else if (safety->is_array()) {
    md_zeile(aus, "- Safety:");
    for (const Json& befund : *safety) md_zeile(aus, "  - ⚠ " + auf_einer_zeile(voll_text(&befund)));
  } else {
    md_angabe(aus, "Safety", "⚠ " + voll_text(safety));
  }
  aus += '\n';
  md_block(aus, voll_text(feld(m, "text")));
  aus += '\n';
}

std::string export_log_text(const Json* log) {
  if (log == nullptr || log->is_null()) return "";
  if (!log->is_array()) return voll_text(log);
  std::string text;
  for (const Json& eintrag : *log) {
    if (!text.empty()) text += '\n';
    if (eintrag.is_object()) {
      text += "[" + voll_text(feld(eintrag, "ts")) + "] " + voll_text(feld(eintrag, "text"));
    } else {
      text += voll_text(&eintrag);
    }
  }
  return text;
}

}  // namespace

std::string code_zaun(std::string_view text) {
  std::size_t laengster = 0;
  std::size_t lauf = 0;
  for (const char c : text) {
    lauf = c == '`' ? lauf + 1 : 0;
    laengster = std::max(laengster, lauf);
  }
  return std::string(std::max<std::size_t>(3, laengster + 1), '`');
}

std::string lauf_markdown(const Json& d) {
  std::string aus;
  md_zeile(aus, "# Tandrel · Lauf " + auf_einer_zeile(voll_oder(feld(d, "lauf"), "?")));
  aus += '\n';
  md_angabe(aus, "Phase", voll_oder(feld(d, "phase"), "?"));
  md_angabe(aus, "Status", voll_oder(feld(d, "status"), "—"));
  if (!ist_leer(feld(d, "queue_offen"))) md_angabe(aus, "In Queue", voll_text(feld(d, "queue_offen")));
  aus += '\n';

  md_zeile(aus, "## Mission");
  aus += '\n';
  md_block(aus, voll_text(feld(d, "mission")));
  aus += '\n';

  const Json* strateg = feld(d, "strateg");
  md_zeile(aus, "## Strateg");
  aus += '\n';
  md_angabe(aus, "Modell", voll_oder(feld(strateg, "city"), "—"));
  aus += '\n';
  md_block(aus, voll_text(feld(strateg, "text")));
  aus += '\n';

  md_zeile(aus, "## Macher");
  aus += '\n';
  const Json* macher = feld(d, "macher");
  if (macher == nullptr || !macher->is_array() || macher->empty()) {
    md_zeile(aus, "_(keine Macher)_");
    aus += '\n';
  } else {
    std::size_t nummer = 0;
    for (const Json& m : *macher) macher_schreiben(aus, m, ++nummer);
  }

  const Json* synthese = feld(d, "synthese");
  const std::string werk = voll_text(feld(synthese, "text"));
  const std::optional<std::string> urteil = urteil_finden(werk);
  md_zeile(aus, "## Synthese (DAS WERK)");
  aus += '\n';
  md_angabe(aus, "Modell", voll_oder(feld(synthese, "city"), "—"));
  md_angabe(aus, "Urteil", urteil.value_or("kein Urteil"));
  aus += '\n';
  md_block(aus, werk);
  aus += '\n';

  const Json* timing = feld(d, "timing");
  md_zeile(aus, "## Zeiten");
  aus += '\n';
  if (ist_leer(timing)) {
    md_zeile(aus, "_(keine Angaben)_");
  } else {
    static constexpr std::pair<const char*, const char*> ZEITEN[] = {
        {"strateg_s", "Strateg"}, {"macher_parallel_s", "Macher parallel"}, {"synthese_s", "Synthese"}, {"total_s", "gesamt"}};
    for (const auto& [schluessel, name] : ZEITEN) {
      const Json* wert = feld(timing, schluessel);
      md_angabe(aus, name, wert == nullptr || wert->is_null() ? "—" : voll_text(wert) + " s");
    }
  }
  aus += '\n';

  md_zeile(aus, "## Live-Log");
  aus += '\n';
  md_block(aus, export_log_text(feld(d, "log")));
  return aus;
}

std::string lauf_json(const Json& d) {
  // The reader admits only valid UTF-8; replace keeps a value built otherwise from throwing.
  return d.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string export_vorschlag(const Json& d, std::string_view datum) {
  std::string lauf;
  if (const Json* wert = feld(d, "lauf"); wert != nullptr && (wert->is_string() || wert->is_number())) {
    for (const char c : voll_text(wert)) {
      const bool erlaubt = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
      if (erlaubt && lauf.size() < 32) lauf += c;
    }
  }
  return "tandrel-lauf-" + (lauf.empty() ? "" : lauf + "-") + std::string(datum) + ".md";
}

ExportArt export_art(const std::filesystem::path& pfad) {
  // As UTF-8: the native form of a name with characters outside the code page would throw on Windows.
  const std::u8string u8 = pfad.extension().u8string();
  std::string endung(u8.begin(), u8.end());
  std::transform(endung.begin(), endung.end(), endung.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return endung == ".json" ? ExportArt::json : ExportArt::markdown;
}

std::string schreibfehler_text(std::error_code grund) {
  const std::error_condition art = grund.default_error_condition();
  if (art == std::errc::permission_denied || art == std::errc::operation_not_permitted) return "keine Schreibrechte";
  if (art == std::errc::read_only_file_system) return "Datenträger nur lesbar";
  if (art == std::errc::no_such_file_or_directory || art == std::errc::not_a_directory) return "Ordner nicht gefunden";
  if (art == std::errc::is_a_directory) return "Ziel ist ein Ordner";
  if (art == std::errc::no_space_on_device) return "kein Platz auf dem Datenträger";
  if (art == std::errc::filename_too_long) return "Dateiname zu lang";
  if (art == std::errc::not_enough_memory) return "zu wenig Speicher";
#ifdef EDQUOT
  if (grund.category() == std::generic_category() && grund.value() == EDQUOT) return "Speicherkontingent erschöpft";
#endif
  return "Schreibfehler (" + std::to_string(grund.value()) + ")";
}

std::optional<std::string> export_schreiben(const std::filesystem::path& pfad, std::string_view bytes) {
  const Endpfad ziel = verknuepfungen_folgen(pfad);
  if (ziel.fehler == EndpfadFehler::kreis) return std::string("Verknüpfung im Kreis");
  if (ziel.fehler == EndpfadFehler::ziel_ordner_fehlt) return std::string("Ordner nicht gefunden");
  if (ziel.fehler != EndpfadFehler::keiner) return std::string("Ziel nicht lesbar");
  // As an editor does: a file made read-only is not replaced behind the user's back.
  if (datei_schreibgeschuetzt(ziel.pfad)) return std::string("Datei ist schreibgeschützt");
  std::error_code grund;
  if (datei_atomar_schreiben(ziel.pfad, bytes, std::nullopt, &grund)) return std::nullopt;
  return schreibfehler_text(grund);
}

}  // namespace tandrel
