#pragma once
// What the scenario benchmark reads about a process from outside, in /proc:
// the CPU time of the process and of each of its threads (with the thread's
// name), the CPU time of its children that have ended, and its memory.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tandrel::bench {

struct CpuStand {
  long long eigene = 0;  // utime + stime, in clock ticks
  long long kinder = 0;  // cutime + cstime: children that have ended and were waited for
};

// The fields after the name in parentheses, which may itself hold blanks.
inline std::vector<std::string> stat_felder(const std::filesystem::path& datei) {
  std::ifstream ein(datei);
  std::string zeile;
  std::getline(ein, zeile);
  const std::size_t ende = zeile.rfind(')');
  std::vector<std::string> felder;
  if (ende == std::string::npos) return felder;
  std::istringstream rest(zeile.substr(ende + 1));
  for (std::string f; rest >> f;) felder.push_back(f);
  return felder;
}

// From a stat file: field 3 (the state) is felder[0], so utime (14) is felder[11].
inline CpuStand cpu_aus(const std::filesystem::path& datei) {
  const std::vector<std::string> f = stat_felder(datei);
  CpuStand s;
  if (f.size() < 15) return s;
  s.eigene = std::stoll(f[11]) + std::stoll(f[12]);
  s.kinder = std::stoll(f[13]) + std::stoll(f[14]);
  return s;
}

inline CpuStand prozess_cpu(pid_t pid) { return cpu_aus("/proc/" + std::to_string(pid) + "/stat"); }

struct FadenStand {
  std::string name;
  long long ticks = 0;
};

// Every thread that lives now, by its id.
inline std::map<long, FadenStand> faeden_cpu(pid_t pid) {
  std::map<long, FadenStand> faeden;
  std::error_code fehler;
  const std::filesystem::path ordner = "/proc/" + std::to_string(pid) + "/task";
  for (std::filesystem::directory_iterator it(ordner, fehler), ende; !fehler && it != ende; it.increment(fehler)) {
    const long tid = std::atol(it->path().filename().c_str());
    FadenStand s;
    std::ifstream(it->path() / "comm") >> s.name;
    s.ticks = cpu_aus(it->path() / "stat").eigene;
    faeden[tid] = s;
  }
  return faeden;
}

// A line "NAME:  VALUE kB" of /proc/PID/status, in KiB; -1 when missing.
inline long status_kib(pid_t pid, const std::string& feld) {
  std::ifstream ein("/proc/" + std::to_string(pid) + "/status");
  for (std::string zeile; std::getline(ein, zeile);) {
    if (zeile.compare(0, feld.size() + 1, feld + ":") == 0) return std::atol(zeile.c_str() + feld.size() + 1);
  }
  return -1;
}

inline double ticks_pro_sekunde() { return static_cast<double>(sysconf(_SC_CLK_TCK)); }

}  // namespace tandrel::bench
