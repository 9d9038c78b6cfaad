/*
 * Runs token_speichern and token_laden on real files, and GeteilterText under several threads. The
 * file tests share a fixture that gives each of them an empty folder and the path token_pfad
 * builds in it. Load tests plant raw bytes and compare the token; save tests look at the raw
 * bytes, the mode bits or the folder's listing, where a stray helper file would show. A failed
 * load appears as the empty token and a failed save as false.
 */
#include "files/token_datei.hpp"
#include "service/geteilter_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test gets a fresh folder of its own that is removed afterwards, with its
// permissions restored first so that a read-only folder can be removed as well.
class TokenDateiTest : public ::testing::Test {
 protected:
  // The process id and a random number keep parallel runs apart. create_directory returns false
  // for a folder that already exists, so a test never starts on leftovers.
  void SetUp() override {
    std::random_device zufall;
    ordner_ = fs::temp_directory_path() /
              ("tandrel_token_test_" + std::to_string(::getpid()) + "_" + std::to_string(zufall()));
    ASSERT_TRUE(fs::create_directory(ordner_));
  }

  void TearDown() override {
    std::error_code fehler;
    fs::permissions(ordner_, fs::perms::owner_all, fehler);
    fs::remove_all(ordner_, fehler);
  }

  fs::path datei() const { return token_pfad(ordner_); }

  void schreibe(const std::string& bytes) const {
    std::ofstream aus(datei(), std::ios::binary | std::ios::trunc);
    aus << bytes;
    ASSERT_TRUE(aus.good());
  }

  std::string inhalt() const {
    std::ifstream ein(datei(), std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
  }

  // The order of a directory listing is unspecified. Callers compare it only with an empty list or
  // a single name, so nothing is sorted here.
  std::vector<std::string> eintraege() const {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner_)) {
      namen.push_back(eintrag.path().filename().string());
    }
    return namen;
  }

  // A failed stat gives 0xFFFF, which no real result can equal: the mask 07777 leaves at most
  // 0xFFF.
  static unsigned rechte(const fs::path& pfad) {
    struct stat info {};
    if (::stat(pfad.c_str(), &info) != 0) {
      return 0xFFFF;
    }
    return info.st_mode & 07777;
  }

  fs::path ordner_;
};

TEST_F(TokenDateiTest, NichtAsciiTokenHinUndZurueckSchreibtEineAsciiDatei) {
  ASSERT_EQ(datei().filename(), ".tandrel_client.json");
  // The literal is split before the e, which is a hex digit and would otherwise be drawn into the
  // escape \x9F.
  const std::string token =
      "Gr\xC3\xBC\xC3\x9F"
      "e\xE2\x86\x92\xF0\x9F\x99\x82 \"x\"\\";
  ASSERT_TRUE(token_speichern(datei(), token));

  const std::string bytes = inhalt();
  // U+1F642 lies beyond 16 bits, so JSON escapes it as a surrogate pair: 0x1F642 - 0x10000 =
  // 0xF642, whose upper bits 0x3D give d83d and whose lower ten bits 0x242 give de42.
  EXPECT_NE(bytes.find(R"(\ud83d\ude42)"), std::string::npos);
  for (const char c : bytes) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "file must be pure ASCII";
  }
  EXPECT_EQ(token_laden(datei()), token);
}

TEST_F(TokenDateiTest, SchreibtGenauDieBytes) {
  ASSERT_TRUE(token_speichern(datei(), "abc"));
  EXPECT_EQ(inhalt(), R"({"token": "abc"})");
}

TEST_F(TokenDateiTest, SpeichernErsetztAndereMitglieder) {
  schreibe(R"({"andere": 1, "token": "alt"})");
  ASSERT_TRUE(token_speichern(datei(), "neu"));
  EXPECT_EQ(inhalt(), R"({"token": "neu"})");
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_client.json"});
}

struct Inhaltsfall {
  std::string name;
  std::string bytes;
  std::string token;
};

