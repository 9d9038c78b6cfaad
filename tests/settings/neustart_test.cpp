#include "settings/neustart.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

std::string ersetzt(std::string text, const std::string& marke, const std::string& wert) {
  for (std::size_t stelle = text.find(marke); stelle != std::string::npos;
       stelle = text.find(marke, stelle + wert.size())) {
    text.replace(stelle, marke.size(), wert);
  }
  return text;
}

// ---- The batch script ------------------------------------------------------------------

const std::vector<std::string> WINDOWS_ZEILEN = {
    "@echo off",
    "\"C:\\Windows\\system32\\ping.exe\" 127.0.0.1 -n 3 >nul",
    "move /y \".\\{exe}\" \".\\{exe}.bak\" >nul 2>&1",
    "set /a versuche=0",
    ":try",
    "move /y \".\\{neu}\" \".\\{exe}\" >nul 2>&1",
    "if not exist \".\\{exe}\" if %versuche% lss 60 (set /a versuche+=1 & \"C:\\Windows\\system32\\ping.exe\" "
    "127.0.0.1 -n 2 >nul & goto try)",
    "if not exist \".\\{exe}\" move /y \".\\{exe}.bak\" \".\\{exe}\" >nul 2>&1",
    "set /a versuche=0",
    ":weg",
    "if exist \".\\{exe}\" if exist \".\\{exe}.bak\" del \".\\{exe}.bak\" >nul 2>&1",
    "if exist \".\\{exe}\" if exist \".\\{exe}.bak\" if %versuche% lss 60 (set /a versuche+=1 & "
    "\"C:\\Windows\\system32\\ping.exe\" 127.0.0.1 -n 2 >nul & goto weg)",
    "start \"\" \".\\{exe}\"",
    "del \".\\%~nx0\"",
};

const std::string SYSTEM = R"(C:\Windows\system32)";

// The script runs in the program's folder and names its files by their bare names, so the
// folder never enters it. The names arrive as bytes of the console's code page ("\x81" is ü
// in code page 850) and are copied unchanged.
TEST(WindowsNeustartSkriptTest, ZeilenMitDenNamenImOrdnerDesProgramms) {
  struct Skriptfall {
    const char* name;
    std::string exe;
    std::string neu;
  };
  const std::vector<Skriptfall> faelle = {
      {"plain", "TandrelClient.exe", "TandrelClient_neu.exe"},
      {"blanks and parentheses", "TandrelClient (1).exe", "TandrelClient_neu.exe"},
      {"non-ASCII bytes", "J\x81rgens Client.exe", "TandrelClient_neu.exe"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    std::string erwartet;
    for (const auto& zeile : WINDOWS_ZEILEN) {
      erwartet += ersetzt(ersetzt(zeile, "{exe}", fall.exe), "{neu}", fall.neu) + "\r\n";
    }
    const std::string skript = windows_neustart_skript(SYSTEM, fall.exe, fall.neu);
    EXPECT_EQ(skript, erwartet);

    // CR LF ends every line, the last one too, and no bare CR or LF stands elsewhere.
    ASSERT_GE(skript.size(), 2u);
    EXPECT_EQ(skript.substr(skript.size() - 2), "\r\n");
    for (std::size_t i = 0; i < skript.size(); ++i) {
      if (skript[i] == '\n') {
        ASSERT_GT(i, 0u);
        EXPECT_EQ(skript[i - 1], '\r') << "at " << i;
      }
      if (skript[i] == '\r') {
        ASSERT_LT(i + 1, skript.size());
        EXPECT_EQ(skript[i + 1], '\n') << "at " << i;
      }
    }
  }
}

// What the batch language reads as its own (a quote ends the quoted name, % and ! expand,
// a line break starts a command, ^ & | < > act where a quote is missing) is refused with
// the message the update shows, never escaped; so is a folder in a name.
TEST(WindowsNeustartSkriptTest, LehntNamenMitZeichenDerBatchspracheAb) {
  const std::string gut = "TandrelClient.exe";
  for (const std::string& boese :
       std::vector<std::string>{R"(Tan"drel.exe)", "100%.exe", "%PATH%.exe", "Hallo!.exe", "a^b.exe", "a & del x.exe",
                                "a|b.exe", "a<b.exe", "a>b.exe", "x\r\ndel y.exe", "x\ny.exe", std::string("a\0b", 3),
                                "..\\Tandrel.exe", "C:Tandrel.exe", "sub/Tandrel.exe", "*.exe", ""}) {
    SCOPED_TRACE(boese);
    for (const auto& aufruf : {std::pair{boese, gut}, std::pair{gut, boese}}) {
      try {
        windows_neustart_skript(SYSTEM, aufruf.first, aufruf.second);
        ADD_FAILURE() << "accepted";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), boese.empty() ? "Name fehlt" : BATCH_ZEICHEN);
      }
    }
  }
  // The system folder may hold separators, but nothing the batch language reads.
  EXPECT_THROW(windows_neustart_skript(R"(C:\Win&dows)", gut, gut), std::runtime_error);
  EXPECT_THROW(windows_neustart_skript(R"(C:\Win"dows)", gut, gut), std::runtime_error);
  EXPECT_THROW(windows_neustart_skript("", gut, gut), std::runtime_error);
}

