/*
 * Drives the JSON plug-in store of a home folder through plugin_speichern and plugin_laden and
 * compares the result with the exact bytes on disk. The fixture writes store files directly,
 * bypassing the functions under test, and lists the whole folder, so that a leftover lock,
 * temporary or backup file fails a test as surely as wrong content does. Broken, oversized,
 * linked, locked and foreign-changed stores are set up by hand before the call. Concurrency is
 * tested with threads inside this process and with spawned helper processes, since the two can
 * fail in different ways.
 */
#include "plugins/plugin_speicher.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"

// POSIX leaves the declaration of environ to the program; posix_spawn needs it to hand the
// children this process's environment.
extern char** environ;

namespace tandrel {
namespace {

namespace fs = std::filesystem;

class PluginSpeicherTest : public ::testing::Test {
 protected:
  fs::path datei() const { return plugin_speicher_pfad(home_.pfad()); }

  // Truncates in place, so an existing file keeps its inode and mode. The ASSERT leaves just this
  // helper when it fails; the calling test runs on with the failure recorded.
  void schreibe(const std::string& bytes) const {
    std::ofstream aus(datei(), std::ios::binary | std::ios::trunc);
    aus << bytes;
    ASSERT_TRUE(aus.good());
  }

  // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
  // Comparing with non-empty text therefore also proves that the file exists and is readable.
  static std::string inhalt(const fs::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
  }

