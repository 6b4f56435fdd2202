#!/usr/bin/env python3
"""The project's local test server: HTTP/1.1 over TLS (or plain) on 127.0.0.1.

It stands in for the management server in the tests. It listens on an
ephemeral port (of 127.0.0.1, or of the address --listen gives), writes "PORT <n>" on its standard output once it accepts
connections, and stops when its standard input closes (so a test process
that dies takes its server with it) or on SIGTERM.

Every request is logged as one JSON line (method, path, query, headers in
order as received, body size, SHA-256 and, up to 64 KiB, the body in Base64,
and the client's port, which tells the connection it came over)
once its body has been read, before it is answered.

Answers come from ROUTES, a table from path to handler that other test
modules extend with @route, and from --answers, a JSON file of canned answers
keyed by "METHOD /path" (a "raw" text in place of status, headers and body is
sent as it is, line ends included). The built-in routes script the faults the client must
survive; their parameters are in the query:

  /echo                       200 with the request body (and X-Request-Method)
  /status?code=N&body=T       status N with body T
  /redirect?code=N&to=URL     status N with Location URL
  /large?size=N               N bytes of the pattern byte(i % 251)
  /chunked?pieces=N&trailer=V chunked body of N pieces, trailer "X-Trailer: V"
  /stall?after=N&seconds=S    headers and N of N+1 body bytes, then silence
  /stall-headers?seconds=S    silence before any answer
  /drop                       closes the connection without an answer
  /reset?after=N              reads N body bytes, then resets the connection
  /api/login, /api/...        the management server's REST side (api_routes.py)
  /trickle?size=N&rate=R      N pattern bytes, R bytes every second
  /masthead                   the file of --masthead as it is (at --masthead-rate
                              bytes a second when given), else 404
"""

import argparse
import base64
import hashlib
import json
import os
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import api_routes

LOGGED_BODY_LIMIT = 64 * 1024

# path -> (handler, reads_body). A handler gets the Request and answers
# through it; reads_body False leaves the body on the connection.
ROUTES = {}


def route(path, reads_body=True):
    def register(handler):
        ROUTES[path] = (handler, reads_body)
        return handler
    return register


