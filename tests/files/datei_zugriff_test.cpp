#include "files/datei_zugriff.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

std::string inhalt(const fs::path& datei) {
  std::ifstream ein(datei, std::ios::binary);
  return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

unsigned rechte_von(const fs::path& datei) {
  struct stat info {};
  return ::stat(datei.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

struct Rechtefall {
  const char* name;
  std::optional<fs::perms> rechte;
  mode_t umask;
  unsigned erwartet;
};

// Without given bits a new file looks as if open(O_CREAT, 0666) had made it; given bits
// hold whatever the umask, so an executable can be written as well as a secret.
TEST(DateiZugriffTest, RechteDerGeschriebenenDatei) {
  const std::vector<Rechtefall> faelle = {
      {"default under 022", std::nullopt, 022, 0644},
      {"default under 077", std::nullopt, 077, 0600},
      {"default under 0", std::nullopt, 0, 0666},
      {"default under 027", std::nullopt, 027, 0640},
      {"owner only under 0", fs::perms::owner_read | fs::perms::owner_write, 0, 0600},
      {"executable under 077", static_cast<fs::perms>(0755), 077, 0755},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    test::TempHome home;
    const fs::path ziel = home.pfad() / "datei";
    // Written twice: the second write replaces the file and must set the bits again.
    for (const char* bytes : {"eins", "zwei"}) {
      const mode_t vorher = ::umask(fall.umask);
      const bool geschrieben = datei_atomar_schreiben(ziel, bytes, fall.rechte);
      const mode_t danach = ::umask(vorher);
      ASSERT_TRUE(geschrieben);
      EXPECT_EQ(danach, fall.umask) << "the umask must be left as it was";
      EXPECT_EQ(inhalt(ziel), bytes);
      EXPECT_EQ(rechte_von(ziel), fall.erwartet);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(home.pfad()), fs::directory_iterator()), 1);
  }
}

// A replacement without given bits keeps those of the file it replaces, so that writing
// a private file never makes it readable to others; given bits still win, which keeps the
// token file owner-only whatever it was made before. Set-user-ID and its kin are not kept.
TEST(DateiZugriffTest, ErsetzenBehaeltDieRechteDesZiels) {
  struct Fall {
    const char* name;
    unsigned vorher;
    std::optional<fs::perms> rechte;
    unsigned erwartet;
  };
  const Fall faelle[] = {
      {"private file", 0600, std::nullopt, 0600},
      {"read-only file", 0444, std::nullopt, 0444},
      {"group file", 0660, std::nullopt, 0660},
      {"set-user-ID dropped", 04755, std::nullopt, 0755},
      {"given bits win over wider ones", 0644, fs::perms::owner_read | fs::perms::owner_write, 0600},
      {"given bits win over narrower ones", 0600, static_cast<fs::perms>(0755), 0755},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    test::TempHome home;
    const fs::path ziel = home.pfad() / "datei";
    std::ofstream(ziel) << "alt";
    ASSERT_EQ(::chmod(ziel.c_str(), fall.vorher), 0);
    const mode_t vorher = ::umask(022);
    const bool geschrieben = datei_atomar_schreiben(ziel, "neu", fall.rechte);
    ::umask(vorher);
    ASSERT_TRUE(geschrieben);
    EXPECT_EQ(inhalt(ziel), "neu");
    EXPECT_EQ(rechte_von(ziel), fall.erwartet);
  }
}

TEST(DateiZugriffTest, UmbenennenErsetztNieEinVorhandenesZiel) {
  test::TempHome home;
  const fs::path alt = home.pfad() / "alt";
  const fs::path neu = home.pfad() / "neu";
  std::ofstream(alt) << "A";
  std::ofstream(neu) << "N";
  EXPECT_EQ(umbenennen_ohne_ersetzen(alt, neu), UmbenennenErgebnis::ziel_existiert);
  EXPECT_EQ(inhalt(alt), "A");
  EXPECT_EQ(inhalt(neu), "N");

  fs::remove(neu);
  EXPECT_EQ(umbenennen_ohne_ersetzen(alt, neu), UmbenennenErgebnis::umbenannt);
  EXPECT_FALSE(fs::exists(alt));
  EXPECT_EQ(inhalt(neu), "A");
  EXPECT_EQ(umbenennen_ohne_ersetzen(alt, home.pfad() / "x"), UmbenennenErgebnis::fehlgeschlagen);
}

// The bounded read yields the file as it is up to the limit and nothing beyond it. A
// small file must cost no more than its own size: a plug-in store's limit is megabytes,
// and each load used to take a buffer of the whole limit and hand it on.
TEST(DateiZugriffTest, BegrenztesLesenNimmtDieDateiBisZurGrenzeOhneMehrSpeicher) {
  constexpr std::size_t grenze = 100'000;
  for (const std::size_t groesse : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                    std::size_t{70'000}, grenze, grenze + 1, 3 * grenze}) {
    SCOPED_TRACE(groesse);
    test::TempHome home;
    const fs::path datei = home.pfad() / "datei";
    std::string bytes(groesse, 'x');
    for (std::size_t i = 0; i < groesse; i += 997) bytes[i] = static_cast<char>('a' + i % 26);
    std::ofstream(datei, std::ios::binary) << bytes;
    const auto gelesen = datei_lesen_begrenzt(datei, grenze);
    if (groesse > grenze) {
      EXPECT_FALSE(gelesen);
      continue;
    }
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(*gelesen, bytes);
  }

  test::TempHome home;
  const fs::path klein = home.pfad() / "klein";
  std::ofstream(klein) << R"({"a": 1})";
  const auto gelesen = datei_lesen_begrenzt(klein, 8u << 20);
  ASSERT_TRUE(gelesen);
  EXPECT_LT(gelesen->capacity(), 64u << 10);
}

// Files under /proc report the size 0 and still have content, read to their end.
TEST(DateiZugriffTest, BegrenztesLesenTrautDerVermerktenGroesseNicht) {
  const auto status = datei_lesen_begrenzt("/proc/self/status", 64u << 10);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->rfind("Name:", 0), 0u);
  EXPECT_EQ(status->back(), '\n');
  EXPECT_FALSE(datei_lesen_begrenzt("/proc/self/status", 16));
}

}  // namespace
}  // namespace tandrel