  std::vector<std::string> eintraege() const {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(home_.pfad())) {
      namen.push_back(eintrag.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to make comparisons with a
    // fixed list stable.
    std::sort(namen.begin(), namen.end());
    return namen;
  }

  // Backup files beside the store, by name.
  std::vector<fs::path> sicherungen() const {
    std::vector<fs::path> gefunden;
    for (const auto& name : eintraege()) {
      // Searching backwards from position 0 can match at the very start alone, which makes this a
      // prefix test. Suffixed names such as those ending in _2 count as backups too.
      if (name.rfind(".tandrel_plugins.json.bak_", 0) == 0) {
        gefunden.push_back(home_.pfad() / name);
      }
    }
    return gefunden;
  }

  static unsigned rechte(const fs::path& pfad) {
    struct stat info {};
    // The mask drops the file type and keeps the permission and special bits. A masked mode is at
    // most 0xFFF, so the failure value 0xFFFF can never equal a real one.
    return ::stat(pfad.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
  }

  test::TempHome home_;
};

struct Schritt {
  // Key and text are raw UTF-8, while datei_danach holds the escaped ASCII bytes expected on disk.
  std::string schluessel;
  std::string text;
  std::string datei_danach;
};

// Each step stores one member and shows the whole file afterwards: replacing keeps the
// place of a member, and the file is written in the service's one-line ASCII form.
TEST_F(PluginSpeicherTest, SpeichernDannLadenUndGenaueDateiform) {
  ASSERT_EQ(datei().filename(), ".tandrel_plugins.json");
  // Key "5" stays behind "a" although it sorts before it, so the file follows insertion order. The
  // last key is U+1F642, outside the 16-bit range: 0x1F642 - 0x10000 = 0xF642, whose upper and
  // lower ten bits give the surrogates d83d and de42.
  const std::vector<Schritt> schritte = {
      {"a", "x", R"({"a": "x"})"},
      {"5", "\xC3\xBC", R"({"a": "x", "5": "\u00fc"})"},
      {"a", "neu \"1\"\n", R"({"a": "neu \"1\"\n", "5": "\u00fc"})"},
      {"\xF0\x9F\x99\x82", "", R"({"a": "neu \"1\"\n", "5": "\u00fc", "\ud83d\ude42": ""})"},
  };
  std::vector<std::pair<std::string, std::string>> zuletzt;
  for (const auto& schritt : schritte) {
    SCOPED_TRACE(schritt.schluessel);
    plugin_speichern(home_.pfad(), schritt.schluessel, schritt.text);
    EXPECT_EQ(inhalt(datei()), schritt.datei_danach);
    // Dropping the old pair before appending the new one leaves one entry per key with its latest
    // text. The order here may differ from the file's, which is harmless because it serves lookups
    // alone.
    std::erase_if(zuletzt, [&](const auto& paar) { return paar.first == schritt.schluessel; });
    zuletzt.emplace_back(schritt.schluessel, schritt.text);
    // Loads all keys stored so far after each step, so a step that damages a neighbouring member
    // is caught at once.
    for (const auto& [schluessel, text] : zuletzt) {
      EXPECT_EQ(plugin_laden(home_.pfad(), schluessel), std::optional<Json>(text)) << schluessel;
    }
  }
  EXPECT_EQ(plugin_laden(home_.pfad(), "nie"), std::nullopt);
  EXPECT_EQ(plugin_laden(home_.pfad(), ""), std::nullopt);
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
}

struct Ladefall {
  const char* name;
  std::string bytes;
  // nullopt stands for "nothing to load", whether the file is absent, unusable or lacks the key.
  std::optional<Json> erwartet;
};

TEST_F(PluginSpeicherTest, LadenTabelle) {
  EXPECT_EQ(plugin_laden(home_.pfad(), "k"), std::nullopt) << "no file";
  // Ten bytes long. Padding with PLUGIN_SPEICHER_MAX_BYTES - 10 blanks reaches the limit exactly,
  // and one more blank exceeds it. Trailing blanks are valid JSON, so size alone decides between
  // these two cases.
  const std::string gross_json = R"({"k": "v"})";
  const std::vector<Ladefall> faelle = {
      {"text", R"({"k": "v"})", Json("v")},
      {"other values unchanged", R"({"k": {"n": [1, 2.5, null]}})", Json::parse(R"({"n": [1, 2.5, null]})")},
      {"number", R"({"k": 5})", Json(5)},
      {"at the size limit", gross_json + std::string(PLUGIN_SPEICHER_MAX_BYTES - gross_json.size(), ' '), Json("v")},
      {"beyond the size limit", gross_json + std::string(PLUGIN_SPEICHER_MAX_BYTES - gross_json.size() + 1, ' '),
       std::nullopt},
      {"not JSON", "{\"k\": \"v\"", std::nullopt},
      {"array", R"([{"k": "v"}])", std::nullopt},
      {"bare text", R"("v")", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"k\": \"v\"}", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    schreibe(fall.bytes);
    EXPECT_EQ(plugin_laden(home_.pfad(), "k"), fall.erwartet);
  }
}

struct Kaputtfall {
  const char* name;
  std::string bytes;
  // Takes all permissions from the file after it is written, so its content is good JSON that
  // merely cannot be opened.
  bool unlesbar;
};

// A store that cannot be used is kept aside with its bytes before the new one replaces it.
TEST_F(PluginSpeicherTest, KaputterSpeicherWirdBeiseitegelegtDannErsetzt) {
  const std::vector<Kaputtfall> faelle = {
      {"not JSON", "{\"alt\": \"wert\", kaputt", false},
      {"top level array", R"(["alt"])", false},
      {"top level text", R"("alt")", false},
      {"too large", R"({"alt": "x"})" + std::string(PLUGIN_SPEICHER_MAX_BYTES, ' '), false},
      {"unreadable", R"({"alt": "wert"})", true},
  };
  // Allows no numeric suffix after the time, because regex_match must cover the whole name.
  const std::regex sicherungsname(R"(\.tandrel_plugins\.json\.bak_\d{8}_\d{6})");
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    if (fall.unlesbar && ::geteuid() == 0) {
      continue;  // root reads every file
    }
    // Clears the backups of earlier cases. Two cases within one second would otherwise compete for
    // the same name, and the suffixed second one would fail both the pattern and the count of one.
    for (const auto& alt : sicherungen()) {
      fs::remove(alt);
    }
    schreibe(fall.bytes);
    if (fall.unlesbar) {
      // Moving or replacing a file needs write permission on its folder, not on the file, so the
      // store can still be set aside.
      fs::permissions(datei(), fs::perms::none);
    }
    plugin_speichern(home_.pfad(), "neu", "1");
    EXPECT_EQ(inhalt(datei()), R"({"neu": "1"})");
    const auto gesichert = sicherungen();
    ASSERT_EQ(gesichert.size(), 1u);
    EXPECT_TRUE(std::regex_match(gesichert[0].filename().string(), sicherungsname)) << gesichert[0];
    // A backup of the unreadable store may have kept its empty mode; read permission is added so
    // that its bytes can be compared.
    fs::permissions(gesichert[0], fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(inhalt(gesichert[0]), fall.bytes);
  }
}

// Builds the time part of a backup name in local time. The result has 15 characters plus the
// terminator, well within the buffer.
std::string stempel(std::time_t zeit) {
  std::tm ortszeit{};
  ::localtime_r(&zeit, &ortszeit);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &ortszeit);
  return text;
}

TEST_F(PluginSpeicherTest, VergebeneSicherungsnamenWerdenNieUeberschrieben) {
  // The names of this second and the next are taken already, so the call cannot depend on
  // a change of second in between.
  const std::time_t jetzt = std::time(nullptr);
  std::vector<fs::path> belegt;
  // Two seconds with two names each make four occupied names, so whichever of these seconds the
  // call falls in, the first free suffix is _3.
  for (const std::time_t zeit : {jetzt, jetzt + 1}) {
    const std::string basis = ".tandrel_plugins.json.bak_" + stempel(zeit);
    for (const std::string& name : {basis, basis + "_2"}) {
      belegt.push_back(home_.pfad() / name);
      std::ofstream(belegt.back()) << "frueher";
    }
  }
  schreibe("kaputt");
  plugin_speichern(home_.pfad(), "k", "v");
  for (const auto& pfad : belegt) {
    EXPECT_EQ(inhalt(pfad), "frueher") << pfad;
  }
  const fs::path erwartet_a = home_.pfad() / (".tandrel_plugins.json.bak_" + stempel(jetzt) + "_3");
  const fs::path erwartet_b = home_.pfad() / (".tandrel_plugins.json.bak_" + stempel(jetzt + 1) + "_3");
  // The call makes one backup, in one of the two seconds. If neither name exists, erwartet_b reads
  // as empty and the next comparison fails.
  const fs::path neu = fs::exists(erwartet_a) ? erwartet_a : erwartet_b;
  EXPECT_EQ(inhalt(neu), "kaputt");
  EXPECT_EQ(sicherungen().size(), belegt.size() + 1);
}

// A failed store says so and leaves the user's file as it was, broken or not.
TEST_F(PluginSpeicherTest, UnschreibbarerOrdnerWirftUndBehaeltDieAlteDatei) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root bypasses permission checks";
  }
  for (const std::string& alt : {std::string(R"({"a": "x"})"), std::string("kaputt")}) {
    SCOPED_TRACE(alt);
    schreibe(alt);
    // Mode 0500 lets the folder be listed and entered, but no entry can be created, renamed or
    // removed in it. For "kaputt" this blocks setting the old file aside as well, so the call must
    // fail with the file still in its place.
    fs::permissions(home_.pfad(), static_cast<fs::perms>(0500));
    EXPECT_THROW(plugin_speichern(home_.pfad(), "b", "y"), PluginSpeicherFehler);
    fs::permissions(home_.pfad(), fs::perms::owner_all);
    EXPECT_EQ(inhalt(datei()), alt);
    EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
  }
}