class Request:
    """One request as a handler sees it."""

    def __init__(self, handler, method, path, query, raw_query=""):
        self.handler = handler
        self.raw_query = raw_query
        self.method = method
        self.path = path
        self.query = query
        self.headers = list(handler.headers.items())
        self.body = b""
        self.logged = False

    def param(self, name, default=None):
        values = self.query.get(name)
        return values[0] if values else default

    def int_param(self, name, default):
        return int(self.param(name, default))

    def header(self, name):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def body_length(self):
        length = self.header("Content-Length")
        return int(length) if length is not None else None

    def read_body(self, limit=None):
        """Reads the body (Content-Length or chunked), at most limit bytes."""
        rfile = self.handler.rfile
        if (self.header("Transfer-Encoding") or "").lower() == "chunked":
            data = bytearray()
            while True:
                size = int(rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    break
                data += rfile.read(size)
                rfile.readline()
                if limit is not None and len(data) >= limit:
                    break
            self.body = bytes(data)
        else:
            length = self.body_length() or 0
            if limit is not None:
                length = min(length, limit)
            self.body = rfile.read(length) if length else b""
        return self.body

    def log(self, **extra):
        if self.logged:
            return
        self.logged = True
        entry = {
            "method": self.method,
            "path": self.path,
            "query": self.query,
            "raw_query": self.raw_query,
            "headers": [[k, v] for k, v in self.headers],
            "body_size": len(self.body),
            "body_sha256": hashlib.sha256(self.body).hexdigest(),
            # One port per connection: requests that share it came over one.
            "client_port": self.handler.client_address[1],
        }
        if len(self.body) <= LOGGED_BODY_LIMIT:
            entry["body_b64"] = base64.b64encode(self.body).decode("ascii")
        entry.update(extra)
        self.handler.server.write_log(entry)

    def answer(self, status, body=b"", headers=(), reason=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        h = self.handler
        h.send_response(status, reason)
        names = {name.lower() for name, _ in headers}
        for name, value in headers:
            h.send_header(name, value)
        if "content-length" not in names:
            h.send_header("Content-Length", str(len(body)))
        h.end_headers()
        if self.method != "HEAD":
            h.wfile.write(body)
        h.wfile.flush()

    def send_partial(self, sent, announced):
        """A 200 that announces more body bytes than the pattern bytes it sends."""
        h = self.handler
        h.send_response(200)
        h.send_header("Content-Length", str(announced))
        h.end_headers()
        self.send_raw(pattern(sent))

    def trickle(self, status, body, rate):
        """An answer whose body comes rate bytes at a time, one piece a
        second, until it is whole or the client goes."""
        h = self.handler
        h.send_response(status)
        h.send_header("Content-Length", str(len(body)))
        h.end_headers()
        h.wfile.flush()
        try:
            for start in range(0, len(body), rate):
                if start:
                    time.sleep(1)
                self.send_raw(body[start:start + rate])
        except OSError:
            pass
        self.handler.close_connection = True

    def send_raw(self, data):
        self.handler.wfile.write(data)
        self.handler.wfile.flush()

    def stall(self, seconds):
        """Keeps the connection open and silent until the client goes."""
        connection = self.handler.connection
        connection.settimeout(0.1)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if connection.recv(1) == b"":
                    break
            except (socket.timeout, ssl.SSLWantReadError, TimeoutError):
                continue
            except OSError:
                break
        self.handler.close_connection = True

    def reset(self):
        """Closes the connection with a TCP reset instead of a FIN."""
        connection = self.handler.connection
        raw = connection
        if isinstance(connection, ssl.SSLSocket):
            raw = socket.socket(fileno=os.dup(connection.fileno()))
        raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        raw.close()
        connection.close()
        self.handler.close_connection = True


def pattern(size):
    return bytes(i % 251 for i in range(251)) * (size // 251) + bytes(range(size % 251))


@route("/api/login")
def api_login(request):
    api_routes.login(request)


@route("/masthead")
def masthead(request):
    path = request.handler.server.masthead_path
    if path is None:
        request.answer(404, "no masthead")
        return
    with open(path, "rb") as file:
        body = file.read()
    rate = request.handler.server.masthead_rate
    if rate:
        request.trickle(200, body, rate)
        return
    request.answer(200, body, [("Content-Type", "application/octet-stream")])


@route("/trickle")
def trickle(request):
    request.trickle(200, pattern(request.int_param("size", 0)), request.int_param("rate", 1))


@route("/echo")
def echo(request):
    request.answer(200, request.body, [("Content-Type", "application/octet-stream"),
                                       ("X-Request-Method", request.method)])


@route("/status")
def status(request):
    request.answer(request.int_param("code", 200), request.param("body", ""),
                   reason=request.param("reason"))


@route("/redirect")
def redirect(request):
    request.answer(request.int_param("code", 302), "redirected",
                   [("Location", request.param("to", "/echo"))])


@route("/large")
def large(request):
    size = request.int_param("size", 0)
    h = request.handler
    h.send_response(200)
    h.send_header("Content-Length", str(size))
    h.end_headers()
    data = pattern(size)
    for start in range(0, size, 65536):
        h.wfile.write(data[start:start + 65536])
    h.wfile.flush()


@route("/chunked")
def chunked(request):
    pieces = request.int_param("pieces", 3)
    h = request.handler
    h.send_response(200)
    h.send_header("Transfer-Encoding", "chunked")
    h.send_header("Trailer", "X-Trailer")
    h.end_headers()
    for index in range(pieces):
        piece = ("piece %d;" % index).encode("ascii")
        request.send_raw(b"%x\r\n%s\r\n" % (len(piece), piece))
    trailer = request.param("trailer", "done")
    request.send_raw(b"0\r\nX-Trailer: %s\r\n\r\n" % trailer.encode("ascii"))


@route("/stall")
def stall(request):
    after = request.int_param("after", 0)
    request.send_partial(after, after + 1)
    request.stall(request.int_param("seconds", 30))


@route("/stall-headers")
def stall_headers(request):
    request.stall(request.int_param("seconds", 30))


@route("/drop")
def drop(request):
    request.handler.close_connection = True


@route("/reset", reads_body=False)
def reset(request):
    request.read_body(request.int_param("after", 65536))
    request.log(truncated=True)
    request.reset()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "oxl-test-server"
    sys_version = ""

    def log_message(self, format, *args):
        pass

    def handle_any(self):
        parts = urllib.parse.urlsplit(self.path)
        request = Request(self, self.command, parts.path,
                          urllib.parse.parse_qs(parts.query, keep_blank_values=True), parts.query)
        handler, reads_body = ROUTES.get(parts.path, (None, True))
        canned = self.server.answers.get("%s %s" % (self.command, parts.path))
        if reads_body:
            request.read_body()
            request.log()
        if canned is not None and "raw" in canned:
            # The answer's bytes exactly as given, then the connection closes.
            request.send_raw(canned["raw"].encode("utf-8"))
            self.close_connection = True
        elif canned is not None:
            request.answer(canned.get("status", 200), canned.get("body", ""),
                           [tuple(pair) for pair in canned.get("headers", [])])
        elif handler is not None:
            handler(request)
        elif parts.path.startswith("/api/"):
            api_routes.resource(request, pattern)
        else:
            request.answer(404, "no such test resource")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_OPTIONS = do_TRACE = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, context, log_path, answers, masthead_path=None, address="127.0.0.1"):
        if ":" in address:
            self.address_family = socket.AF_INET6
        super().__init__((address, 0), Handler)
        self.masthead_path = masthead_path
        self.masthead_rate = None
        self.context = context
        self.log_path = log_path
        self.answers = answers
        self.log_lock = threading.Lock()

    def write_log(self, entry):
        if not self.log_path:
            return
        line = json.dumps(entry, separators=(",", ":")) + "\n"
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(line)

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that
        # stalls in it holds up nobody else.
        if self.context is not None:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", help="server certificate (PEM); without it, plain HTTP")
    parser.add_argument("--key", help="private key of the certificate (PEM)")
    parser.add_argument("--log", help="request log, one JSON object per line")
    parser.add_argument("--answers", help='canned answers: {"GET /path": {"status", "headers", "body"}}')
    parser.add_argument("--masthead", help="the file served at /masthead")
    parser.add_argument("--masthead-rate", type=int,
                        help="bytes a second /masthead sends (a server that trickles)")
    parser.add_argument("--listen", default="127.0.0.1", help="the address to listen on")
    parser.add_argument("--security-level", type=int,
                        help="the TLS security level (0 serves keys and digests that 2 refuses)")
    parser.add_argument("--tls12-only", action="store_true",
                        help="speak TLS 1.2 only (a server that knows no TLS 1.3)")
    parser.add_argument("--name-cert", nargs=3, metavar=("NAME", "CERT", "KEY"),
                        help="the certificate for a client that names NAME (SNI), byte for "
                             "byte; every other name, and none, gets --cert")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if args.security_level is not None:
            context.set_ciphers("DEFAULT:@SECLEVEL=%d" % args.security_level)
        context.load_cert_chain(args.cert, args.key)
        if args.tls12_only:
            context.minimum_version = context.maximum_version = ssl.TLSVersion.TLSv1_2
    if args.name_cert:
        named = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        named.load_cert_chain(args.name_cert[1], args.name_cert[2])

        def choose(connection, name, _):
            if name == args.name_cert[0]:
                connection.context = named
        context.sni_callback = choose
    answers = {}
    if args.answers:
        with open(args.answers, encoding="utf-8") as file:
            answers = json.load(file)

    server = Server(context, args.log, answers, args.masthead, args.listen)
    server.masthead_rate = args.masthead_rate
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass
    server.shutdown()


if __name__ == "__main__":
    main()
