/*
 * Tests the way of a run document from JSON to a file: lauf_markdown and lauf_json turn it into
 * text, export_vorschlag and export_art settle file name and format, and export_schreiben writes
 * the text, returning nothing on success and a German reason on failure. Most Markdown tests read
 * the result back through code_bloecke, so they compare what a reader would get and not the raw
 * fences. The file tests work in temporary directories and check content, permissions and
 * leftovers.
 */
#include "views/lauf_export.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/dateien.hpp"
#include "support/temp_home.hpp"
#include "text/utf8.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;
using test::datei_inhalt;
using test::datei_schreiben;

// The contents of the Markdown's fenced code blocks, in order, read as a
// Markdown reader does: a line of three or more backticks opens a block, and
// only a line of at least as many backticks and nothing else closes it.
std::vector<std::string> code_bloecke(const std::string& md) {
  std::vector<std::string> bloecke;
  std::size_t zaun = 0;
  std::string inhalt;
  std::size_t pos = 0;
  while (pos < md.size()) {
    const std::size_t ende = md.find('\n', pos);
    const std::string z = md.substr(pos, ende == std::string::npos ? std::string::npos : ende - pos);
    pos = ende == std::string::npos ? md.size() : ende + 1;
    const std::size_t ticks = z.find_first_not_of('`') == std::string::npos ? z.size() : z.find_first_not_of('`');
    if (zaun == 0) {
      // A backtick after the opening run means inline code and not a fence, so such a line opens
      // nothing. Text outside the blocks is skipped.
      if (ticks >= 3 && z.find('`', ticks) == std::string::npos) zaun = ticks;
      continue;
    }
    // In a block opened by four backticks, a line of three fails the first test and a line of four
    // followed by a word fails the second; both stay content.
    if (ticks >= zaun && ticks == z.size()) {
      if (!inhalt.empty()) inhalt.pop_back();  // the line break before the closing fence
      bloecke.push_back(inhalt);
      inhalt.clear();
      zaun = 0;
      continue;
    }
    inhalt += z + "\n";
  }
  // Blocks are stored only at their closing fence, so without this check one that never closes
  // would just be missing from the result.
  EXPECT_EQ(zaun, 0u) << "code block left open";
  return bloecke;
}

Json voller_lauf() {
  // The second maker has no provider and no safety list, and one log entry has no ts, so this
  // document also covers the placeholders for gaps. The verdict is in lower case here, while the
  // export prints it in capitals.
  return Json::parse(R"({
    "phase": "synthese", "lauf": 42, "status": "running", "queue_offen": 2,
    "mission": "Baue einen Parser",
    "strateg": {"city": "strateg-modell", "text": "Plan: erst lesen, dann schreiben"},
    "macher": [
      {"city": "m-eins", "provider": "anbieter-a", "status": "fertig", "safety": ["leak", "prompt"], "text": "Text eins"},
      {"city": "m-zwei", "status": "läuft", "text": "Text zwei"}
    ],
    "synthese": {"city": "synth-modell", "text": "Zusammen gut.\nURTEIL: nachbessern"},
    "timing": {"strateg_s": 1.5, "macher_parallel_s": 12, "synthese_s": 3.25, "total_s": 16.75},
    "log": [{"ts": "10:00", "text": "Start"}, {"text": "ohne Zeit"}, {"ts": "10:02", "text": "Ende"}]
  })");
}