TEST_F(PluginSpeicherTest, KeineRegulaereSpeicherdateiWirftUndBleibtUnberuehrt) {
  ASSERT_TRUE(fs::create_directory(datei()));
  try {
    plugin_speichern(home_.pfad(), "k", "v");
    // Reached just when the call returns normally; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "expected PluginSpeicherFehler";
  } catch (const PluginSpeicherFehler& fehler) {
    EXPECT_EQ(std::string(fehler.what()).rfind("Speichern fehlgeschlagen: ", 0), 0u) << fehler.what();
  }
  EXPECT_TRUE(fs::is_directory(datei()));
  EXPECT_EQ(plugin_laden(home_.pfad(), "k"), std::nullopt);
  // Frees the name for the FIFO. Removing a directory this way works only while it is empty, so
  // anything stored inside would surface here as an exception.
  fs::remove(datei());

  // A FIFO must neither block the call nor be replaced.
  ASSERT_EQ(::mkfifo(datei().c_str(), 0600), 0);
  // Nobody opens the other end of the FIFO, so a plain blocking open for reading would hang here
  // instead of throwing.
  EXPECT_THROW(plugin_speichern(home_.pfad(), "k", "v"), PluginSpeicherFehler);
  EXPECT_EQ(plugin_laden(home_.pfad(), "k"), std::nullopt);
  EXPECT_TRUE(fs::is_fifo(datei()));
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
}

TEST_F(PluginSpeicherTest, SpeichernUeberDieGrenzeWirdAbgelehnt) {
  plugin_speichern(home_.pfad(), "a", "x");
  // The text alone already has as many bytes as the limit; quotes, key and the existing member
  // push the file beyond it.
  EXPECT_THROW(plugin_speichern(home_.pfad(), "b", std::string(PLUGIN_SPEICHER_MAX_BYTES, 'y')), PluginSpeicherFehler);
  EXPECT_EQ(inhalt(datei()), R"({"a": "x"})");
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
}

