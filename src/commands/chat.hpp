#pragma once
// The direct chat (tab CHAT): a read-only transcript, the input row and the
// model label. Each message goes to the service alone; its answer comes back
// on a worker thread and is written at the end of the transcript.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/dienst.hpp"
#include "service/geteilter_zustand.hpp"
#include "tk/tk_layer.hpp"
#include "ui/arbeits_pool.hpp"
#include "ui/aussehen.hpp"
#include "ui/leer_hinweis.hpp"

namespace tandrel {

inline constexpr const char* CHAT_OHNE_TOKEN = "Erst Schlüssel im Hauptfenster speichern.";
inline constexpr const char* CHAT_WARTET = "antwortet...";
inline constexpr std::size_t CHAT_FEHLER_ZEICHEN = 60;

// What a worker hands to the completion: the answer and its meta text, or a
// failure text.
struct ChatAusgang {
  std::string text;
  std::string meta;
  bool fehler = false;
  bool abgelehnt = false;  // the service refused the key (401)
};

// Reads a chat answer, or turns the failure into the text the transcript shows.
ChatAusgang chat_ausgang(const Ergebnis& e);

class ChatAnsicht {
 public:
  // Messages go out on pool; lebenszeichen: outcomes are handed over only while it lives.
  ChatAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::shared_ptr<GeteilterZustand> zustand,
              std::shared_ptr<Dienst> dienst, std::shared_ptr<ArbeitsPool> pool,
              std::weak_ptr<const void> lebenszeichen);

  void _build_chat(const std::string& p);
  // rolle: "ich", "tandrel" or "warten".
  void _chat_append(const std::string& rolle, const std::string& text, const std::string& meta = "");
  void _chat_leeren();
  // The button's command and the entry's Return key; does nothing while an
  // answer is awaited.
  void _chat_senden();
  // Starts one exchange with a checked message: the message, a waiting line
  // of its own and the worker. It does not look at exchanges under way.
  void _chat_austausch(const std::string& text);
  // Worker side: sends one message and reads the answer. Never throws.
  static ChatAusgang _chat_thread(const Dienst& dienst, const std::string& token, const std::string& text);
  // Completes the exchange whose waiting line carries the tag warte_tag: the
  // outcome takes that line's place, or goes to the end once it is gone.
  void _chat_fertig(const std::string& text, const std::string& meta, bool fehler, const std::string& warte_tag);

  std::string _chat_text, _chat_entry, _chat_btn, _chat_model_lbl;
  // Called after an answer that the service refused the key; the key row says so.
  std::function<void()> schluessel_abgelehnt;
  // The line that says the chat holds nothing yet, shown while the transcript is empty.
  const std::string& leer_hinweis() const { return leer_.label(); }

 private:
  // Inserts one entry at index, scrolled into view; a waiting line may carry a
  // tag of its own besides `warten`, by which its exchange finds it again.
  void eintragen(const std::string& index, const std::string& rolle, const std::string& text,
                 const std::string& meta, const std::string& eigener_tag = "");

  tk::TkLayer& tk_;
  const Schriften& schrift_;
  LeerHinweis leer_;
  std::shared_ptr<GeteilterZustand> zustand_;
  std::shared_ptr<Dienst> dienst_;
  std::shared_ptr<ArbeitsPool> pool_;
  std::weak_ptr<const void> lebenszeichen_;
  // Exchanges sent and not yet completed; the button is enabled again at 0.
  int laufend_ = 0;
  std::uint64_t naechster_austausch_ = 0;
};

}  // namespace tandrel
