#pragma once
// A desktop notification through the freedesktop notification service on the
// user's session bus. Sent from a worker thread and bounded in time: the
// connection and Notify share one deadline, the question whether the server
// renders markup has a short one of its own, so a bus that hangs costs that
// worker at most the two. Where no bus or no notification service runs,
// nothing is shown and nothing is reported.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

struct DesktopMeldung {
  std::string titel;
  std::string text;
  bool dringend = false;  // a failed run: shown with critical urgency
};

// The bus to send to: nullopt for the user's session bus, an empty text for
// none at all (tests), anything else a D-Bus address ("unix:path=…").
using BusAdresse = std::optional<std::string>;

inline constexpr std::chrono::milliseconds DESKTOP_MELDUNG_FRIST{5000};
// For GetCapabilities, asked once per bus; without an answer the text goes plain.
inline constexpr std::chrono::milliseconds DESKTOP_FAEHIGKEITEN_FRIST{1000};
// What a notification carries at most, in characters; the server cuts further.
inline constexpr std::size_t MELDUNG_TITEL_ZEICHEN = 120;
inline constexpr std::size_t MELDUNG_TEXT_ZEICHEN = 400;

// A text from the service made fit for the notification: valid UTF-8, no
// control characters (line breaks only where zeilen allows them), at most
// grenze characters with "…" where cut, and with markup the characters that
// would start a tag or an entity escaped.
std::string meldung_bereinigen(std::string_view roh, std::size_t grenze, bool zeilen, bool markup);

// The session bus as the environment names it (DBUS_SESSION_BUS_ADDRESS, else
// the socket "bus" in XDG_RUNTIME_DIR); nullopt when there is none. Never
// starts a bus.
std::optional<std::string> sitzungsbus_adresse();

// Sends the notification; true when the service accepted it.
bool desktop_melden(const DesktopMeldung& meldung, const BusAdresse& bus,
                    std::chrono::milliseconds frist = DESKTOP_MELDUNG_FRIST,
                    std::chrono::milliseconds faehigkeiten_frist = DESKTOP_FAEHIGKEITEN_FRIST);

}  // namespace tandrel
