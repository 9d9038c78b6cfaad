#include "text/ortszeit.hpp"

namespace tandrel {

std::string ortszeit_text(std::time_t zeit, const char* format) {
  std::tm ortszeit{};
#ifdef _WIN32
  const bool ok = localtime_s(&ortszeit, &zeit) == 0;
#else
  const bool ok = localtime_r(&zeit, &ortszeit) != nullptr;
#endif
  if (!ok) return {};
  char text[64] = {};
  return std::strftime(text, sizeof text, format, &ortszeit) > 0 ? text : std::string();
}

}  // namespace tandrel
