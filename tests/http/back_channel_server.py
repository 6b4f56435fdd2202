#!/usr/bin/env python3
"""A scripted HTTP/1.1 server for the arrival-time back channel.

It listens on 127.0.0.1 at an ephemeral port, writes "PORT <n>", and answers
each GET on a kept-alive connection with a 600-byte body sent in pieces of
100, 200 and 300 bytes. The path picks the header line of the answer:

  /on      x-voq-sendbackchannel: 1
  /upper   X-VOQ-SendBackChannel: 1
  /two     x-voq-sendbackchannel: 2
  /ten     x-voq-sendbackchannel: 10
  /inside  x-note: x-voq-sendbackchannel: 1
  /off     none

With /on it waits, before each further piece, for the client's report of the
last one (the byte 0x00 and one 8-byte record, then 8 bytes each), read from
the same connection (unless the query is "nowait"); otherwise it pauses
briefly between pieces. After the
body it reads whatever else arrives on the connection within 300 ms (or
until the next request starts) and writes "READ <path> <connection>
<hex of every back-channel byte>" on its standard output. It stops when its
standard input closes.
"""
import itertools
import select
import socket
import sys
import threading

PIECES = (100, 200, 300)
HEADERS = {"/on": "x-voq-sendbackchannel: 1\r\n", "/upper": "X-VOQ-SendBackChannel: 1\r\n",
           "/two": "x-voq-sendbackchannel: 2\r\n", "/ten": "x-voq-sendbackchannel: 10\r\n",
           "/inside": "x-note: x-voq-sendbackchannel: 1\r\n", "/off": ""}
connections = itertools.count(1)
output = threading.Lock()


def read_exactly(conn, count, timeout=5):
    data = b""
    conn.settimeout(timeout)
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def read_for_a_while(conn, pending):
    """Back-channel bytes until 300 ms of silence or the next request."""
    data = b""
    while b"GET " not in data:
        ready, _, _ = select.select([conn], [], [], 0.3)
        if not ready:
            break
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    at = data.find(b"GET ")
    if at >= 0:
        pending[0] = data[at:]
        data = data[:at]
    return data


def serve(conn):
    number = next(connections)
    pending = [b""]
    with conn:
        while True:
            request = pending[0]
            pending[0] = b""
            while b"\r\n\r\n" not in request:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                request += chunk
            path, _, query = request.split(b" ")[1].decode().partition("?")
            waits = path == "/on" and query != "nowait"
            header = HEADERS.get(path, "")
            body = bytes(i % 251 for i in range(sum(PIECES)))
            conn.sendall(("HTTP/1.1 200 OK\r\nContent-Length: %d\r\n%s\r\n" % (len(body), header)).encode()
                         + body[:PIECES[0]])
            read = b""
            offset = PIECES[0]
            for piece in PIECES[1:]:
                if waits:
                    read += read_exactly(conn, 9 if offset == PIECES[0] else 8)
                else:
                    select.select([], [], [], 0.05)
                conn.sendall(body[offset:offset + piece])
                offset += piece
            if waits:
                read += read_exactly(conn, 8)
            read += read_for_a_while(conn, pending)
            with output:
                print("READ %s %d %s" % (path, number, read.hex()), flush=True)


def serve_reporting_errors(conn):
    try:
        serve(conn)
    except Exception as error:  # the test sees the failure in the report line
        with output:
            print("READ failed %r" % error, flush=True)


def main():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen()
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve_reporting_errors, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
