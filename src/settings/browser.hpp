#pragma once
// Opening a web address in the user's browser: which addresses may be opened,
// and the platform's launcher (xdg-open; ShellExecuteW on Windows).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tandrel {

// Starts the browser with one address; throws std::runtime_error with a short
// German message when the launcher cannot be started.
using BrowserStarter = std::function<void(const std::string& adresse)>;

// Longer addresses are shown but never opened.
inline constexpr std::size_t ADRESSE_HOECHSTENS = 2048;

// True for an address that may go to the browser: "https://" followed by a
// host, printable ASCII only (no blank, no control character, nothing that
// could hide or reorder characters on screen), at most ADRESSE_HOECHSTENS
// bytes. Anything else stays plain text.
bool oeffenbare_adresse(std::string_view adresse);

// The platform's launcher: xdg-open started without a shell, the address its
// only argument, in a session of its own with no descriptor of the console;
// started twice removed, so that the system collects it and the caller waits
// only for its start. On Windows the shell's "open" verb. Callers pass only addresses that
// oeffenbare_adresse accepts.
void im_browser_oeffnen(const std::string& adresse);

}  // namespace tandrel
