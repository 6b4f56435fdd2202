#!/usr/bin/env python3
"""A loopback HTTP proxy for the tests that tunnels CONNECT requests only.

It listens on --listen (an address of this machine, 127.0.0.1 by default) at
an ephemeral port, writes "PORT <n>" on its standard output once it accepts
connections, and stops when its standard input closes. Each tunnel goes to
--to (127.0.0.1 by default) at the port the CONNECT request names, whatever
host it names, so a client may use names that only it can resolve. The
request line of every request is appended to --log, one line each, before
it is answered, and its whole head to --heads, each head followed by an
empty line; any method but CONNECT is answered 501, unless --forward is
given: then a request for an absolute http:// URL goes to --to at the URL's
port with its request line in origin form, and whatever follows on the
connection travels both ways unchanged.

With --cert and --key it is a TLS proxy: a client speaks TLS to it first
(TLS 1.2 only with --tls12-only).
With --basic USER:PASSWORD and/or --negotiate it asks for credentials: a
CONNECT without a Proxy-Authorization it accepts (Basic with those
credentials; Negotiate with any token) is answered 407, offering Negotiate,
NTLM and Basic, and the connection closed. With --intercept-cert and
--intercept-key it is a man in the middle: it answers CONNECT, then speaks
TLS to the client itself with that certificate and closes; with
--intercept-only N as well, only the Nth tunnel (counted from 1) is
intercepted and the others go on as without it. With --later-port PORT
every tunnel after the first goes to PORT, whatever port it names: one
server name whose later connections reach another node.
"""

import argparse
import base64
import socket
import ssl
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


def authorized(head, args):
    if not args.basic and not args.negotiate:
        return True
    for line in head.split(b'\r\n')[1:]:
        name, _, value = line.partition(b':')
        if name.strip().lower() != b'proxy-authorization':
            continue
        scheme, _, token = value.strip().partition(b' ')
        if (args.basic and scheme.lower() == b'basic'
                and token.strip() == base64.b64encode(args.basic.encode())):
            return True
        if args.negotiate and scheme.lower() == b'negotiate' and token.strip():
            return True
    return False


def intercept(client, args):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.intercept_cert, args.intercept_key)
    try:
        with context.wrap_socket(client, server_side=True) as tls:
            tls.recv(1)
    except (ssl.SSLError, OSError):
        pass


def relay(client, upstream, first, reply=b''):
    """Sends reply to the client and first upstream, then carries the bytes
    both ways until both sides are done."""
    with upstream:
        upstream.settimeout(None)
        if reply:
            client.sendall(reply)
        if first:
            upstream.sendall(first)
        back = threading.Thread(target=pump, args=(upstream, client), daemon=True)
        back.start()
        pump(client, upstream)
        back.join()


def forward(client, head, parts, target_address):
    authority, _, path = parts[1][len('http://'):].partition('/')
    port = int(authority.rsplit(':', 1)[1]) if ':' in authority else 80
    try:
        upstream = socket.create_connection((target_address, port), timeout=30)
    except OSError:
        client.sendall(b'HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n')
        return
    line = ('%s /%s %s' % (parts[0], path, parts[2])).encode('latin-1')
    relay(client, upstream, line + head[head.index(b'\r\n'):])


def handle(client, target_address, log_path, log_lock, args):
    if args.tls_context is not None:
        try:
            client = args.tls_context.wrap_socket(client, server_side=True)
        except (ssl.SSLError, OSError):
            client.close()
            return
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
        if args.heads:
            with log_lock, open(args.heads, 'a', encoding='utf-8') as heads:
                heads.write(head.split(b'\r\n\r\n', 1)[0].decode('latin-1') + '\n\n')
        parts = request_line.split()
        if len(parts) == 3 and args.forward and parts[1].startswith('http://'):
            forward(client, head, parts, target_address)
            return
        if len(parts) != 3 or parts[0] != 'CONNECT':
            client.sendall(b'HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\n\r\n')
            return
        if not authorized(head, args):
            client.sendall(b'HTTP/1.1 407 Proxy Authentication Required\r\n'
                           b'Proxy-Authenticate: Negotiate\r\n'
                           b'Proxy-Authenticate: NTLM\r\n'
                           b'Proxy-Authenticate: Basic realm="proxy"\r\n'
                           b'Content-Length: 0\r\nConnection: close\r\n\r\n')
            return
        with log_lock:
            args.tunnels += 1
            tunnel = args.tunnels
        if args.intercept_cert and args.intercept_only in (None, tunnel):
            client.sendall(b'HTTP/1.1 200 Connection established\r\n\r\n')
            intercept(client, args)
            return
        port = int(parts[1].rsplit(':', 1)[1])
        if args.later_port is not None and tunnel > 1:
            port = args.later_port
        try:
            upstream = socket.create_connection((target_address, port), timeout=30)
        except OSError:
            client.sendall(b'HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n')
            return
        relay(client, upstream, head.split(b'\r\n\r\n', 1)[1],
              b'HTTP/1.1 200 Connection established\r\n\r\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--listen', default='127.0.0.1', help='the address to listen on')
    parser.add_argument('--to', default='127.0.0.1', help='the address every tunnel goes to')
    parser.add_argument('--log', help='the request lines received, one per line')
    parser.add_argument('--heads', help='the heads received, each followed by an empty line')
    parser.add_argument('--cert', help='the TLS proxy\'s certificate (PEM)')
    parser.add_argument('--key', help='its private key (PEM)')
    parser.add_argument('--basic', help='USER:PASSWORD that Basic must carry')
    parser.add_argument('--negotiate', action='store_true', help='accept any Negotiate token')
    parser.add_argument('--forward', action='store_true',
                        help='forward requests for absolute http:// URLs')
    parser.add_argument('--intercept-cert', help='the certificate of the man in the middle')
    parser.add_argument('--intercept-key', help='its private key')
    parser.add_argument('--intercept-only', type=int, help='the one tunnel to intercept (1 is the first)')
    parser.add_argument('--tls12-only', action='store_true',
                        help='a TLS proxy that speaks TLS 1.2 only')
    parser.add_argument('--later-port', type=int, help='the port every tunnel after the first goes to')
    args = parser.parse_args()
    args.tls_context = None
    args.tunnels = 0
    if args.cert:
        args.tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        args.tls_context.load_cert_chain(args.cert, args.key)
        if args.tls12_only:
            args.tls_context.minimum_version = ssl.TLSVersion.TLSv1_2
            args.tls_context.maximum_version = ssl.TLSVersion.TLSv1_2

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
            threading.Thread(target=handle, args=(client, args.to, args.log, log_lock, args),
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