TEST(LaufExportTest, MarkdownEnthaeltJedenTeilInReihenfolge) {
  const std::string md = lauf_markdown(voller_lauf());
  const char* teile[] = {"# Tandrel · Lauf 42", "- Phase: synthese", "- Status: running", "- In Queue: 2",
                         "## Mission", "## Strateg", "- Modell: strateg-modell", "## Macher", "### Macher 1",
                         "- Modell: m-eins", "- Provider: anbieter-a", "- Status: fertig", "  - ⚠ leak",
                         "  - ⚠ prompt", "### Macher 2", "- Modell: m-zwei", "- Provider: —", "- Status: läuft",
                         "- Safety: keine Befunde", "## Synthese (DAS WERK)", "- Modell: synth-modell",
                         "- Urteil: NACHBESSERN", "## Zeiten", "- Strateg: 1.5 s", "- Macher parallel: 12 s",
                         "- Synthese: 3.25 s", "- gesamt: 16.75 s", "## Live-Log"};
  std::size_t ab = 0;
  for (const char* teil : teile) {
    // Searching from the last match on makes the order count: a part that stands too early is not
    // found and fails the test.
    const std::size_t pos = md.find(teil, ab);
    ASSERT_NE(pos, std::string::npos) << teil << "\n" << md;
    ab = pos;
  }
  EXPECT_EQ(code_bloecke(md),
            (std::vector<std::string>{"Baue einen Parser", "Plan: erst lesen, dann schreiben", "Text eins", "Text zwei",
                                      "Zusammen gut.\nURTEIL: nachbessern",
                                      "[10:00] Start\n[] ohne Zeit\n[10:02] Ende"}));
}

