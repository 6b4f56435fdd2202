"""The project's test server for end-to-end runs of oxl, and its log."""
import base64
import json
import os
import pathlib
import subprocess
import tempfile

CERT_DIR = pathlib.Path(os.environ.get('OXL_TEST_CERT_DIR', ''))
SERVER_DIR = pathlib.Path(os.environ.get(
    'OXL_TEST_SERVER_DIR', pathlib.Path(__file__).resolve().parent.parent / 'server'))


def stop_helper(process, directory):
    """Ends a helper process that stops when its standard input closes, and
    removes its folder."""
    process.stdin.close()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    process.stdout.close()
    subprocess.run(['rm', '-rf', str(directory)], check=False)


class TestServer:
    """tests/server/test_server.py on TLS with the test certificates, or on
    plain HTTP when tls is false."""

    def __init__(self, answers=None, cert=None, key=None, masthead=None, listen=None,
                 security_level=None, options=(), tls=True):
        self.directory = pathlib.Path(tempfile.mkdtemp(prefix='oxl-server-'))
        self.log_path = self.directory / 'log.jsonl'
        self.scheme = 'https' if tls else 'http'
        command = ['python3', str(SERVER_DIR / 'test_server.py'), '--log', str(self.log_path)]
        if tls:
            command += ['--cert', str(cert or CERT_DIR / 'server.pem'),
                        '--key', str(key or CERT_DIR / 'server.key')]
        if masthead is not None:
            command += ['--masthead', str(masthead)]
        if listen is not None:
            command += ['--listen', listen]
        if security_level is not None:
            command += ['--security-level', str(security_level)]
        command += list(options)
        if answers is not None:
            answers_path = self.directory / 'answers.json'
            answers_path.write_text(json.dumps(answers), encoding='utf-8')
            command += ['--answers', str(answers_path)]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        if not line.startswith('PORT '):
            self.close()
            raise RuntimeError('the test server did not start: %r' % line)
        self.port = int(line.split()[1])

    def url(self, host='127.0.0.1'):
        return '%s://%s:%d' % (self.scheme, host, self.port)

    def log(self):
        if not self.log_path.exists():
            return []
        return [json.loads(line) for line in self.log_path.read_text(encoding='utf-8').splitlines()]

    def close(self):
        stop_helper(self.process, self.directory)


class LoopbackProxy:
    """tests/server/connect_proxy.py: an HTTP proxy on an address of this
    machine that tunnels CONNECT requests to 127.0.0.1, whatever host they
    name, and logs their request lines and heads. Its further options (a TLS
    proxy's certificate, credentials it asks for, a man in the middle) are
    passed on as given."""

    def __init__(self, address='127.0.0.1', options=()):
        self.address = address
        self.scheme = 'https' if '--cert' in options else 'http'
        self.directory = pathlib.Path(tempfile.mkdtemp(prefix='oxl-proxy-'))
        self.log_path = self.directory / 'log'
        self.heads_path = self.directory / 'heads'
        self.process = subprocess.Popen(
            ['python3', str(SERVER_DIR / 'connect_proxy.py'), '--listen', address,
             '--log', str(self.log_path), '--heads', str(self.heads_path), *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        if not line.startswith('PORT '):
            self.close()
            raise RuntimeError('the test proxy did not start: %r' % line)
        self.port = int(line.split()[1])

    def url(self, userinfo='', host=None):
        return '%s://%s%s:%d' % (self.scheme, userinfo + '@' if userinfo else '',
                                 host or self.address, self.port)

    def requests(self):
        if not self.log_path.exists():
            return []
        return self.log_path.read_text(encoding='latin-1').splitlines()

    def heads(self):
        """Each head received, as its list of lines."""
        if not self.heads_path.exists():
            return []
        text = self.heads_path.read_text(encoding='latin-1')
        return [head.split('\n') for head in text.split('\n\n') if head]

    def close(self):
        stop_helper(self.process, self.directory)


def ip_certificate(folder, name, address, issuer=True):
    """A certificate for the IP address, issued by the test root or
    self-signed, made in the folder; its PEM file and key file."""
    key = folder / (name + '.key')
    cert = folder / (name + '.pem')
    request = ['openssl', 'req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256',
               '-nodes', '-keyout', str(key), '-subj', '/CN=' + address,
               '-addext', 'subjectAltName=IP:' + address]
    if issuer:
        csr = folder / (name + '.csr')
        subprocess.run(request + ['-out', str(csr)], check=True, capture_output=True)
        subprocess.run(['openssl', 'x509', '-req', '-in', str(csr), '-CA',
                        str(CERT_DIR / 'ca.pem'), '-CAkey', str(CERT_DIR / 'ca.key'),
                        '-days', '2', '-copy_extensions', 'copy', '-out', str(cert)],
                       check=True, capture_output=True)
    else:
        subprocess.run(request + ['-x509', '-days', '2', '-out', str(cert)], check=True,
                       capture_output=True)
    return cert, key


def header(entry, name):
    """The values of a logged request's header, in any letter case."""
    return [value for key, value in entry['headers'] if key.lower() == name.lower()]


def b64(text):
    return base64.b64encode(text.encode() if isinstance(text, str) else text).decode()
