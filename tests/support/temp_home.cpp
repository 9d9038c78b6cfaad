#include "support/temp_home.hpp"

#include <stdlib.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

// Gives the owner full access to every folder below wurzel again, so that a test
// which made a folder read-only (to provoke a write error) cannot leave it behind.
// Symbolic links are not followed: only what lies inside the temporary folder is
// touched. The walk is bounded so a pathological tree cannot stall a test run.
void gib_ordner_frei(const fs::path& wurzel) {
  std::error_code fehler;
  fs::permissions(wurzel, fs::perms::owner_all, fs::perm_options::add, fehler);
  constexpr int max_eintraege = 100000;
  int gesehen = 0;
  fs::recursive_directory_iterator it(wurzel, fs::directory_options::skip_permission_denied, fehler);
  for (const fs::recursive_directory_iterator ende; !fehler && it != ende; it.increment(fehler)) {
    if (++gesehen > max_eintraege) break;
    if (it->is_directory(fehler) && !it->is_symlink(fehler)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, fehler);
      fehler.clear();
    }
  }
}

}  // namespace

#ifdef _WIN32
// Windows has no mkdtemp: a random name, taken only if create_directory made it
// (it reports a folder that was there already).
TempHome::TempHome() {
  std::random_device zufall;
  const char* zeichen = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int versuch = 0; versuch < 100; ++versuch) {
    std::string name = "tandrel-test-";
    for (int i = 0; i < 6; ++i) name += zeichen[zufall() % 36];
    fs::path kandidat = fs::temp_directory_path() / name;
    std::error_code fehler;
    if (fs::create_directory(kandidat, fehler)) {
      pfad_ = kandidat;
      return;
    }
    if (fehler) throw std::system_error(fehler, "TempHome: " + kandidat.string());
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists), "TempHome");
}
#else
TempHome::TempHome() {
  std::string muster = (fs::temp_directory_path() / "tandrel-test-XXXXXX").string();
  if (mkdtemp(muster.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "TempHome: mkdtemp " + muster);
  }
  pfad_ = muster;
}
#endif

TempHome::~TempHome() {
  std::error_code fehler;
  fs::remove_all(pfad_, fehler);
  if (!fehler) return;
  // Unwritable folders make remove_all fail half-way; opening them up and trying a
  // second time removes the rest. The outcome of that second attempt is not checked,
  // because a destructor has no good way to report it.
  gib_ordner_frei(pfad_);
  fs::remove_all(pfad_, fehler);
}

}  // namespace tandrel::test