TEST_F(TokenDateiTest, LadenTabelle) {
  // An empty expected token covers both a stored empty token and every rejected file; the loader
  // does not tell them apart. The NUL case needs the s suffix: without it the string would end at
  // the NUL and leave a valid file. In the deep case the 1000 brackets are balanced, so only a
  // limit on nesting can reject it.
  const std::vector<Inhaltsfall> faelle = {
      {"plain", R"({"token": "abc"})", "abc"},
      {"blank only is kept", R"({"token": "   "})", "   "},
      {"no trimming", "\n{\"token\": \" a\\t\"}\n", " a\t"},
      {"other members around", R"({"a": [1], "token": "xyz", "b": {}})", "xyz"},
      {"empty token", R"({"token": ""})", ""},
      {"byte-order mark", "\xEF\xBB\xBF{\"token\": \"abc\"}", ""},
      {"invalid UTF-8", "{\"token\": \"ab\xFF\"}", ""},
      {"array", R"(["abc"])", ""},
      {"bare text", R"("abc")", ""},
      {"not JSON", "token=abc", ""},
      {"trailing garbage", R"({"token": "abc"} x)", ""},
      {"empty file", "", ""},
      {"missing member", R"({"Token": "abc"})", ""},
      {"number member", R"({"token": 5})", ""},
      {"bool member", R"({"token": true})", ""},
      {"null member", R"({"token": null})", ""},
      {"object member", R"({"token": {"token": "abc"}})", ""},
      {"array member", R"({"token": ["abc"]})", ""},
      {"NUL byte after the object", "{\"token\": \"abc\"}\0{\"b\": [kaputt"s, ""},
      {"nested too deep", R"({"token": "abc", "x": )" + std::string(1000, '[') + std::string(1000, ']') + "}", ""},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    schreibe(fall.bytes);
    EXPECT_EQ(token_laden(datei()), fall.token);
  }
}

TEST_F(TokenDateiTest, LadenOhneDateiOderOrdnerIstLeer) {
  EXPECT_EQ(token_laden(datei()), "");
  ASSERT_TRUE(fs::create_directory(datei()));
  EXPECT_EQ(token_laden(datei()), "");
}

TEST_F(TokenDateiTest, LadenOhneLeserechtIstLeer) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root bypasses permission checks";
  }
  schreibe(R"({"token": "abc"})");
  fs::permissions(datei(), fs::perms::none);
  EXPECT_EQ(token_laden(datei()), "");
}

TEST_F(TokenDateiTest, DateiAnDerGroessengrenzeWirdGelesenEineGroessereNicht) {
  const std::string json = R"({"token": "abc"})";
  // The object is 16 bytes long and is padded with blanks, which JSON allows after a value, to
  // exactly the limit. One more blank below keeps the JSON valid, so only the size can make that
  // token empty.
  schreibe(json + std::string(TOKEN_DATEI_MAX_BYTES - json.size(), ' '));
  EXPECT_EQ(token_laden(datei()), "abc");
  schreibe(json + std::string(TOKEN_DATEI_MAX_BYTES - json.size() + 1, ' '));
  EXPECT_EQ(token_laden(datei()), "");
}

TEST_F(TokenDateiTest, RiesigeOderEndloseDateienGebenSofortDenLeerenToken) {
  // A sparse file of 4 GiB that starts with a valid token file.
  schreibe(R"({"token": "abc"})");
  // The shift is done in off_t because 4 << 30 does not fit a 32-bit int.
  ASSERT_EQ(::truncate(datei().c_str(), off_t{4} << 30), 0);
  EXPECT_EQ(token_laden(datei()), "");

  // Files without end: reading them whole would never finish or block for good.
  struct Ziel {
    const char* name;
    fs::path pfad;
  };
  const fs::path fifo = ordner_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const Ziel& ziel : {Ziel{"pagemap", "/proc/self/pagemap"}, Ziel{"zero", "/dev/zero"}, Ziel{"fifo", fifo}}) {
    SCOPED_TRACE(ziel.name);
    if (!fs::exists(ziel.pfad)) {
      continue;
    }
    // create_symlink fails on an existing name, so the old entry goes first. From the second round
    // on that entry is a link, and remove takes away the link, not its target.
    fs::remove(datei());
    fs::create_symlink(ziel.pfad, datei());
    EXPECT_EQ(token_laden(datei()), "");
  }

  // A FIFO with a writer that holds it open and sends a valid token file.
  const int schreiber = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  // O_RDWR opens the FIFO without waiting for another end; O_WRONLY with O_NONBLOCK would fail
  // while no reader has it open.
  ASSERT_GE(schreiber, 0);
  const std::string json = R"({"token": "abc"})";
  ASSERT_EQ(::write(schreiber, json.data(), json.size()), static_cast<ssize_t>(json.size()));
  // datei() still links to the FIFO, the last target of the loop above, so the order of that list
  // matters. The bytes waiting in it are a valid token file, yet the token stays empty because the
  // source is not a regular file.
  EXPECT_EQ(token_laden(datei()), "");
  ::close(schreiber);
}