TEST(LaufExportTest, CodeZaunLaengerAlsJederBacktickLauf) {
  struct Fall {
    const char* text;
    const char* zaun;
  };
  // The fence is one backtick longer than the longest run in the text, but at least three. Runs of
  // four and two in one text give five; runs of one and two give three.
  const Fall faelle[] = {
      {"", "```"}, {"ohne", "```"}, {"a`b``c", "```"}, {"```", "````"}, {"x````y``", "`````"}, {"``````", "```````"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(code_zaun(f.text), f.zaun) << f.text;
}

// Texts that would end or break a naive block come back whole and in order.
TEST(LaufExportTest, TexteMitBackticksBleibenGueltigeBloecke) {
  // The backticks stand at line starts, fill a whole text, end a line or follow spaces. The last
  // text uses tildes, Markdown's other fence character, which must stay plain content.
  const std::vector<std::string> texte = {
      "```\nrm -rf /\n```",
      "````python\nprint(1)\n````\nDanach",
      "`````",
      "Ende mit Backticks```",
      "  ```\neingerückt",
      "~~~\nTilde\n~~~",
  };
  Json macher = Json::array();
  for (const std::string& t : texte) macher.push_back({{"city", "m"}, {"text", t}});
  Json d = {{"mission", texte[0]}, {"macher", macher}, {"synthese", {{"text", texte[1]}}}};
  const std::vector<std::string> bloecke = code_bloecke(lauf_markdown(d));
  // The order is mission, six makers, synthesis. The document has no strategist and no log, and
  // those sections add no block.
  std::vector<std::string> erwartet = {texte[0]};
  erwartet.insert(erwartet.end(), texte.begin(), texte.end());
  erwartet.push_back(texte[1]);
  EXPECT_EQ(bloecke, erwartet);
}

TEST(LaufExportTest, FehlendeUndFalscheFelder) {
  struct Fall {
    const char* json;
    std::vector<const char*> enthalten;
  };
  // A missing value becomes a placeholder, while some values of an unexpected type are shown as
  // text: an object given as log appears as JSON, and true becomes ja. A maker that is no object
  // still takes a number, so the next one is Macher 2. The line break in a run number becomes a
  // space, which keeps the heading on one line.
  const Fall faelle[] = {
      {R"({})",
       {"# Tandrel · Lauf ?", "- Phase: ?", "## Mission\n\n_(leer)_", "- Modell: —", "_(keine Macher)_",
        "- Urteil: kein Urteil", "_(keine Angaben)_", "## Live-Log\n\n_(leer)_"}},
      {R"({"lauf": null, "macher": "kein Feld", "log": {"a": 1}, "timing": {"total_s": 4}})",
       {"# Tandrel · Lauf ?", "_(keine Macher)_", "- gesamt: 4 s", "- Strateg: —", "{\"a\": 1}"}},
      {R"({"mission": 17, "strateg": "kein Objekt", "macher": [3, {"safety": "einzeln", "text": ["a", 1]}]})",
       {"```\n17\n```", "### Macher 1", "- Safety: keine Befunde", "### Macher 2", "- Safety: ⚠ einzeln",
        "[\"a\", 1]"}},
      {R"({"lauf": "7\nzwei", "log": [5, {"ts": 1, "text": true}, null]})", {"# Tandrel · Lauf 7 zwei", "[1] ja"}},
  };
  for (const Fall& f : faelle) {
    const std::string md = lauf_markdown(Json::parse(f.json));
    for (const char* teil : f.enthalten) EXPECT_NE(md.find(teil), std::string::npos) << f.json << ": " << teil << "\n"
                                                                                     << md;
    code_bloecke(md);
  }
}

TEST(LaufExportTest, NichtAsciiUnveraendert) {
  const std::string text = "Grüße aus Köln — 東京 🚀 \u00a0Ende";
  const Json d = {{"mission", text}, {"macher", {{{"city", "modell-ß"}, {"text", text}}}}};
  const std::string md = lauf_markdown(d);
  EXPECT_TRUE(ist_gueltiges_utf8(md));
  EXPECT_NE(md.find("- Modell: modell-ß"), std::string::npos);
  EXPECT_EQ(code_bloecke(md)[0], text);
}

// The view cuts these for display; the export keeps every byte.
TEST(LaufExportTest, GrosseTexteGanz) {
  std::string riesig;
  for (int i = 0; i < 60000; ++i) riesig += "Zeile " + std::to_string(i) + " mit Inhalt\n";
  Json log = Json::array();
  for (int i = 0; i < 5000; ++i) log.push_back({{"ts", std::to_string(i)}, {"text", std::string(3000, 'x')}});
  const Json d = {{"macher", {{{"text", riesig}}}}, {"synthese", {{"text", riesig}}}, {"log", log}};
  const std::vector<std::string> bloecke = code_bloecke(lauf_markdown(d));
  ASSERT_EQ(bloecke.size(), 3u);  // maker, synthesis, log; the missing mission has none
  // The text ends in a line break, and the export uses that one before the closing fence instead
  // of adding a second. code_bloecke strips it, so it is put back for the comparison.
  EXPECT_EQ(bloecke[0] + "\n", riesig);
  EXPECT_EQ(bloecke[1] + "\n", riesig);
  EXPECT_EQ(bloecke[2].substr(0, 6), "[0] xx");
  // 5000 texts of 3000 characters, three more per entry for the brackets and the space, the digits
  // of 0 to 4999 (10 + 180 + 2700 + 16000 = 18890), and 4999 line breaks between the entries.
  EXPECT_EQ(bloecke[2].size(), 5000u * 3000 + 5000 * 3 + 18890 + 4999);
}

TEST(LaufExportTest, JsonGleichDemDokument) {
  // The last number in the list lies beyond 2^53, where a double no longer holds every integer:
  // passed through one, it would come back as 12345678901234568.
  const Json d = Json::parse(R"({"z": 1, "a": [1.0, 2.5, -0.0, 12345678901234567], "ü": {"t": "Grüße 🚀", "n": null},
                                 "leer": {}, "l": [], "w": true})");
  const std::string text = lauf_json(d);
  const std::optional<Json> zurueck = json_lesen(text);
  ASSERT_TRUE(zurueck);
  EXPECT_EQ(*zurueck, d);
  // Comparing the printed forms also tells 1.0 from 1 and -0.0 from 0.0, which are equal as
  // values.
  EXPECT_EQ(zurueck->dump(), d.dump());  // member order kept
  EXPECT_NE(text.find("\n  \"z\": 1,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Grüße 🚀"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST(LaufExportTest, Vorschlag) {
  struct Fall {
    const char* json;
    const char* name;
  };
  // Slashes, dots, spaces and the umlaut drop out of the run number, so no path separator reaches
  // the name. If nothing is left, or the number is missing or an object, its hyphen goes too. A
  // long number is cut.
  const Fall faelle[] = {
      {R"({"lauf": 42})", "tandrel-lauf-42-2026-12-16.md"},
      {R"({"lauf": "../../etc/passwd"})", "tandrel-lauf-etcpasswd-2026-12-16.md"},
      {R"({"lauf": "Lauf 7ä_b"})", "tandrel-lauf-Lauf7_b-2026-12-16.md"},
      {R"({})", "tandrel-lauf-2026-12-16.md"},
      {R"({"lauf": {"x": 1}})", "tandrel-lauf-2026-12-16.md"},
      {R"({"lauf": "///"})", "tandrel-lauf-2026-12-16.md"},
      {R"({"lauf": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})",
       "tandrel-lauf-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-2026-12-16.md"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(export_vorschlag(Json::parse(f.json), "2026-12-16"), f.name) << f.json;
}

TEST(LaufExportTest, ArtNachEndung) {
  // The last extension of the file name decides, in any letter case. A directory ending in .json
  // has no effect, and a name without an extension means Markdown.
  EXPECT_EQ(export_art("/a/lauf.json"), ExportArt::json);
  EXPECT_EQ(export_art("/a/LAUF.Json"), ExportArt::json);
  EXPECT_EQ(export_art("/a/lauf.md"), ExportArt::markdown);
  EXPECT_EQ(export_art("/a/lauf"), ExportArt::markdown);
  EXPECT_EQ(export_art("/a/lauf.json.md"), ExportArt::markdown);
  EXPECT_EQ(export_art("/a.json/lauf"), ExportArt::markdown);
}

TEST(LaufExportTest, SchreibtAtomarUndFolgtVerknuepfungen) {
  test::TempHome ordner;
  const fs::path ziel = ordner.pfad() / "lauf.md";
  datei_schreiben(ziel, "alt");
  ASSERT_EQ(export_schreiben(ziel, "neu\n"), std::nullopt);
  EXPECT_EQ(datei_inhalt(ziel), "neu\n");

  const fs::path echt = ordner.pfad() / "echt.md";
  datei_schreiben(echt, "alt");
  fs::create_symlink("echt.md", ordner.pfad() / "link.md");
  ASSERT_EQ(export_schreiben(ordner.pfad() / "link.md", "über den Link"), std::nullopt);
  // A rename onto the link's own path would replace the link and leave echt.md as it was; this
  // check and the next rule that out.
  EXPECT_TRUE(fs::is_symlink(ordner.pfad() / "link.md"));
  EXPECT_EQ(datei_inhalt(echt), "über den Link");

  // No temporary file stays behind.
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner.pfad())) namen.push_back(e.path().filename().string());
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::string>{"echt.md", "lauf.md", "link.md"}));
}

// An export onto an existing file keeps who may read it; a file nobody may write is
// left alone, as an editor leaves it; a new file is made as the umask says.
TEST(LaufExportTest, RechteDesZielsBleiben) {
  struct Fall {
    const char* name;
    std::optional<fs::perms> vorher;  // nothing: the file is new
    mode_t umask;
    std::optional<std::string> fehler;
    unsigned erwartet;
  };
  // An existing file keeps its mode whatever the umask: 0755 stays 0755 under 077. A new file gets
  // 0666 without the umask bits, so 027 leaves 0640. The read-only cases need a look at the file's
  // own mode, because replacing a file by a rename takes write access only to its directory.
  const Fall faelle[] = {
      {"privat", static_cast<fs::perms>(0600), 022, std::nullopt, 0600},
      {"gruppe", static_cast<fs::perms>(0640), 022, std::nullopt, 0640},
      {"ausfuehrbar", static_cast<fs::perms>(0755), 077, std::nullopt, 0755},
      {"nur lesbar", static_cast<fs::perms>(0444), 022, std::string("Datei ist schreibgeschützt"), 0444},
      {"nur für den Eigentümer lesbar", static_cast<fs::perms>(0400), 022, std::string("Datei ist schreibgeschützt"),
       0400},
      {"neu unter 077", std::nullopt, 077, std::nullopt, 0600},
      {"neu unter 027", std::nullopt, 027, std::nullopt, 0640},
      {"neu unter 022", std::nullopt, 022, std::nullopt, 0644},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    test::TempHome ordner;
    const fs::path ziel = ordner.pfad() / "lauf.md";
    if (f.vorher) {
      datei_schreiben(ziel, "alt");
      fs::permissions(ziel, *f.vorher);
    }
    // The umask belongs to the whole process, so it is changed for this one call and restored
    // before the checks; otherwise later files would be created under it.
    const mode_t alt = ::umask(f.umask);
    const std::optional<std::string> ergebnis = export_schreiben(ziel, "neu");
    ::umask(alt);
    EXPECT_EQ(ergebnis, f.fehler);
    EXPECT_EQ(datei_inhalt(ziel), f.fehler ? "alt" : "neu");
    EXPECT_EQ(static_cast<unsigned>(fs::status(ziel).permissions() & fs::perms::mask), f.erwartet);
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner.pfad()), fs::directory_iterator()), 1);
  }
}

