#pragma once
// What the fuzz targets share: a check that ends the run with a message, a
// private folder for the readers that work on files, and the reading of a
// service document with the claims that hold for every one.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "json/json_text.hpp"
#include "text/utf8.hpp"

namespace tandrel::fuzz {

// A claim about the reader that must hold for every input; a broken one is a
// finding like a crash, so it aborts and libFuzzer writes the input out.
#define FUZZ_PRUEFEN(bedingung)                                                        \
  do {                                                                                 \
    if (!(bedingung)) {                                                                \
      std::fprintf(stderr, "%s:%d: Annahme verletzt: %s\n", __FILE__, __LINE__, #bedingung); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)

inline std::string_view bytes_von(const std::uint8_t* daten, std::size_t groesse) {
  return {reinterpret_cast<const char*>(daten), groesse};
}

// A folder of this process's own below the temporary folder, made on first use
// and removed when the process ends, so parallel runs never share files.
inline const std::filesystem::path& eigener_ordner() {
  static const std::filesystem::path ordner = [] {
    // TMPDIR when given (scripts/fuzz.sh gives one it removes afterwards, also
    // after a crash), else memory-backed where there is such a folder: the
    // readers' writers flush every file to disk, which on a real disk would
    // cost more than the reading.
    const bool im_speicher = std::getenv("TMPDIR") == nullptr && ::access("/dev/shm", W_OK) == 0;
    const std::filesystem::path basis = im_speicher ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string muster = (basis / "tandrel-fuzz-XXXXXX").string();
    if (::mkdtemp(muster.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    static std::filesystem::path zum_aufraeumen = muster;
    std::atexit([] {
      std::error_code fehler;
      std::filesystem::remove_all(zum_aufraeumen, fehler);
    });
    return std::filesystem::path(muster);
  }();
  return ordner;
}

// Empties the folder, so every input starts from the same state.
inline void ordner_leeren(const std::filesystem::path& ordner) {
  std::error_code fehler;
  std::filesystem::remove_all(ordner, fehler);
  std::filesystem::create_directories(ordner, fehler);
  FUZZ_PRUEFEN(!fehler);
}

// Replaces the file with exactly these bytes.
inline void datei_schreiben(const std::filesystem::path& datei, std::string_view bytes) {
  std::ofstream aus(datei, std::ios::binary | std::ios::trunc);
  aus.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_PRUEFEN(aus.good());
}

// A failure text of the reader: one of its own, for a syntax error with the
// place where reading stopped.
inline void meldung_pruefen(std::string_view meldung) {
  for (const char* eigener : {JSON_TEXT_BOM, JSON_TEXT_UTF8, JSON_TEXT_LEER, JSON_TEXT_NUL, JSON_TEXT_ZU_TIEF,
                              JSON_TEXT_ZU_VIELE, JSON_TEXT_ZAHL, JSON_TEXT_SPEICHER, JSON_TEXT_FEHLER}) {
    if (meldung == eigener) return;
  }
  const std::string_view ungueltig = JSON_TEXT_UNGUELTIG;
  FUZZ_PRUEFEN(meldung.substr(0, ungueltig.size()) == ungueltig);
  const std::string_view rest = meldung.substr(ungueltig.size());
  if (rest.empty()) return;
  FUZZ_PRUEFEN(rest.substr(0, 7) == " (Byte " && rest.back() == ')' && rest.size() > 8);
  for (char c : rest.substr(7, rest.size() - 8)) FUZZ_PRUEFEN(c >= '0' && c <= '9');
}

// A service document read as the poller reads an answer. What the reader
// refuses gets one of its own texts, never a piece of the input; what it
// admits, the writer writes so that reading it again gives the same value and
// the same text.
inline std::optional<Json> dokument_lesen(std::string_view bytes) {
  JsonErgebnis gelesen = json_lesen_mit_meldung(bytes);
  if (!gelesen.wert) {
    meldung_pruefen(gelesen.meldung);
    return std::nullopt;
  }
  FUZZ_PRUEFEN(gelesen.meldung.empty());
  const std::string text = json_schreiben(*gelesen.wert);
  FUZZ_PRUEFEN(ist_gueltiges_utf8(text));
  const auto wieder = json_lesen(text);
  FUZZ_PRUEFEN(wieder && *wieder == *gelesen.wert);
  FUZZ_PRUEFEN(json_schreiben(*wieder) == text);
  return std::move(gelesen.wert);
}

// Every text a view shows must be valid UTF-8: Tk gets nothing else.
inline void text_pruefen(std::string_view text) { FUZZ_PRUEFEN(ist_gueltiges_utf8(text)); }

}  // namespace tandrel::fuzz
