// The poller's share of a core: three documents of about 4 MB each from the
// loopback HTTPS test server, first unchanged from pass to pass (an idle
// console), then changing at every pass (a live swarm). Only the CPU time of
// the thread that runs the passes counts, so the in-process server's work is
// left out; the share is taken over the real cycle of a pass plus its pause.

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dokumente.hpp"
#include "service/poller.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;

namespace {

constexpr std::size_t GROESSE = 4u << 20;
constexpr int DURCHGAENGE = 8;
constexpr double PAUSE_MS = 3000;
const char* PFADE[] = {"/tandrel-api/status", "/tandrel-api/autobahn", "/tandrel-api/belegschaft"};

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Messung {
  double cpu_ms;   // per pass
  double wand_ms;  // per pass
  double anteil() const { return 100.0 * cpu_ms / (wand_ms + PAUSE_MS); }
};

// Runs one warm-up pass (the first pass always reads everything), then measures.
Messung messen(test::TestServer& server, bool aendernd) {
  for (int p = 0; p < 3; ++p) {
    // Two versions, alternating, change every document at every pass; the server
    // repeats the last answer of a sequence, so the sequence covers every pass.
    std::vector<test::Antwort> folge;
    const int antworten = aendernd ? DURCHGAENGE + 1 : 1;
    const std::string versionen[2] = {bench::grosses_dokument(GROESSE, p * 100).dump(),
                                      bench::grosses_dokument(GROESSE, p * 100 + 1).dump()};
    for (int v = 0; v < antworten; ++v) {
      folge.push_back({.body = versionen[v % 2], .headers = {{"Content-Type", "application/json"}}});
    }
    server.setze_folge("GET", PFADE[p], folge);
  }
  auto zustand = std::make_shared<GeteilterZustand>();
  zustand->token.setzen("bench");
  auto dienst = std::make_shared<Dienst>(server.basis_url() + "/tandrel-api", server.basis_url() + "/tandrel",
                                         test::test_zertifikate().ca_pem.string());
  Poller poller(zustand, dienst);
  poller._fetch_alle();
  const double cpu = thread_cpu_ms();
  const auto start = Uhr::now();
  for (int i = 0; i < DURCHGAENGE; ++i) poller._fetch_alle();
  Messung m;
  m.cpu_ms = (thread_cpu_ms() - cpu) / DURCHGAENGE;
  m.wand_ms = std::chrono::duration<double, std::milli>(Uhr::now() - start).count() / DURCHGAENGE;
  std::lock_guard<std::mutex> sperre(zustand->lock);
  if (zustand->snapshot.err || !zustand->snapshot.bel_data) {
    std::fprintf(stderr, "Abruf fehlgeschlagen: %s\n", zustand->snapshot.err.value_or("kein Dokument").c_str());
    std::exit(1);
  }
  return m;
}

}  // namespace

int main() {
  test::TestServer server;
  std::printf("Drei Dokumente zu je %.1f MB, %d Durchgänge, Pause %.0f ms, %ld Kerne\n",
              bench::grosses_dokument(GROESSE, 0).dump().size() / 1e6, DURCHGAENGE, PAUSE_MS,
              sysconf(_SC_NPROCESSORS_ONLN));
  const Messung gleich = messen(server, false);
  const Messung neu = messen(server, true);
  std::printf("unveränderte Dokumente: %.1f ms CPU je Durchgang (%.1f ms Dauer) = %.2f %% eines Kerns\n", gleich.cpu_ms,
              gleich.wand_ms, gleich.anteil());
  std::printf("wechselnde Dokumente:   %.1f ms CPU je Durchgang (%.1f ms Dauer) = %.2f %% eines Kerns\n", neu.cpu_ms,
              neu.wand_ms, neu.anteil());
  std::printf("ERGEBNIS leerlauf %.2f %.2f\n", gleich.anteil(), neu.anteil());
  return 0;
}