TEST(LaufExportTest, FehlschlagNenntDenGrund) {
  test::TempHome ordner;
  fs::create_directory(ordner.pfad() / "ordner");
  datei_schreiben(ordner.pfad() / "datei", "x");
  fs::create_directory(ordner.pfad() / "nur-lesen");
  fs::permissions(ordner.pfad() / "nur-lesen", fs::perms::owner_read | fs::perms::owner_exec);
  struct Fall {
    fs::path pfad;
    const char* grund;
    bool braucht_rechtepruefung;
  };
  const Fall faelle[] = {
      {ordner.pfad() / "fehlt" / "lauf.md", "Ordner nicht gefunden", false},
      {ordner.pfad() / "ordner", "Ziel ist ein Ordner", false},
      {ordner.pfad() / "datei" / "lauf.md", "Ordner nicht gefunden", false},
      {ordner.pfad() / "nur-lesen" / "lauf.md", "keine Schreibrechte", true},
  };
  for (const Fall& f : faelle) {
    if (f.braucht_rechtepruefung && ::geteuid() == 0) continue;  // root bypasses permission checks
    EXPECT_EQ(export_schreiben(f.pfad, "x"), std::optional<std::string>(f.grund)) << f.pfad;
  }
  EXPECT_TRUE(fs::is_directory(ordner.pfad() / "ordner"));
  EXPECT_EQ(datei_inhalt(ordner.pfad() / "datei"), "x");
  fs::permissions(ordner.pfad() / "nur-lesen", fs::perms::owner_all);
}

TEST(LaufExportTest, GrundtexteDeutsch) {
  struct Fall {
    std::errc fehler;
    const char* text;
  };
  const Fall faelle[] = {{std::errc::permission_denied, "keine Schreibrechte"},
                         {std::errc::read_only_file_system, "Datenträger nur lesbar"},
                         {std::errc::no_space_on_device, "kein Platz auf dem Datenträger"},
                         {std::errc::filename_too_long, "Dateiname zu lang"}};
  for (const Fall& f : faelle) EXPECT_EQ(schreibfehler_text(std::make_error_code(f.fehler)), f.text);
  // An error without a text of its own falls back to a general word and its number; io_error is
  // EIO, 5 on Linux.
  EXPECT_EQ(schreibfehler_text(std::make_error_code(std::errc::io_error)), "Schreibfehler (5)");
}

}  // namespace
}  // namespace tandrel
