#pragma once
// The process's environment as UTF-8. Windows gives the narrow environment in
// the system's code page, where a user named "Łukasz" reads as "Lukasz": its
// half asks for the wide form.

#include <optional>
#include <string>

namespace tandrel {

// The value of the variable `name` (ASCII), or none when it is not set.
std::optional<std::string> umgebung_lesen(const std::string& name);

}  // namespace tandrel
