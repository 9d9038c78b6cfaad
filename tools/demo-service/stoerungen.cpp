#include "stoerungen.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tandrel::demo {

std::string utf8_brechen(std::string json) {
  // The writer escapes every quote inside a text, so ": \"" only ever opens a value.
  std::size_t stelle = json.find(": \"");
  if (stelle != std::string::npos) {
    stelle += 3;
  } else {
    stelle = json.find('"');
    stelle = stelle == std::string::npos ? 0 : stelle + 1;
  }
  json.insert(stelle, KAPUTTES_UTF8);
  return json;
}

void verbindung_zuruecksetzen(int socket) {
  // With a linger time of zero, closing the socket sends RST instead of FIN.
  linger sofort{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &sofort, sizeof sofort);
  // httplib still owns the number and will write to it and close it, so the socket
  // is not closed here but replaced by one end of a socket pair whose other end is
  // gone: the TCP socket goes away at once and httplib's writes fail harmlessly.
  int paar[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paar) == 0) {
    close(paar[1]);
    const bool ersetzt = dup2(paar[0], socket) >= 0;
    close(paar[0]);
    if (ersetzt) return;
  }
  // Without a stand-in: no more bytes in either direction; httplib's close then resets.
  shutdown(socket, SHUT_RDWR);
}

bool gegenseite_weg(int socket) {
  pollfd abfrage{socket, POLLRDHUP, 0};
  if (poll(&abfrage, 1, 0) <= 0) return false;
  return (abfrage.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace tandrel::demo