TEST_F(PluginSpeicherTest, GleichzeitigesSpeichernVerliertNichtsUndLeserSehenGanzeDateien) {
  // Stored before the reader starts, so from then on a load without this value means the reader
  // met a missing or half-written file.
  plugin_speichern(home_.pfad(), "fest", "bleibt");
  constexpr int faeden = 6;
  constexpr int je_faden = 20;
  std::atomic<bool> fertig{false};
  std::atomic<int> fehlgelesen{0};
  std::thread leser([&] {
    while (!fertig.load()) {
      if (plugin_laden(home_.pfad(), "fest") != std::optional<Json>("bleibt")) {
        ++fehlgelesen;
      }
    }
  });
  std::vector<std::thread> schreiber;
  for (int f = 0; f < faeden; ++f) {
    // f is captured by value because the loop changes it while the threads run. Keys are distinct
    // across threads, "0_0" to "5_19", so 120 survive unless one writer overwrites another's
    // update. An exception leaving a thread ends the whole test program.
    schreiber.emplace_back([&, f] {
      for (int i = 0; i < je_faden; ++i) {
        plugin_speichern(home_.pfad(), std::to_string(f) + "_" + std::to_string(i), std::to_string(i));
      }
    });
  }
  for (auto& faden : schreiber) {
    faden.join();
  }
  // Set after the writers are joined, so the reader keeps loading during the entire writing phase;
  // joining the reader first would wait forever.
  fertig = true;
  leser.join();
  EXPECT_EQ(fehlgelesen.load(), 0);
  for (int f = 0; f < faeden; ++f) {
    for (int i = 0; i < je_faden; ++i) {
      EXPECT_EQ(plugin_laden(home_.pfad(), std::to_string(f) + "_" + std::to_string(i)),
                std::optional<Json>(std::to_string(i)));
    }
  }
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
}

