#pragma once

#include <filesystem>

namespace tandrel::test {

// A fresh, empty, private folder for one test (created with mode 0700 under
// std::filesystem::temp_directory_path(), named "tandrel-test-XXXXXX"), removed with
// everything in it when the object is destroyed. The folder is removed even when a
// test took away the write or search permission of folders inside it.
class TempHome {
 public:
  // Throws std::system_error when the folder cannot be created.
  TempHome();
  ~TempHome();

  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  TempHome(TempHome&&) = delete;
  TempHome& operator=(TempHome&&) = delete;

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  std::filesystem::path pfad_;
};

}  // namespace tandrel::test