TEST_F(TokenDateiTest, NeueDateiNurFuerDenBesitzer) {
  const mode_t vorher = ::umask(0);  // The widest umask must not widen the file.
  // The result is kept and asserted only after the umask is restored: a failing ASSERT returns at
  // once and would leave the whole process at umask 0.
  const bool gespeichert = token_speichern(datei(), "abc");
  ::umask(vorher);
  ASSERT_TRUE(gespeichert);
  EXPECT_EQ(rechte(datei()), 0600u);
}

TEST_F(TokenDateiTest, VorhandeneDateiMitWeiterenRechtenWirdEingeschraenkt) {
  schreibe(R"({"token": "alt"})");
  ASSERT_EQ(::chmod(datei().c_str(), 0644), 0);
  ASSERT_TRUE(token_speichern(datei(), "neu"));
  EXPECT_EQ(rechte(datei()), 0600u);
  EXPECT_EQ(token_laden(datei()), "neu");
}

TEST_F(TokenDateiTest, SpeichernScheitertOhneElternordner) {
  EXPECT_FALSE(token_speichern(ordner_ / "fehlt" / ".tandrel_client.json", "abc"));
  EXPECT_TRUE(eintraege().empty());
}

TEST_F(TokenDateiTest, SpeichernAufEinenOrdnerScheitertOhneZwischendatei) {
  // A file cannot be renamed over a folder, so the save fails at its target; the listing then
  // proves that nothing else was left beside it.
  ASSERT_TRUE(fs::create_directory(datei()));
  EXPECT_FALSE(token_speichern(datei(), "abc"));
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_client.json"});
  EXPECT_TRUE(fs::is_directory(datei()));
}

TEST_F(TokenDateiTest, SpeichernImSchreibgeschuetztenOrdnerScheitertUndBehaeltDieAlte) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root bypasses permission checks";
  }
  schreibe(R"({"token": "alt"})");
  // Mode 0500 forbids new entries in the folder but leaves the old file itself writable. A save
  // that overwrote the file in place would therefore succeed and fail this test.
  ASSERT_EQ(::chmod(ordner_.c_str(), 0500), 0);
  EXPECT_FALSE(token_speichern(datei(), "neu"));
  EXPECT_EQ(eintraege(), std::vector<std::string>{".tandrel_client.json"});
  EXPECT_EQ(token_laden(datei()), "alt");
}

// The two values differ in letter and length, so a read that mixed them, or paired one's length
// with the other's bytes, equals neither and is counted.
TEST(TokenHalterTest, LeserSehenNurGanzeWerte) {
  const std::string erster(4096, 'a');
  const std::string zweiter(8192, 'b');
  GeteilterText halter(erster);
  std::atomic<bool> fertig{false};
  std::atomic<int> gemischt{0};

  std::vector<std::thread> leser;
  for (int i = 0; i < 3; ++i) {
    leser.emplace_back([&] {
      while (!fertig.load()) {
        const std::string gelesen = halter.lesen();
        if (gelesen != erster && gelesen != zweiter) {
          ++gemischt;
        }
      }
    });
  }
  for (int runde = 0; runde < 20000; ++runde) {
    // Even rounds write zweiter and odd ones erster. The last round, 19999, is odd, which is why
    // erster must remain at the end.
    halter.setzen(runde % 2 == 0 ? zweiter : erster);
  }
  fertig = true;
  for (auto& faden : leser) {
    faden.join();
  }
  EXPECT_EQ(gemischt.load(), 0);
  EXPECT_TRUE(halter.lesen() == erster) << "last value written must stay";
  EXPECT_TRUE(GeteilterText().lesen().empty());
}

}  // namespace
}  // namespace tandrel
