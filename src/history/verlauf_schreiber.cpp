#include "history/verlauf_schreiber.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "text/faden_name.hpp"
#include "text/pfad.hpp"

namespace tandrel {
namespace {

// A database that could not be opened is tried again no sooner than this,
// at the next run: every run would cost a failing open on a slow disk.
constexpr auto NEUER_VERSUCH = std::chrono::seconds(30);

std::string beschaedigt_hinweis(const std::filesystem::path& beiseite) {
  return "Verlauf beschädigt: beiseitegelegt als " + pfad_als_utf8(beiseite.filename()) + ", neu begonnen";
}

}  // namespace

// The writer thread's hold on the database: it opens the file, waits out a
// failed opening before the next try, moves a damaged file aside and reports
// a lasting fault once. Only the writer's thread uses it.
class VerlaufSchreiber::Zugang {
 public:
  Zugang(const std::filesystem::path& datei, const Rueckmeldung& rueckmeldung, VerlaufGeduld geduld)
      : datei_(datei), rueckmeldung_(rueckmeldung), geduld_(geduld) {}

  // The first opening, as the writer starts.
  void beginnen() {
    try {
      oeffnen();
    } catch (...) {
      naechster_versuch_ = Uhr::now() + NEUER_VERSUCH;
    }
  }

  // Writes one run; a database found damaged is moved aside and the run
  // written into a new one. A run met by another connection's lock is kept
  // for the next attempt; any other failure drops it.
  Ausgang schreiben(const VerlaufLauf& lauf) {
    if (!speicher_) {
      if (naechster_versuch_ && Uhr::now() < *naechster_versuch_) return Ausgang::erledigt;
      if (!oeffnen()) return Ausgang::besetzt;
      if (!speicher_) return Ausgang::erledigt;
    }
    std::string fehler = speicher_->speichern(lauf);
    if (fehler == SPEICHER_KAPUTT) {
      speicher_.reset();
      if (const auto beiseite = verlauf_beiseitelegen(datei_)) {
        melden(beschaedigt_hinweis(*beiseite));
        if (!oeffnen()) return Ausgang::besetzt;
        if (!speicher_) return Ausgang::erledigt;
        fehler = speicher_->speichern(lauf);
      } else {
        // Kept closed until the next attempt: it would fail the same way.
        naechster_versuch_ = Uhr::now() + NEUER_VERSUCH;
        stoerung(fehler);
        return Ausgang::erledigt;
      }
    }
    if (!fehler.empty()) {
      stoerung(fehler);
      return fehler == SPEICHER_BESETZT ? Ausgang::besetzt : Ausgang::erledigt;
    }
    if (!gemeldet_.empty()) {
      gemeldet_.clear();
      melden("");
    }
    if (rueckmeldung_.geschrieben) rueckmeldung_.geschrieben();
    return Ausgang::erledigt;
  }

  // Once nothing waits: the log is copied back and emptied, so a run's
  // megabytes do not stay in it until the next write.
  void log_leeren() {
    if (speicher_) speicher_->log_leeren();
  }

 private:
  void melden(const std::string& hinweis) {
    if (rueckmeldung_.hinweis) rueckmeldung_.hinweis(hinweis);
  }

  void stoerung(const std::string& grund) {
    if (grund == gemeldet_) return;
    gemeldet_ = grund;
    melden("Verlauf wird nicht aufgezeichnet: " + grund);
  }

  // False when the file is busy: opening is then tried again with the run.
  bool oeffnen() {
    VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei_);
    if (oeffnung.beiseite) melden(beschaedigt_hinweis(*oeffnung.beiseite));
    if (oeffnung.speicher) {
      speicher_ = std::move(oeffnung.speicher);
      speicher_->sperre_abwarten(geduld_.sperre);
      naechster_versuch_.reset();
      besetzt_geoeffnet_ = 0;
      return true;
    }
    if (oeffnung.fehler == SPEICHER_BESETZT) {
      // Two writers creating the same new file meet this at once, without
      // SQLite's wait; only a lock that lasts is worth a notice.
      if (++besetzt_geoeffnet_ > 1) stoerung(oeffnung.fehler);
      return false;
    }
    besetzt_geoeffnet_ = 0;
    stoerung(oeffnung.fehler);
    naechster_versuch_ = Uhr::now() + NEUER_VERSUCH;
    return true;
  }