// Two consoles of one user: two processes store different keys into one home folder at
// the same time, and every key survives.
TEST_F(PluginSpeicherTest, ZweiProzesseZugleichVerlierenKeinenSchluessel) {
  constexpr int je_prozess = 200;
  const std::vector<std::string> praefixe = {"a", "b"};
  std::vector<pid_t> prozesse;
  for (const std::string& praefix : praefixe) {
    // argv points into these strings, so they must be complete before the pointers are taken and
    // stay alive until posix_spawn returns.
    std::vector<std::string> woerter = {TANDREL_SPEICHER_SCHREIBER_EXE, home_.pfad().string(), praefix,
                                        std::to_string(je_prozess)};
    std::vector<char*> argv;
    for (auto& wort : woerter) {
      argv.push_back(wort.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Both children are started before either is waited for; otherwise their stores would run one
    // after the other and never meet.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    prozesse.push_back(pid);
  }
  for (const pid_t pid : prozesse) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal end, hence WIFEXITED first. The helper exits
    // with 1 at its first failed store, so a refused store shows here and a silently lost key
    // below.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // Collects the lost keys so that one failure message names them all.
  std::vector<std::string> verloren;
  for (const std::string& praefix : praefixe) {
    for (int i = 0; i < je_prozess; ++i) {
      if (plugin_laden(home_.pfad(), praefix + std::to_string(i)) != std::optional<Json>(std::to_string(i))) {
        verloren.push_back(praefix + std::to_string(i));
      }
    }
  }
  EXPECT_EQ(verloren, std::vector<std::string>{});
  // The lock file lives only while a store holds it.
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
}

// A lock that another program keeps makes the store wait, then fail with a clear message
// and leave the store as it was; a lock file left behind by a holder that ended is taken.
TEST_F(PluginSpeicherTest, SpeichernGibtAufWennDieSperreBelegtBleibt) {
  plugin_speichern(home_.pfad(), "a", "x");
  const fs::path sperrdatei = home_.pfad() / ".tandrel_plugins.json.lock";
  // flock locks belong to the open file, not to the process. A separate open of the same lock file
  // therefore conflicts even within this process, which lets the test play the other program.
  const int fd = ::open(sperrdatei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  try {
    plugin_speichern(home_.pfad(), "b", "y");
    ADD_FAILURE() << "expected PluginSpeicherFehler";
  } catch (const PluginSpeicherFehler& fehler) {
    EXPECT_STREQ(fehler.what(), "Speichern fehlgeschlagen: Plug-in-Speicher ist von einem anderen Programm gesperrt");
  }
  EXPECT_EQ(inhalt(datei()), R"({"a": "x"})");
  ::close(fd);
  // Closing the descriptor released the lock but left the lock file lying there. The store must go
  // by the lock rather than by the file's existence, and the listing below shows the file gone
  // afterwards.
  plugin_speichern(home_.pfad(), "b", "y");
  EXPECT_EQ(inhalt(datei()), R"({"a": "x", "b": "y"})");
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
}

struct Verknuepfungsfall {
  const char* name;
  // Puts links in the store's place; `anderswo` is a folder outside the home folder.
  std::function<void(const fs::path& store, const fs::path& anderswo)> anlegen;
  // The file below `anderswo` that receives the store, with its content afterwards;
  // empty when the store is refused.
  std::string ziel;
  std::string danach;
};

// A link in the store's place stays a link: the store writes the file it finally names.
TEST_F(PluginSpeicherTest, VerknuepfterSpeicherWirdDurchgeschrieben) {
  const test::TempHome anderswo;
  const fs::path a = anderswo.pfad();
  const auto mit_alt = [](const fs::path& datei) { std::ofstream(datei) << R"({"a": "x"})"; };
  const std::vector<Verknuepfungsfall> faelle = {
      {"to a file in another folder",
       [&](const fs::path& store, const fs::path&) {
         mit_alt(a / "s.json");
         fs::create_symlink(a / "s.json", store);
       },
       "s.json", R"({"a": "x", "k": "v"})"},
      {"chain of links",
       [&](const fs::path& store, const fs::path&) {
         fs::create_directory(a / "tief");
         mit_alt(a / "tief" / "s.json");
         // A relative target is resolved from the folder that holds the link, here a, not from the
         // home folder or the working directory. The store thus passes through zwei to
         // tief/s.json.
         fs::create_symlink("tief/s.json", a / "zwei");
         fs::create_symlink(a / "zwei", store);
       },
       "tief/s.json", R"({"a": "x", "k": "v"})"},
      {"relative link",
       [&](const fs::path& store, const fs::path&) {
         mit_alt(a / "s.json");
         // Climbs from the home folder to its parent and down into a, which works because both
         // temporary folders lie side by side.
         fs::create_symlink(fs::path("..") / a.filename() / "s.json", store);
       },
       "s.json", R"({"a": "x", "k": "v"})"},
      {"dangling link into an existing folder",
       [&](const fs::path& store, const fs::path&) { fs::create_symlink(a / "neu.json", store); }, "neu.json",
       R"({"k": "v"})"},
      {"dangling link into a missing folder",
       [&](const fs::path& store, const fs::path&) { fs::create_symlink(a / "fehlt" / "neu.json", store); }, "", ""},
      {"link loop",
       [&](const fs::path& store, const fs::path&) {
         // Creating a link does not need its target, so the first half of the loop can name the
         // store before it exists.
         fs::create_symlink(store, a / "zurueck");
         fs::create_symlink(a / "zurueck", store);
       },
       "", ""},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    for (const fs::path& ordner : {home_.pfad(), a}) {
      for (const auto& eintrag : fs::directory_iterator(ordner)) {
        // Names left from the previous case would make create_symlink fail. remove_all deletes a
        // link itself and does not follow it.
        fs::remove_all(eintrag.path());
      }
    }
    fall.anlegen(datei(), a);
    // Reads one hop only. Comparing it after the call shows that the link itself was not
    // redirected, even where a chain follows.
    const fs::path link = fs::read_symlink(datei());
    if (fall.ziel.empty()) {
      EXPECT_THROW(plugin_speichern(home_.pfad(), "k", "v"), PluginSpeicherFehler);
    } else {
      plugin_speichern(home_.pfad(), "k", "v");
      EXPECT_EQ(inhalt(a / fall.ziel), fall.danach);
      EXPECT_EQ(plugin_laden(home_.pfad(), "k"), std::optional<Json>("v"));
    }
    EXPECT_TRUE(fs::is_symlink(datei()));
    EXPECT_EQ(fs::read_symlink(datei()), link);
    EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_plugins.json"});
    // The listing of the home folder cannot see temporary files beside the link's target, so that
    // tree is searched too, after refused stores as well.
    for (const auto& eintrag : fs::recursive_directory_iterator(a)) {
      EXPECT_EQ(eintrag.path().filename().string().find(".tmp-"), std::string::npos) << eintrag.path();
    }
  }
}

struct Fremdaenderung {
  const char* name;
  std::function<void(const fs::path& datei)> aendern;
  // What a load of "a" must give straight after the foreign change, before this process stores
  // again.
  std::optional<Json> a_danach;
  std::string datei_danach;
};

// What this process remembers of the store never hides what another program wrote since.
TEST_F(PluginSpeicherTest, SpeichernBautAufDemAufWasAndereInzwischenSchrieben) {
  const std::vector<Fremdaenderung> faelle = {
      {"replaced through a new file of the same size",
       [](const fs::path& d) {
         // Old and new file are both ten bytes, so size cannot reveal the change. The stream is a
         // temporary closed at the end of its statement, before the rename puts the finished file
         // in place.
         std::ofstream(d.string() + ".neu") << R"({"a": "2"})";
         fs::rename(d.string() + ".neu", d);
       },
       Json("2"), R"({"a": "2", "b": "y"})"},
      {"rewritten in place", [](const fs::path& d) { std::ofstream(d, std::ios::trunc) << R"({"z": "0", "a": "22"})"; },
       Json("22"), R"({"z": "0", "a": "22", "b": "y"})"},
      {"removed", [](const fs::path& d) { fs::remove(d); }, std::nullopt, R"({"b": "y"})"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    fs::remove(datei());
    plugin_speichern(home_.pfad(), "a", "1");
    fall.aendern(datei());
    EXPECT_EQ(plugin_laden(home_.pfad(), "a"), fall.a_danach);
    plugin_speichern(home_.pfad(), "b", "y");
    EXPECT_EQ(inhalt(datei()), fall.datei_danach);
  }
}

// Bytes this process has read so far, from any file; nullopt where the system keeps no count.
std::optional<long long> gelesene_bytes() {
  std::ifstream ein("/proc/self/io");
  std::string name;
  long long wert = 0;
  while (ein >> name >> wert) {
    if (name == "rchar:") {
      return wert;
    }
  }
  return std::nullopt;
}

// A store or a load on a large store file that nobody changed since this process wrote it
// does not read the file again: its cost follows the change, not the file.
TEST_F(PluginSpeicherTest, UnveraenderterGrosserSpeicherWirdNichtNeuGelesen) {
  // 4 MiB, which must stay below PLUGIN_SPEICHER_MAX_BYTES, or the first store would set the file
  // aside instead of extending it.
  constexpr std::size_t gross = 4u << 20;
  schreibe(R"({"gross": ")" + std::string(gross, 'x') + R"(", "k": "1"})");
  // The file was written behind the store's back, so this call has to read it in full. Counting
  // starts afterwards.
  plugin_speichern(home_.pfad(), "k", "2");
  const auto vorher = gelesene_bytes();
  if (!vorher) {
    GTEST_SKIP() << "no read count in /proc/self/io";
  }
  plugin_speichern(home_.pfad(), "k", "3");
  const auto geladen = plugin_laden(home_.pfad(), "k");
  const auto nachher = gelesene_bytes();
  EXPECT_EQ(geladen, std::optional<Json>("3"));
  // The bound is 1 MiB, so a single full reread of over 4 MiB breaks it, while small reads such as
  // those of /proc/self/io fit. The full comparison comes after the measurement because it reads
  // the file itself.
  EXPECT_LT(*nachher - *vorher, static_cast<long long>(gross / 4));
  EXPECT_EQ(inhalt(datei()), R"({"gross": ")" + std::string(gross, 'x') + R"(", "k": "3"})");
}

// A new store gets the usual bits of a new file; one the user narrowed keeps its bits.
TEST_F(PluginSpeicherTest, RechteFolgenDerUmaskOderDerVorhandenenDatei) {
  // The umask belongs to the whole process, so the old value is put back before the checks. With
  // 022, a new file's 0666 becomes 0644.
  const mode_t vorher = ::umask(022);
  plugin_speichern(home_.pfad(), "a", "x");
  // Taken before the chmod, since the second store is meant to keep 0600 and not fall back to this
  // mode.
  const unsigned neu = rechte(datei());
  ASSERT_EQ(::chmod(datei().c_str(), 0600), 0);
  plugin_speichern(home_.pfad(), "b", "y");
  ::umask(vorher);
  EXPECT_EQ(neu, 0644u);
  EXPECT_EQ(rechte(datei()), 0600u);
}

}  // namespace
}  // namespace tandrel
