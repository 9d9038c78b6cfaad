// Reading the history where its side files cannot be used: the file alone
// is read when it holds all, and otherwise the reader says why.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "history/verlauf_speicher.hpp"
#include "support/dateien.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

using LeseLaeufe = std::vector<std::string>;

VerlaufLauf lese_lauf(const std::string& nummer, std::int64_t zeit) {
  VerlaufLauf lauf;
  lauf.dienst = "https://schwarm.example";
  lauf.lauf = nummer;
  lauf.signatur = "s";
  lauf.zeit = zeit;
  lauf.mission = "Mission alt" + nummer;
  lauf.strateg = "Der Strateg plant";
  lauf.macher_texte = "Macher eins baut.";
  lauf.synthese = "Zusammenfassung";
  lauf.macher = 1;
  lauf.dokument = R"({"lauf":)" + nummer + "}";
  return lauf;
}

LeseLaeufe lese_laeufe(const std::vector<VerlaufZeile>& zeilen) {
  LeseLaeufe laeufe;
  for (const auto& z : zeilen) laeufe.push_back(z.lauf);
  return laeufe;
}

class VerlaufLesenTest : public ::testing::Test {
 protected:
  TempHome home_;
};

// Four runs 100 … 103 in a new history; open while the connection lives.
std::unique_ptr<VerlaufSpeicher> vier_laeufe(const fs::path& datei) {
  VerlaufOeffnung o = VerlaufSpeicher::oeffnen(datei);
  EXPECT_TRUE(o.speicher) << o.fehler;
  if (!o.speicher) return nullptr;
  for (int n = 100; n < 104; ++n) {
    const std::string nummer = std::to_string(n);
    EXPECT_EQ(o.speicher->speichern(lese_lauf(nummer, n)), "");
  }
  return std::move(o.speicher);
}

TEST_F(VerlaufLesenTest, OhneBenutzbareNebendateienOderMitGrund) {
  // A reader of a history whose -wal and -shm cannot be used, as on a
  // read-only medium: it reads the file alone when that holds all, never
  // blocks on a FIFO, never writes, and otherwise says why.
  struct Fall {
    const char* name;
    // Prepares the cleanly closed history in the folder; the file to read.
    std::function<fs::path(const fs::path& datei)> vorbereiten;
    bool lesbar;
    bool schreiber_verweigert;  // the writer, too, must not block on it
  };
  const auto fifo = [](const char* endung) {
    return [endung](const fs::path& datei) {
      EXPECT_EQ(::mkfifo((datei.string() + endung).c_str(), 0600), 0);
      return datei;
    };
  };
  const std::vector<Fall> faelle = {
      {"FIFO als -shm", fifo("-shm"), true, true},
      {"FIFO als -journal", fifo("-journal"), true, true},
      {"FIFO als -wal", fifo("-wal"), true, true},
      {"Ordner als -shm",
       [](const fs::path& datei) {
         fs::create_directory(datei.string() + "-shm");
         return datei;
       },
       true, false},
      {"Nebendateien nicht anlegbar",
       [](const fs::path& datei) {
         // A name the suffix makes too long: -wal and -shm cannot be created.
         const fs::path lang = datei.parent_path() / std::string(NAME_MAX - 3, 'v');
         fs::rename(datei, lang);
         return lang;
       },
       true, false},
  };
  int ordner = 0;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const fs::path datei = home_.pfad() / ("fall" + std::to_string(++ordner)) / "verlauf.sqlite3";
    vier_laeufe(datei);
    const fs::path gelesen = f.vorbereiten(datei);
    const std::string vorher = datei_inhalt(gelesen);
    VerlaufLesezugriff z = VerlaufSpeicher::oeffnen_lesend(gelesen);
    ASSERT_TRUE(z.speicher) << z.fehler;
    EXPECT_EQ(lese_laeufe(z.speicher->neueste(10)), (LeseLaeufe{"103", "102", "101", "100"}));
    EXPECT_EQ(lese_laeufe(z.speicher->suchen("alt101", 10)), LeseLaeufe{"101"});
    EXPECT_EQ(z.speicher->stand().laeufe, 4);
    EXPECT_TRUE(z.speicher->lesefehler().empty()) << z.speicher->lesefehler();
    z.speicher.reset();
    EXPECT_EQ(datei_inhalt(gelesen), vorher);
    if (f.schreiber_verweigert) {
      const VerlaufOeffnung o = VerlaufSpeicher::oeffnen(gelesen);
      EXPECT_FALSE(o.speicher);
      EXPECT_NE(o.fehler.find("not a regular file"), std::string::npos) << o.fehler;
      EXPECT_FALSE(o.beiseite);
    }
  }

  // Changes in the log that only a -shm could make readable: the file alone
  // would show an older state, so nothing is read but the reason.
  const fs::path quelle = home_.pfad() / "quelle" / "verlauf.sqlite3";
  auto offen = vier_laeufe(quelle);
  const fs::path datei = home_.pfad() / "kopie" / "verlauf.sqlite3";
  fs::create_directories(datei.parent_path());
  for (const char* endung : {"", "-wal"}) fs::copy_file(quelle.string() + endung, datei.string() + endung);
  ASSERT_GT(fs::file_size(datei.string() + "-wal"), 0u);
  ASSERT_EQ(::mkfifo((datei.string() + "-shm").c_str(), 0600), 0);
  VerlaufLesezugriff z = VerlaufSpeicher::oeffnen_lesend(datei);
  EXPECT_FALSE(z.speicher);
  EXPECT_NE(z.fehler.find("verlauf.sqlite3-wal holds changes"), std::string::npos) << z.fehler;

  // No file is a history that has seen nothing yet, not a fault.
  z = VerlaufSpeicher::oeffnen_lesend(home_.pfad() / "nirgends" / "verlauf.sqlite3");
  EXPECT_FALSE(z.speicher);
  EXPECT_EQ(z.fehler, "");
}

}  // namespace
}  // namespace tandrel::test