  const std::filesystem::path& datei_;
  const Rueckmeldung& rueckmeldung_;
  VerlaufGeduld geduld_;
  std::unique_ptr<VerlaufSpeicher> speicher_;
  std::optional<Uhr::time_point> naechster_versuch_;
  // The reason last reported, so that a lasting fault is reported once; empty
  // while writing works.
  std::string gemeldet_;
  // Opening attempts in a row that found the file busy.
  int besetzt_geoeffnet_ = 0;
};

VerlaufSchreiber::VerlaufSchreiber(std::filesystem::path datei, Rueckmeldung rueckmeldung, VerlaufGeduld geduld)
    : datei_(std::move(datei)), rueckmeldung_(std::move(rueckmeldung)), geduld_(geduld) {
  faden_ = std::thread([this] { laufen(); });
}

VerlaufSchreiber::~VerlaufSchreiber() {
  beenden();
  if (faden_.joinable()) faden_.join();
}

void VerlaufSchreiber::beenden(std::chrono::milliseconds frist) {
  std::unique_lock<std::mutex> lock(sperre_);
  if (!ende_) {
    ende_ = true;
    schluss_ = Uhr::now() + frist;
    neu_.notify_all();
  }
  leer_.wait_until(lock, schluss_, [this] { return beendet_; });
}

void VerlaufSchreiber::aufnehmen(VerlaufLauf lauf) {
  auto fertig = std::make_shared<VerlaufLauf>(std::move(lauf));
  std::string dienst = fertig->dienst;
  std::string nummer = fertig->lauf;
  aufnehmen(std::move(dienst), std::move(nummer), [fertig] { return std::move(*fertig); });
}

void VerlaufSchreiber::aufnehmen(std::string dienst, std::string lauf, std::function<VerlaufLauf()> bauen) {
  Auftrag neu{std::move(dienst), std::move(lauf), std::move(bauen), std::nullopt};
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
  leer_.wait(lock, [this] { return (warten_.empty() && !schreibt_) || beendet_; });
}

bool VerlaufSchreiber::zurueckstellen(Auftrag& auftrag) {
  for (const Auftrag& wartend : warten_) {
    if (wartend.lauf == auftrag.lauf && wartend.dienst == auftrag.dienst) return false;
  }
  if (warten_.size() >= VERLAUF_WARTESCHLANGE) return false;
  // In front: it was the oldest waiting.
  warten_.push_front(std::move(auftrag));
  return true;
}

void VerlaufSchreiber::laufen() {
  faden_benennen("tandrel-verlauf");
  Zugang zugang(datei_, rueckmeldung_, geduld_);
  zugang.beginnen();
  // After a busy file: no attempt before this, unless the end has come.
  std::optional<Uhr::time_point> pause_bis;
  std::unique_lock<std::mutex> lock(sperre_);
  for (;;) {
    if (ende_ && Uhr::now() >= schluss_) break;
    if (warten_.empty()) {
      if (ende_) break;  // everything written
      neu_.wait(lock);
      continue;
    }
    if (pause_bis && Uhr::now() < *pause_bis) {
      neu_.wait_until(lock, ende_ ? std::min(*pause_bis, schluss_) : *pause_bis);
      continue;
    }
    pause_bis.reset();
    Auftrag auftrag = std::move(warten_.front());
    warten_.pop_front();
    schreibt_ = true;
    lock.unlock();
    Ausgang ausgang = Ausgang::erledigt;
    try {
      if (!auftrag.gebaut) {
        auftrag.gebaut = auftrag.bauen();
        auftrag.bauen = nullptr;  // lets go of the document
      }
      ausgang = zugang.schreiben(*auftrag.gebaut);
      if (ausgang == Ausgang::erledigt) {
        lock.lock();
        const bool nichts_wartet = warten_.empty();
        lock.unlock();
        if (nichts_wartet) zugang.log_leeren();
      }
    } catch (...) {
      // Out of memory while making or writing one run: the next may fit.
    }
    lock.lock();
    schreibt_ = false;
    bool behalten = false;
    if (ausgang == Ausgang::besetzt) {
      pause_bis = Uhr::now() + geduld_.pause;
      behalten = zurueckstellen(auftrag);
    }
    if (warten_.empty()) leer_.notify_all();
    if (!behalten) {
      lock.unlock();
      auftrag = Auftrag{};
      lock.lock();
    }
  }
  // Past the time left at the end: what still waits is dropped.
  std::deque<Auftrag> rest = std::move(warten_);
  warten_.clear();
  beendet_ = true;
  lock.unlock();
  leer_.notify_all();
  rest.clear();
}

}  // namespace tandrel
