#include "text/umgebung.hpp"

#include <cstdlib>
#include <cwchar>

#include "text/utf16.hpp"

namespace tandrel {

std::optional<std::string> umgebung_lesen(const std::string& name) {
  const std::u16string breiter_name = utf16_aus_utf8(name);
  const std::wstring wname(breiter_name.begin(), breiter_name.end());
  const wchar_t* wert = _wgetenv(wname.c_str());
  if (!wert) return std::nullopt;
  return utf8_aus_utf16(std::u16string(wert, wert + std::wcslen(wert)));
}

}  // namespace tandrel
