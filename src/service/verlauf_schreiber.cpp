#include "service/verlauf_schreiber.hpp"

#include <chrono>
#include <optional>
#include <utility>

namespace tandrel {
namespace {

using Uhr = std::chrono::steady_clock;

// A database that could not be opened is tried again no sooner than this,
// at the next run: every run would cost a failing open on a slow disk.
constexpr auto NEUER_VERSUCH = std::chrono::seconds(30);

std::string beschaedigt_hinweis(const std::filesystem::path& beiseite) {
  return "Verlauf beschädigt: beiseitegelegt als " + beiseite.filename().string() + ", neu begonnen";
}

}  // namespace

VerlaufSchreiber::VerlaufSchreiber(std::filesystem::path datei, Rueckmeldung rueckmeldung)
    : datei_(std::move(datei)), rueckmeldung_(std::move(rueckmeldung)) {
  faden_ = std::thread([this] { laufen(); });
}

VerlaufSchreiber::~VerlaufSchreiber() {
  {
    std::lock_guard<std::mutex> lock(sperre_);
    ende_ = true;
  }
  neu_.notify_all();
  if (faden_.joinable()) faden_.join();
}

void VerlaufSchreiber::aufnehmen(VerlaufLauf lauf) {
  auto fertig = std::make_shared<VerlaufLauf>(std::move(lauf));
  std::string dienst = fertig->dienst;
  std::string nummer = fertig->lauf;
  aufnehmen(std::move(dienst), std::move(nummer), [fertig] { return std::move(*fertig); });
}

void VerlaufSchreiber::aufnehmen(std::string dienst, std::string lauf, std::function<VerlaufLauf()> bauen) {
  Auftrag neu{std::move(dienst), std::move(lauf), std::move(bauen)};
  // What leaves the queue is freed after the lock: a large document's memory
  // is no reason for the writer to wait.
  Auftrag verdraengt;
  {
    std::lock_guard<std::mutex> lock(sperre_);
    bool ersetzt = false;
    for (Auftrag& wartend : warten_) {
      if (wartend.lauf == neu.lauf && wartend.dienst == neu.dienst) {
        std::swap(wartend, neu);
        ersetzt = true;
        break;
      }
    }
    if (!ersetzt) {
      if (warten_.size() >= VERLAUF_WARTESCHLANGE) {
        verdraengt = std::move(warten_.front());
        warten_.pop_front();
      }
      warten_.push_back(std::move(neu));
    }
  }
  neu_.notify_one();
}

void VerlaufSchreiber::abwarten() {
  std::unique_lock<std::mutex> lock(sperre_);
  leer_.wait(lock, [this] { return warten_.empty() && !schreibt_; });
}

void VerlaufSchreiber::laufen() {
  std::unique_ptr<VerlaufSpeicher> speicher;
  std::optional<Uhr::time_point> naechster_versuch;
  // The reason last reported, so that a lasting fault is reported once; empty
  // while writing works.
  std::string gemeldet;

  const auto melden = [this](const std::string& hinweis) {
    if (rueckmeldung_.hinweis) rueckmeldung_.hinweis(hinweis);
  };
  const auto stoerung = [&](const std::string& grund) {
    if (grund == gemeldet) return;
    gemeldet = grund;
    melden("Verlauf wird nicht aufgezeichnet: " + grund);
  };
  const auto oeffnen = [&] {
    VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei_);
    if (oeffnung.beiseite) melden(beschaedigt_hinweis(*oeffnung.beiseite));
    if (oeffnung.speicher) {
      speicher = std::move(oeffnung.speicher);
      naechster_versuch.reset();
    } else {
      naechster_versuch = Uhr::now() + NEUER_VERSUCH;
      stoerung(oeffnung.fehler);
    }
  };
  // Writes one run; a database found damaged is moved aside and the run
  // written into a new one.
  const auto schreiben = [&](const VerlaufLauf& lauf) {
    if (!speicher) {
      if (naechster_versuch && Uhr::now() < *naechster_versuch) return;
      oeffnen();
      if (!speicher) return;
    }
    std::string fehler = speicher->speichern(lauf);
    if (fehler == SPEICHER_KAPUTT) {
      speicher.reset();
      if (const auto beiseite = verlauf_beiseitelegen(datei_)) {
        melden(beschaedigt_hinweis(*beiseite));
        oeffnen();
        if (!speicher) return;
        fehler = speicher->speichern(lauf);
      } else {
        // Kept closed until the next attempt: it would fail the same way.
        naechster_versuch = Uhr::now() + NEUER_VERSUCH;
        stoerung(fehler);
        return;
      }
    }
    if (!fehler.empty()) {
      stoerung(fehler);
      return;
    }
    if (!gemeldet.empty()) {
      gemeldet.clear();
      melden("");
    }
    if (rueckmeldung_.geschrieben) rueckmeldung_.geschrieben();
  };

  try {
    oeffnen();
  } catch (...) {
    naechster_versuch = Uhr::now() + NEUER_VERSUCH;
  }
  std::unique_lock<std::mutex> lock(sperre_);
  for (;;) {
    neu_.wait(lock, [this] { return ende_ || !warten_.empty(); });
    if (warten_.empty()) break;  // ending, and everything written
    Auftrag auftrag = std::move(warten_.front());
    warten_.pop_front();
    schreibt_ = true;
    lock.unlock();
    try {
      schreiben(auftrag.bauen());
    } catch (...) {
      // Out of memory while making or writing one run: the next may fit.
    }
    auftrag = Auftrag{};
    lock.lock();
    schreibt_ = false;
    if (warten_.empty()) leer_.notify_all();
  }
  lock.unlock();
  leer_.notify_all();
}

}  // namespace tandrel
