#pragma once
// What the history's files share inside the service layer: the connection
// behind a VerlaufSpeicher and the steps of opening it.

#include <filesystem>
#include <string>

#include "service/sqlite_hilfen.hpp"
#include "service/verlauf_speicher.hpp"

namespace tandrel {

struct VerlaufSpeicher::Innen {
  sqlite::Verbindung db;
  std::int64_t max_laeufe = VERLAUF_MAX_LAEUFE;
  std::int64_t max_bytes = VERLAUF_MAX_BYTES;
};

namespace verlauf_intern {

// Creates the missing folders of the path, each owner-only; folders that
// exist already are left as they are. False with the reason otherwise.
bool ordner_anlegen(const std::filesystem::path& ordner, std::string& grund);

// Creates the database file owner-only before SQLite opens it, and takes an
// existing one back to owner-only. False with the reason otherwise.
bool datei_anlegen(const std::filesystem::path& datei, std::string& grund);

// The -wal and -shm files, once they exist, owner-only like the database.
void nebendateien_schuetzen(const std::filesystem::path& datei);

// Opens the connection, sets its pragmas and limits, creates or checks the
// schema and reads a little of every table, so that a damaged file shows here
// rather than at the first write. SQLite's result code; grund holds the reason
// when it is not SQLITE_OK.
int verbinden(const std::filesystem::path& datei, VerlaufSpeicher::Innen& innen, std::string& grund);

// Opens an existing database for reading: never creates, changes or moves
// it. SQLite's result code.
int lesend_verbinden(const std::filesystem::path& datei, VerlaufSpeicher::Innen& innen);

}  // namespace verlauf_intern
}  // namespace tandrel