// ---- The running executable -----------------------------------------------------------

// After a reinstall or a package upgrade the running file has no name any more and the
// link reads "… (deleted)"; the update must not go under that text, nor over the file
// that now holds the plain name.
TEST(LaufendeExeTest, DieVerknuepfungZaehltNurWennSieDieLaufendeDateiNennt) {
  const ExeKennung laufend{8, 1001};
  const ExeKennung andere{8, 2002};
  const std::string exe = "/opt/tandrel/TandrelClient";
  const std::string geloescht = exe + " (deleted)";
  struct Fall {
    const char* name;
    std::string link;
    std::optional<ExeKennung> laufend;
    std::map<std::string, ExeKennung> platte;
    const char* fehler;  // nullptr: the link's path is taken
  };
  const std::vector<Fall> faelle = {
      {"unchanged", exe, laufend, {{exe, laufend}}, nullptr},
      {"replaced by a reinstall", geloescht, laufend, {{exe, andere}}, EXE_ERSETZT},
      {"deleted", geloescht, laufend, {}, EXE_ERSETZT},
      {"a file really named so", geloescht, laufend, {{geloescht, laufend}, {exe, andere}}, nullptr},
      {"another file under the name", exe, laufend, {{exe, andere}}, EXE_ERSETZT},
      {"name gone", exe, laufend, {}, EXE_ERSETZT},
      {"running file unknown", exe, std::nullopt, {{exe, laufend}}, "Programmpfad unbekannt"},
      {"empty link", "", laufend, {}, "Programmpfad unbekannt"},
      {"relative link", "TandrelClient", laufend, {{"TandrelClient", laufend}}, "Programmpfad unbekannt"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const auto am_pfad = [&](const fs::path& p) -> std::optional<ExeKennung> {
      const auto it = f.platte.find(p.string());
      if (it == f.platte.end()) return std::nullopt;
      return it->second;
    };
    try {
      const fs::path pfad = exe_aus_link(f.link, f.laufend, am_pfad);
      EXPECT_EQ(f.fehler, nullptr) << "taken: " << pfad;
      EXPECT_EQ(pfad, fs::path(f.link));
    } catch (const std::runtime_error& fehler) {
      ASSERT_NE(f.fehler, nullptr) << fehler.what();
      EXPECT_STREQ(fehler.what(), f.fehler);
    }
  }
}

TEST(LaufendeExeTest, IstDiesesTestprogramm) { EXPECT_EQ(laufende_exe(), fs::canonical("/proc/self/exe")); }

// ---- The shell script, run for real ----------------------------------------------------

std::string inhalt(const fs::path& datei) {
  std::ifstream ein(datei, std::ios::binary);
  return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

void schreiben(const fs::path& datei, const std::string& bytes, fs::perms rechte) {
  std::ofstream(datei, std::ios::binary | std::ios::trunc) << bytes;
  fs::permissions(datei, rechte);
}

bool ausfuehrbar(const fs::path& datei) {
  struct stat info {};
  return ::stat(datei.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) != 0;
}

unsigned rechte_von(const fs::path& datei) {
  struct stat info {};
  return ::stat(datei.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

// A program folder whose name no shell text could quote by pasting, the old and the new
// "executable" (scripts that record a run in a marker file), and a short swap for tests.
class PosixNeustartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ordner = home.pfad() / "Pro gramm $(touch boese) 'x' \"y\" ;";
    fs::create_directory(ordner);
    marker = home.pfad() / "laeufe";
    dateien = neustart_dateien(ordner / "TandrelClient");
    alt_inhalt = "#!/bin/sh\necho alt >> '" + marker.string() + "'\n";
    neu_inhalt = "#!/bin/sh\necho neu >> '" + marker.string() + "'\n";
    schreiben(dateien.exe, alt_inhalt, static_cast<fs::perms>(0755));
    ::setenv("TANDREL_NEUSTART_WARTEN", "0", 1);
    ::setenv("TANDREL_NEUSTART_VERSUCHE", "2", 1);
  }

  void TearDown() override {
    ::unsetenv("TANDREL_NEUSTART_WARTEN");
    ::unsetenv("TANDREL_NEUSTART_VERSUCHE");
  }

  // The script is done when it has removed itself and the started program has run.
  void warten_bis_fertig() {
    const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < frist) {
      if (!fs::exists(dateien.skript) && !inhalt(marker).empty()) {
        // The started program appends its line in one write; give a second one a
        // moment. A program the script starts runs in a session of its own, so no
        // event tells that none is left to come: the pause only decides how likely
        // a wrong second start is seen, and a script that starts once passes
        // however long it is.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the restart script did not finish";
  }

  test::TempHome home;
  fs::path ordner;
  fs::path marker;
  NeustartDateien dateien;
  std::string alt_inhalt;
  std::string neu_inhalt;
};

TEST_F(PosixNeustartTest, DateinamenNebenDemProgramm) {
  EXPECT_EQ(dateien.neu, ordner / "TandrelClient_neu");
  EXPECT_EQ(dateien.skript, ordner / "_update.sh");
}

// The download may arrive without the executable bit; the swapped-in file gets the old
// file's mode.
TEST_F(PosixNeustartTest, TauschtStartetDasNeueProgrammUndEntferntSich) {
  schreiben(dateien.neu, neu_inhalt, fs::perms::owner_read | fs::perms::owner_write);
  schreiben(dateien.skript, "altes Skript", fs::perms::owner_read | fs::perms::owner_write);

  neustart_starten(dateien);
  warten_bis_fertig();

  EXPECT_EQ(inhalt(dateien.exe), neu_inhalt);
  EXPECT_EQ(rechte_von(dateien.exe), 0755u);
  EXPECT_FALSE(fs::exists(dateien.neu));
  EXPECT_FALSE(fs::exists(dateien.exe.string() + ".bak"));
  EXPECT_FALSE(fs::exists(dateien.skript));
  EXPECT_EQ(inhalt(marker), "neu\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "boese"));
  EXPECT_FALSE(fs::exists(ordner / "boese"));
}

// When the new file can never be moved into place (mv of a folder over the executable's
// name is refused, and a missing file cannot be moved at all), the old executable comes
// back under its own name and is started again.
TEST_F(PosixNeustartTest, StelltDasAlteProgrammWiederHerWennDasVerschiebenScheitert) {
  struct Fall {
    const char* name;
    bool als_ordner;
  };
  for (const Fall fall : {Fall{"new file missing", false}, Fall{"a folder in place of the new file", true}}) {
    SCOPED_TRACE(fall.name);
    fs::remove(marker);
    if (fall.als_ordner) {
      fs::create_directory(dateien.neu);
      schreiben(dateien.neu / "inhalt", "x", fs::perms::owner_read | fs::perms::owner_write);
    }

    neustart_starten(dateien);
    warten_bis_fertig();

    EXPECT_EQ(inhalt(dateien.exe), alt_inhalt);
    EXPECT_TRUE(ausfuehrbar(dateien.exe));
    EXPECT_FALSE(fs::exists(dateien.exe.string() + ".bak"));
    EXPECT_FALSE(fs::exists(dateien.skript));
    EXPECT_EQ(inhalt(marker), "alt\n");
    EXPECT_EQ(fs::is_directory(dateien.neu), fall.als_ordner);
  }
}

TEST_F(PosixNeustartTest, UnschreibbaresSkriptWirdGemeldet) {
  dateien.skript = ordner / "fehlt" / "_update.sh";
  try {
    neustart_starten(dateien);
    FAIL() << "no failure reported";
  } catch (const std::runtime_error& fehler) {
    EXPECT_STREQ(fehler.what(), "Skript nicht schreibbar");
  }
  EXPECT_EQ(inhalt(dateien.exe), alt_inhalt);
}

}  // namespace
}  // namespace tandrel
