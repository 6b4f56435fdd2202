#!/usr/bin/env python3
"""A loopback HTTP proxy for the tests that tunnels CONNECT requests only.

It listens on --listen (an address of this machine, 127.0.0.1 by default) at
an ephemeral port, writes "PORT <n>" on its standard output once it accepts
connections, and stops when its standard input closes. Each tunnel goes to
--to (127.0.0.1 by default) at the port the CONNECT request names, whatever
host it names, so a client may use names that only it can resolve. The
request line of every request is appended to --log, one line each, before
it is answered; any method but CONNECT is answered 501.
"""

import argparse
import socket
import sys
import threading


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def handle(client, target_address, log_path, log_lock):
    with client:
        head = b''
        while b'\r\n\r\n' not in head:
            data = client.recv(4096)
            if not data:
                return
            head += data
            if len(head) > 65536:
                return
        request_line = head.split(b'\r\n', 1)[0].decode('latin-1')
        if log_path:
            with log_lock, open(log_path, 'a', encoding='utf-8') as log:
                log.write(request_line + '\n')
        parts = request_line.split()
        if len(parts) != 3 or parts[0] != 'CONNECT':
            client.sendall(b'HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\n\r\n')
            return
        port = int(parts[1].rsplit(':', 1)[1])
        try:
            upstream = socket.create_connection((target_address, port), timeout=30)
        except OSError:
            client.sendall(b'HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n')
            return
        with upstream:
            upstream.settimeout(None)
            client.sendall(b'HTTP/1.1 200 Connection established\r\n\r\n')
            rest = head.split(b'\r\n\r\n', 1)[1]
            if rest:
                upstream.sendall(rest)
            back = threading.Thread(target=pump, args=(upstream, client), daemon=True)
            back.start()
            pump(client, upstream)
            back.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--listen', default='127.0.0.1', help='the address to listen on')
    parser.add_argument('--to', default='127.0.0.1', help='the address every tunnel goes to')
    parser.add_argument('--log', help='the request lines received, one per line')
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((args.listen, 0))
    listener.listen(16)
    log_lock = threading.Lock()

    def accept():
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=handle, args=(client, args.to, args.log, log_lock),
                             daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print('PORT %d' % listener.getsockname()[1], flush=True)
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass
    listener.close()


if __name__ == '__main__':
    main()
