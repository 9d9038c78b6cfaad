#include "verbindung_stoeren.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tandrel {

void schliessen_hinter_httplib(int socket) {
  int paar[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paar) == 0) {
    close(paar[1]);
    const bool ersetzt = dup2(paar[0], socket) >= 0;
    close(paar[0]);
    if (ersetzt) return;
  }
  // Without a stand-in the client still must not get an answer: shutting both
  // directions sends FIN now, and httplib's close() later turns it into RST.
  shutdown(socket, SHUT_RDWR);
}

void verbindung_zuruecksetzen(int socket) {
  linger sofort{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &sofort, sizeof sofort);
  schliessen_hinter_httplib(socket);
}

bool gegenseite_weg(int socket) {
  pollfd abfrage{socket, POLLRDHUP, 0};
  if (poll(&abfrage, 1, 0) <= 0) return false;
  return (abfrage.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace tandrel
