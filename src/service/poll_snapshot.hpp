#pragma once
// What one poll pass leaves for the refresh cycle. Every document is prepared
// once, on the poller thread, when it is stored: its signature is computed
// there, so a refresh tick only compares short texts, whatever the size of
// the documents. A stored document never changes afterwards and is shared
// read-only.

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_text.hpp"

namespace tandrel {

struct PollDokument {
  Json wert;
  std::string signatur;    // equal values in equal member order give equal signatures
  bool vorhanden = false;  // a JSON object with at least one member
  // The makers list as the swarm status document names it (an empty list when
  // it has none), with its own signature, for the model pool view.
  Json macher = Json::array();
  std::string macher_signatur;
};

using DokumentPtr = std::shared_ptr<const PollDokument>;

// signatur_von(Json::array()), written out: the first tick, before the window
// is shown and before any document, then needs no digest and so no OpenSSL.
inline constexpr const char* LEERE_LISTE_SIGNATUR = "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945";

// Prepares a fetched value for storing; runs on the poller thread.
DokumentPtr dokument_vorbereiten(Json wert);
// The same for a value read from these bytes: the signature is the digest of
// the bytes, which costs a fraction of rendering a large value as text again.
// Equal bytes give an equal value; bytes that differ only in spacing count
// as a change, which costs a redraw that finds nothing to change.
DokumentPtr dokument_vorbereiten(Json wert, std::string_view bytes);

// The signature of a JSON value: a digest of its full text rendering. The rendering
// recurses once per level, as does copying a value; the reader's depth limit
// (JSON_MAX_TIEFE) keeps that within any thread's stack.
std::string signatur_von(const Json& wert);

// What the application prepares from a snapshot's documents on the poller
// thread (what its views will show), stored beside them; the service knows
// nothing of its content.
struct Aufbereitung {
  virtual ~Aufbereitung() = default;
};

struct PollSnapshot {
  DokumentPtr schwarm_data;
  DokumentPtr ab_data;
  DokumentPtr bel_data;
  std::optional<std::string> err;
  // When a pass last fetched every document without a failure: what the
  // views show was current then. Nothing before the first such pass.
  std::optional<std::time_t> stand;
  // Made from the documents above when the poller stored them; a snapshot
  // written by anyone else may hold one made from other documents.
  std::shared_ptr<Aufbereitung> aufbereitung;
};

}  // namespace tandrel
