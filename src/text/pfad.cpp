#include "text/pfad.hpp"

#include "text/utf16.hpp"

namespace tandrel {

// Windows keeps paths in UTF-16 (wchar_t is 16 bits there), Linux in bytes:
// the conversion is one of the program's own, which neither throws nor
// depends on the code page or the C++ library's locale.
std::filesystem::path pfad_aus_utf8(std::string_view text) {
#ifdef _WIN32
  const std::u16string breit = utf16_aus_utf8(text);
  return std::filesystem::path(std::wstring(breit.begin(), breit.end()));
#else
  return std::filesystem::path(std::string(text));
#endif
}

std::string pfad_als_utf8(const std::filesystem::path& pfad) {
#ifdef _WIN32
  const std::wstring& breit = pfad.native();
  return utf8_aus_utf16(std::u16string(breit.begin(), breit.end()));
#else
  return pfad.native();
#endif
}

}  // namespace tandrel
