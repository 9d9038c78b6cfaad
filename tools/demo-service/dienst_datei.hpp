#pragma once
// What callers read to find a running demo service: DIR/dienst.json with the
// port, the token, the authority's certificate and the process id.

#include <filesystem>
#include <string>

namespace tandrel::demo {

std::filesystem::path dienst_datei_pfad(const std::filesystem::path& daten);

// {"port": N, "token": "...", "ca": "/absolute/ca.pem", "pid": N}, replaced as a
// whole and owner-only, since it holds the token. False when it cannot be written.
bool dienst_datei_schreiben(const std::filesystem::path& daten, int port, const std::string& token,
                            const std::filesystem::path& ca, long pid);

// Removes the file when it still names this process; a later service that took
// the same folder keeps its own.
void dienst_datei_entfernen(const std::filesystem::path& daten, long pid);

// 32 hexadecimal digits from the system's random source.
std::string zufallstoken();

}  // namespace tandrel::demo
