/*
 * Checks how the preferences file is read and written in a temporary home. Loading never reports
 * an error: a file that is missing, broken, too large or not regular yields the defaults, and an
 * entry of the wrong type yields only its own default. Saving changes an existing file rather than
 * starting anew, keeps entries it does not know, leaves the file owner-only and writes through
 * symbolic links. Most tests plant a file, call the functions and then look at both the loaded
 * values and the file itself.
 */
#include "files/vorlieben.hpp"

#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include "support/dateien.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

// The default is true, so the broken files carry false wherever they can: a loader that picked the
// value out of a damaged file would return false and be caught. The oversized case is valid JSON
// and fails by its length alone, since the filler already has VORLIEBEN_DATEI_MAX_BYTES
// characters.
TEST(VorliebenTest, KaputteDateiGiltAlsVoreinstellung) {
  struct Fall {
    const char* name;
    std::string inhalt;
    bool erwartet;
  };
  const Fall faelle[] = {
      {"aus", R"({"benachrichtigungen": false})", false},
      {"an", R"({"benachrichtigungen": true, "neu": 1})", true},
      {"falscher Typ", R"({"benachrichtigungen": "false"})", true},
      {"kein Objekt", R"([false])", true},
      {"abgeschnitten", R"({"benachrichtigungen": fal)", true},
      {"leer", "", true},
      {"kein UTF-8", "{\"benachrichtigungen\": false, \"x\": \"\xff\"}", true},
      {"zu groß", R"({"benachrichtigungen": false, "x": ")" + std::string(VORLIEBEN_DATEI_MAX_BYTES, 'x') + "\"}",
       true},
  };
  TempHome home;
  const fs::path datei = vorlieben_pfad(home.pfad());
  EXPECT_TRUE(vorlieben_laden(datei).benachrichtigungen) << "no file";
  for (const Fall& f : faelle) {
    datei_schreiben(datei, f.inhalt);
    EXPECT_EQ(vorlieben_laden(datei).benachrichtigungen, f.erwartet) << f.name;
  }
  fs::remove(datei);
  fs::create_directory(datei);
  EXPECT_TRUE(vorlieben_laden(datei).benachrichtigungen) << "a folder";
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo((home.pfad() / "fifo").c_str(), 0600), 0);
  EXPECT_TRUE(vorlieben_laden(home.pfad() / "fifo").benachrichtigungen) << "a FIFO, without blocking";
}

TEST(VorliebenTest, HoherKontrastNebenDenBenachrichtigungen) {
  TempHome home;
  const fs::path datei = vorlieben_pfad(home.pfad());
  struct Fall {
    const char* inhalt;
    bool benachrichtigungen, hoher_kontrast;
  };
  // Each entry falls back on its own: a missing benachrichtigungen gives true, a missing
  // hoher_kontrast gives false. In the last case "ja" is not a bool, so the contrast is false
  // while the false beside it is still honoured.
  const Fall faelle[] = {
      {R"({"benachrichtigungen": false})", false, false},  // a file of an older version
      {R"({"hoher_kontrast": true})", true, true},
      {R"({"benachrichtigungen": false, "hoher_kontrast": "ja"})", false, false},
  };
  for (const Fall& f : faelle) {
    datei_schreiben(datei, f.inhalt);
    const Vorlieben v = vorlieben_laden(datei);
    EXPECT_EQ(v.benachrichtigungen, f.benachrichtigungen) << f.inhalt;
    EXPECT_EQ(v.hoher_kontrast, f.hoher_kontrast) << f.inhalt;
  }
  // Both values are the opposite of their defaults, so a load that silently fell back could not
  // pass.
  ASSERT_TRUE(vorlieben_speichern(datei, Vorlieben{false, true}));
  const Vorlieben v = vorlieben_laden(datei);
  EXPECT_FALSE(v.benachrichtigungen);
  EXPECT_TRUE(v.hoher_kontrast);
}

