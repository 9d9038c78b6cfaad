#pragma once
// Breaking a connection that httplib serves, for the demo service's faults and
// the tests' HTTPS server. httplib owns the socket's number throughout: it
// writes its (then useless) answer to it and closes it after the handler.

namespace tandrel {

// Closes the TCP connection behind httplib's back. Instead of close(), the
// number is taken over by one end of a socket pair whose other end is already
// closed: the TCP socket goes away, httplib's writes fail with EPIPE
// (httplib::Server ignores SIGPIPE) and its next read sees end of file at
// once, so its worker is free again at once instead of idling in keep-alive.
// Nothing httplib does afterwards, a TLS close_notify included, reaches the
// client.
void schliessen_hinter_httplib(int socket);

// Drops the connection with a TCP reset, without another byte: with SO_LINGER
// set to zero, closing a socket discards it at once and sends RST, not FIN.
void verbindung_zuruecksetzen(int socket);

// Whether the other end of the socket has hung up.
bool gegenseite_weg(int socket);

}  // namespace tandrel
