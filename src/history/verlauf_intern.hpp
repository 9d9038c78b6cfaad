#pragma once
// What the history's files share inside the history layer: the connection
// behind a VerlaufSpeicher and the steps of opening it.

#include <filesystem>
#include <string>

#include "history/sqlite_hilfen.hpp"
#include "history/verlauf_speicher.hpp"

namespace tandrel {

struct VerlaufSpeicher::Innen {
  sqlite::Verbindung db;
  std::int64_t max_laeufe = VERLAUF_MAX_LAEUFE;
  std::int64_t max_bytes = VERLAUF_MAX_BYTES;
  int sperre_ms = 3000;  // the busy timeout verbinden sets, or sperre_abwarten's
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

// What lies beside the database under one of SQLite's names for its side
// files (endung "-wal", "-shm" or "-journal").
struct Nebendatei {
  enum Art { keine, leer, mit_inhalt, fremd } art = keine;
};
Nebendatei nebendatei(const std::filesystem::path& datei, const char* endung);

// Whether the file's tables are the history's: none yet at version 0, the
// tables and columns of the schema at a later one. SQLITE_NOTADB with the
// reason for another program's database, which is moved aside as a damaged
// one is.
int schema_erkennen(sqlite3* db, std::int64_t version, std::string& grund);

// The step from the first schema to the second, in the caller's
// transaction: each row's key recomputed from its document, the strategist
// kept by its text, and the index built again. The index's trigger on the
// texts is dropped for it; the schema's script creates it again.
int schema_zwei(sqlite3* db);

// Opens the connection, sets its pragmas and limits, creates or checks the
// schema and reads a little of every table, so that a damaged file shows here
// rather than at the first write. SQLite's result code; grund holds the reason
// when it is not SQLITE_OK.
int verbinden(const std::filesystem::path& datei, VerlaufSpeicher::Innen& innen, std::string& grund);

// Opens an existing database for reading: never creates, changes or moves
// it, nor blocks on a FIFO beside it. When its -wal and -shm cannot be used
// and the file alone holds all, reads the file alone. SQLite's result code;
// grund holds the reason when it is not SQLITE_OK.
int lesend_verbinden(const std::filesystem::path& datei, VerlaufSpeicher::Innen& innen, std::string& grund);

// The reason a read ended with rc, for VerlaufSpeicher::lesefehler.
std::string lese_grund(sqlite3* db, int rc);

}  // namespace verlauf_intern
}  // namespace tandrel