TEST(VorliebenTest, SpeichernNurFuerDenBesitzerUndBehaeltUnbekannteEintraege) {
  TempHome home;
  const fs::path datei = vorlieben_pfad(home.pfad());
  EXPECT_EQ(datei.parent_path(), home.pfad());
  datei_schreiben(datei, R"({"fenster": {"breite": 1200}, "benachrichtigungen": true})");
  // Starts from 0777 so that the check for 0600 below proves the save narrows the rights of an
  // existing file instead of keeping them.
  fs::permissions(datei, fs::perms::all);
  ASSERT_TRUE(vorlieben_speichern(datei, Vorlieben{false}));
  EXPECT_FALSE(vorlieben_laden(datei).benachrichtigungen);
  EXPECT_NE(datei_inhalt(datei).find("\"breite\""), std::string::npos) << datei_inhalt(datei);
  EXPECT_EQ(fs::status(datei).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A broken file is replaced by a sound one.
  datei_schreiben(datei, "{kaputt");
  ASSERT_TRUE(vorlieben_speichern(datei, Vorlieben{false}));
  EXPECT_FALSE(vorlieben_laden(datei).benachrichtigungen);

  // A folder that is missing fails without leaving anything behind.
  EXPECT_FALSE(vorlieben_speichern(home.pfad() / "fehlt" / "x.json", Vorlieben{}));
  EXPECT_FALSE(fs::exists(home.pfad() / "fehlt"));
}

// A preferences file kept in a dotfiles folder and linked into the home stays linked:
// the write goes to the link's target, which stays owner-only.
TEST(VorliebenTest, SpeichernSchreibtDurchEineVerknuepfung) {
  struct Fall {
    const char* name;
    bool absolut;
    bool ueber_zweite;  // the link names another link
    bool ziel_fehlt;    // the target does not exist yet
  };
  const Fall faelle[] = {
      {"relativ", false, false, false},
      {"absolut", true, false, false},
      {"über eine zweite Verknüpfung", false, true, false},
      {"Ziel noch nicht angelegt", false, false, true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    TempHome home;
    const fs::path datei = vorlieben_pfad(home.pfad());
    fs::create_directory(home.pfad() / "dotfiles");
    const fs::path echt = home.pfad() / "dotfiles" / "einstellungen.json";
    if (!f.ziel_fehlt) {
      datei_schreiben(echt, R"({"fenster": 3, "benachrichtigungen": true})");
      fs::permissions(echt, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // A relative link target counts from the folder that holds the link, not from the working
    // directory. With two links the path goes from the home to dotfiles/zwischen.json, whose
    // target einstellungen.json is then looked up in dotfiles; resolving it against the home would
    // write to the wrong place.
    fs::path link_ziel = f.absolut ? echt : fs::path("dotfiles") / "einstellungen.json";
    if (f.ueber_zweite) {
      fs::create_symlink("einstellungen.json", home.pfad() / "dotfiles" / "zwischen.json");
      link_ziel = fs::path("dotfiles") / "zwischen.json";
    }
    fs::create_symlink(link_ziel, datei);

    ASSERT_TRUE(vorlieben_speichern(datei, Vorlieben{false}));
    EXPECT_TRUE(fs::is_symlink(datei));
    std::error_code code;
    // Compares the stored text of the link, so a relative link must not come back as an absolute
    // one.
    EXPECT_EQ(fs::read_symlink(datei, code), link_ziel);
    EXPECT_FALSE(vorlieben_laden(echt).benachrichtigungen);
    if (!f.ziel_fehlt) {
      EXPECT_NE(datei_inhalt(echt).find("\"fenster\""), std::string::npos);
    }
    EXPECT_EQ(fs::symlink_status(echt).type(), fs::file_type::regular);
    EXPECT_EQ(fs::status(echt).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Only the real file may be in the folder, plus zwischen.json in the case with two links; a
    // leftover helper file would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.pfad() / "dotfiles"), fs::directory_iterator()),
              f.ueber_zweite ? 2 : 1);
  }

  // A link that leads nowhere is left as it is.
  TempHome home;
  const fs::path datei = vorlieben_pfad(home.pfad());
  // The link names itself, so following it never reaches a file, and the save must give up rather
  // than loop or replace the link.
  fs::create_symlink(datei.filename(), datei);
  EXPECT_FALSE(vorlieben_speichern(datei, Vorlieben{false}));
  fs::remove(datei);
  // Unlike the case of a target not yet created, here the target's folder is missing as well. The
  // save does not create folders, so it fails and the link stays.
  fs::create_symlink(home.pfad() / "fehlt" / "einstellungen.json", datei);
  EXPECT_FALSE(vorlieben_speichern(datei, Vorlieben{false}));
  EXPECT_TRUE(fs::is_symlink(datei));
  EXPECT_FALSE(fs::exists(home.pfad() / "fehlt"));
}

}  // namespace
}  // namespace tandrel::test
