// ConnectTCP: a TCP connection to a host and port, over every address the
// host resolves to in turn.
#pragma once

#include <chrono>
#include <string>

#include "http/socket_handle.h"

// Resolves host (ANSI text; the zone of an IPv6 address may be written as a
// URL writes it, "fe80::1%25lo", and is read as "fe80::1%lo") with the port
// modulo 65536 as the service and
// connects to its IPv4 and IPv6 addresses in the order given until one
// accepts; returns that connection's blocking socket. All attempts together
// may take up to timeLimit; name resolution has only the system's limit. A
// failed resolution throws the socket error class of its code (11001: no
// such host); when no address connects, the class of the last address's
// error (10061: refused; 10060: out of time), code 0 when there was none.
SocketHandle ConnectTCP(const std::string& host, int port, std::chrono::microseconds timeLimit);
