#pragma once
// Sets and removes environment variables for a test, on Linux and on Windows
// (which has _putenv_s in place of setenv and unsetenv).

#include <stdlib.h>

namespace tandrel::test {

inline void umgebung_setzen(const char* name, const char* wert) {
#ifdef _WIN32
  _putenv_s(name, wert);
#else
  setenv(name, wert, 1);
#endif
}

inline void umgebung_entfernen(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

}  // namespace tandrel::test
