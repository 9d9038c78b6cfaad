#pragma once
// The simulated swarm: runs that go through their phases (strategist, makers in
// parallel, synthesis, pause), the order queue, the live log and the pool. Time
// moves only through vorruecken, so the owner decides whether the wall clock or
// a test drives it. Every member is safe to call from any thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "pool.hpp"
#include "wachstext.hpp"

namespace tandrel::demo {

enum class Phase { strateg, macher, synthese, pause };

inline constexpr std::size_t LOG_EINTRAEGE = 200;

struct ChatAntwort {
  std::string antwort;
  std::string provider;
  std::string model;
};

class Schwarm {
 public:
  Schwarm(std::size_t pool_groesse, unsigned saat);

  // Moves the simulation on by dauer; events that fall inside happen in order.
  void vorruecken(std::chrono::milliseconds dauer);

  Json status_dokument() const;
  Json autobahn_dokument() const;
  // The pool document as written JSON; built again only after the pool changed.
  std::string belegschaft_text() const;

  // Puts the order at the end of the queue; its 1-based place there.
  std::size_t auftrag_einreihen(const std::string& text);
  ChatAntwort chat(const std::string& frage);
  // A line in the live log, for events outside the swarm (a key registered).
  void melden(const std::string& text);

  Phase phase() const;

 private:
  struct Macher {
    std::size_t modell = 0;
    std::string rolle;
    Wachstext text;
    double dauer = 0;
    std::vector<std::string> safety;
    bool fertig_gemeldet = false;
  };
  struct Lauf {
    int nummer = 0;
    std::string mission;
    bool aus_auftrag = false;
    double start = 0;
    std::size_t strateg_modell = 0;
    Wachstext strateg_text;
    double strateg_dauer = 0;
    std::vector<Macher> macher;
    double macher_start = 0;
    double macher_dauer = 0;
    std::size_t synthese_modell = 0;
    Wachstext synthese_text;
    double synthese_start = 0;
    double synthese_dauer = 0;
    bool go = true;
    double ende = 0;
  };

  void neuer_lauf();
  void phase_beenden();
  void log(const std::string& text);
  std::vector<std::size_t> belegte_modelle() const;
  double naechstes_ereignis() const;
  std::string uhrzeit(double t, const char* format) const;
  double anteil(double start, double dauer) const;

  mutable std::mutex mutex_;
  Zufall zufall_;
  Pool pool_;
  std::chrono::system_clock::time_point beginn_;
  double jetzt_ = 0;  // seconds since the start
  Phase phase_ = Phase::strateg;
  double phase_ende_ = 0;
  Lauf lauf_;
  std::size_t naechste_mission_ = 0;
  std::deque<std::string> queue_;
  std::deque<Json> log_;
  double naechste_drift_ = 0;
  double naechster_wechsel_ = 0;

  mutable std::uint64_t cache_stand_ = UINT64_MAX;
  mutable std::string cache_text_;
};

}  // namespace tandrel::demo
