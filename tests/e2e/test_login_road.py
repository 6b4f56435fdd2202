"""End-to-end tests of the login road: oxl login and the request commands
against the project's test server, what each stream shows, the exit codes,
the files left behind and what reached the server."""
import base64
import fcntl
import json
import os
import pathlib
import shutil
import signal
import socket
import stat
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, TestServer, b64, header  # noqa: E402
from oxl_runner import OXL, STRACE, TIMEOUT, World, strace_missing  # noqa: E402

LOGGED_IN = b'Successfully logged in to server!\n'
UNEXPECTED = b'An unexpected error occurred : '
FAILED_OUTPUT = b'Failed to output the response to the specified output file.\n'

# A refusal body of the server, and what a password and a token login then
# say after "Logon Failed: " (exit code 2 each).
REFUSALS = [
    ('password change required',
     'Your password has expired, please log in from a Quillon Console to change it.', None),
    ('user upgrade required',
     'You must upgrade your account. Please log in from a Quillon Console.', None),
    ('does not have required permission', 'Your account has been disabled.', None),
    ('does not have required role',
     'Your account has been disabled because you no longer have an assigned role.', None),
    ('login attempts exceeded',
     'You have made too many login attempts. Please try again later.', None),
    ('console login permission required', 'Incorrect username or password', 'Invalid Token'),
    ('Lumivue login permission required', 'Incorrect username or password', 'Invalid Token'),
    ('API login permission required',
     'Your account is not allowed to log in from REST API / CLI.', None),
    ('Varrow login permission required', 'Incorrect username or password', 'Invalid Token'),
    ('Local user login required. Cannot use identity provider credentials to login because SAML '
     'authentication is enabled.',
     'Local user login required. Cannot use identity provider credentials to login because SAML '
     'authentication is enabled.', None),
    ('Local operators login has been disabled.',
     'The login operation using a local operator is not allowed.', None),
    ('Disable local operators setting is corrupted.',
     'The "Disable local operators" setting is corrupted. Use the Quillon Administration Tool '
     'to fix this issue.', None),
    ('invalid client certificate', 'Incorrect username or password', 'Invalid Token'),
    ('not a refusal text', 'Incorrect username or password', 'Invalid Token'),
    # A token with a line end would make a header line of its own: it is
    # refused before anything is sent.
    ('password change required\n', 'Incorrect username or password',
     'Failed to connect to server: A request header name or value holds a CR, LF or NUL '
     'character.'),
]


def main_thread_calls(trace, keep):
    """The calls that strace traced (-f -o trace) in the thread of the first
    execve, those that keep accepts, in order, up to the first signal that
    thread received (then the last is the one it came at)."""
    lines = [line.split(None, 1) for line in trace.read_text(errors='replace').splitlines()]
    main = lines[0][0]  # the pid of the execve
    found = []
    for pid, rest in lines:
        if pid == main and rest.startswith('--- SIG'):
            break
        if pid == main and keep(rest):
            found.append(rest)
    return found


class AnotherUser:
    """A process of another user (nobody, 65534) that makes and removes
    symbolic links in one folder on request, each done when the call
    returns. It opens the folder before it gives up root, so that the
    folders above need not let that user through."""

    SCRIPT = (
        'import os, sys\n'
        'folder = os.open(sys.argv[1], os.O_PATH | os.O_DIRECTORY)\n'
        'os.setgroups([]); os.setgid(65534); os.setuid(65534)\n'
        'for line in sys.stdin:\n'
        '    name, _, target = line.rstrip("\\n").partition("\\0")\n'
        '    if target:\n'
        '        os.symlink(target, name, dir_fd=folder)\n'
        '    else:\n'
        '        os.unlink(name, dir_fd=folder)\n'
        '    print("done", flush=True)\n')

    def __init__(self, folder):
        self.process = subprocess.Popen([sys.executable, '-c', self.SCRIPT, str(folder)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.process.stdin.write(line + '\n')
        self.process.stdin.flush()
        if self.process.stdout.readline() != 'done\n':
            raise AssertionError('the other user could not ' + line.replace('\0', ' -> '))

    def plant(self, name, target):
        self.ask('%s\0%s' % (name, target))

    def remove(self, name):
        self.ask(name)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=TIMEOUT)
        self.process.stdout.close()


class LoginRoadTest(unittest.TestCase):
    """oxl against a server whose certificate the system store trusts."""

    answers = None

    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
        self.server = self.start_server(self.answers)

    def start_server(self, answers=None, **options):
        server = TestServer(answers, **options)
        self.addCleanup(server.close)
        return server

    def data(self):
        return self.world.default_data_directory()

    def cache(self):
        return self.data() / 'cli.config'

    def login(self, *options, server=None):
        return self.world.run('login', '-q', '--server=' + (server or self.server.url()), *options)

    def password_login(self, password='secret', user='alice', server=None):
        return self.login('--user=' + user, '--password=' + password, server=server)

    def write_cache(self, session, host=None, user='alice'):
        """A session cache with the token in clear text, as an older file holds it."""
        self.data().mkdir(parents=True, exist_ok=True)
        self.cache().write_text(json.dumps(
            {'host': host or self.server.url(), 'user': user, 'session': session}))

    def assertRun(self, result, code, out=b'', err=b''):
        self.assertEqual((result.code, result.out, result.err), (code, out, err))

    def requests(self, path_prefix='/api/'):
        return [entry for entry in self.server.log() if entry['path'].startswith(path_prefix)]

    def skip_saying_so(self, reason):
        print('skipped: ' + reason, file=sys.stderr)
        self.skipTest(reason)

    def traced_asan_options(self):
        """ASAN_OPTIONS for a run under strace: the leak checker of a
        sanitizer build cannot work under ptrace."""
        return ':'.join(filter(None, [self.world.env.get('ASAN_OPTIONS'), 'detect_leaks=0']))


class LoginTest(LoginRoadTest):
    def test_password_login_stores_the_session_protected(self):
        self.assertRun(self.password_login(), 0, LOGGED_IN)
        (login,) = self.server.log()
        self.assertEqual((login['method'], login['path']), ('GET', '/api/login'))
        self.assertEqual(header(login, 'Authorization'), ['Basic ' + b64('alice:secret')])
        self.assertEqual(header(login, 'DatabaseVersion'), ['Tessary 11.113'])
        self.assertEqual(header(login, 'SessionToken'), [])

        text = self.cache().read_text()
        cache = json.loads(text)
        self.assertEqual(list(cache), ['host', 'user', 'session'])
        self.assertNotRegex(text, r'\s')  # compact
        self.assertEqual((cache['host'], cache['user']), (self.server.url(), 'alice'))
        for clear in ('session-', b64('session-'), 'secret'):
            self.assertNotIn(clear, text)
        self.assertEqual(stat.S_IMODE(self.cache().stat().st_mode), 0o600)

        # The request road sends the token the login received.
        self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')
        request = self.server.log()[-1]
        token = base64.b64decode(header(request, 'SessionToken')[0]).decode()
        self.assertRegex(token, r'^session-\d+$')
        self.assertEqual(header(request, 'DatabaseVersion'), ['Tessary 11.113'])

    def test_parallel_logins_and_what_killed_ones_left(self):
        self.assertRun(self.password_login(), 0, LOGGED_IN)
        # A login killed before its rename left its hidden copy of the cache;
        # a login that is writing holds its copy locked (here the test does).
        # The user's own files beside the cache are no copies, whatever their
        # names look like.
        stale = self.data() / '.cli.config.oxl-temp-a1b2c3d4'
        live = self.data() / '.cli.config.oxl-temp-live9999'
        users = [self.data() / '.cli.config.backup', self.data() / '.cli.config.a1B2c3']
        for copy in (stale, live, *users):
            copy.write_text('{"host":"x"}')
        with open(live) as holder:
            fcntl.flock(holder, fcntl.LOCK_EX)
            results = [None] * 6

            def login(index):
                results[index] = self.password_login()

            logins = [threading.Thread(target=login, args=(i,)) for i in range(len(results))]
            for thread in logins:
                thread.start()
            for thread in logins:
                thread.join()
            for result in results:
                self.assertRun(result, 0, LOGGED_IN)
            self.assertEqual(sorted(p.name for p in self.data().iterdir() if p.name.startswith('.')),
                             sorted(p.name for p in (live, *users)))
        cache = json.loads(self.cache().read_text())
        self.assertEqual((cache['host'], cache['user']), (self.server.url(), 'alice'))
        self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')

    def test_a_login_killed_while_the_key_is_made_leaves_nothing_of_it(self):
        reason = strace_missing()
        if reason:
            self.skip_saying_so(reason)
        keys = self.world.root / 'win32' / 'user' / 'dpapi'
        trace = self.world.root / 'trace'
        syscalls = 'openat,link,linkat,unlink,unlinkat,rename,renameat2'
        sanitizer = self.traced_asan_options()

        def traced(*options):
            return self.world.run('-f', '-o', str(trace), '-e', 'trace=execve,' + syscalls,
                                  *options, OXL, 'login', '-q', '--server=' + self.server.url(),
                                  '--user=alice', '--password=secret',
                                  program=STRACE, env={'ASAN_OPTIONS': sanitizer})

        def calls():
            return main_thread_calls(trace, lambda call: '(' in call)

        def making(call):
            """A call of the key's making: any in its folder but a reading of the key."""
            return '/dpapi' in call and not ('/user.key"' in call and 'O_RDONLY' in call)

        # A login is traced to find the calls that make the key, from the
        # state that each killed login starts from (the folders the first
        # login made, no key and no session: their calls are counted alike);
        # then, in a fresh state each, a first login is killed at each of
        # them, and the next login and request find only the key in its
        # folder, and one that works: the session stored protected is read
        # back.
        self.assertRun(self.password_login(), 0, LOGGED_IN)
        shutil.rmtree(keys)
        self.cache().unlink()
        self.assertRun(traced(), 0, LOGGED_IN)
        points = []
        seen = {}  # the calls of each system call so far
        for call in calls():
            syscall = call.split('(', 1)[0]
            seen[syscall] = seen.get(syscall, 0) + 1
            if making(call):
                points.append((syscall, seen[syscall], call))
        self.assertGreaterEqual(len(points), 2, 'the key is made and named')
        for syscall, number, call in points:
            with self.subTest(call=call):
                shutil.rmtree(keys)
                self.cache().unlink(missing_ok=True)
                result = traced('-e', 'inject=%s:signal=SIGKILL:when=%d' % (syscall, number))
                self.assertEqual(result.code, -signal.SIGKILL, result.err)
                self.assertEqual(calls()[-1].split('(', 1)[0], syscall)
                self.assertTrue(making(calls()[-1]), 'the signal came elsewhere')

                self.assertRun(self.password_login(), 0, LOGGED_IN)
                self.assertRun(self.world.run('GET', 'computers'), 0,
                               b'resource /api/computers\n')
                token = base64.b64decode(header(self.server.log()[-1], 'SessionToken')[0])
                self.assertRegex(token.decode(), r'^session-\d+$')
                self.assertEqual(sorted(p.name for p in keys.iterdir()), ['user.key'])
                self.assertEqual(stat.S_IMODE((keys / 'user.key').stat().st_mode), 0o600)

    def test_token_login_takes_the_user_of_the_answer(self):
        self.assertRun(self.login('--token=good-token'), 0, LOGGED_IN)
        (login,) = self.server.log()
        self.assertEqual(header(login, 'Authorization'), ['Bearer good-token'])
        cache = json.loads(self.cache().read_text())
        self.assertEqual(cache['user'], 'tokenuser')
        self.assertNotIn('good-token', self.cache().read_text())
        self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')

    def test_every_refusal_per_credential_kind(self):
        for body, password_text, token_text in REFUSALS:
            for kind, text in (('password', password_text), ('token', token_text or password_text)):
                with self.subTest(body=body, kind=kind):
                    if kind == 'password':
                        result = self.password_login(password=body)
                    else:
                        result = self.login('--token=' + body)
                    self.assertRun(result, 2, err=b'Logon Failed: ' + text.encode() + b'\n')
                    self.assertFalse(self.cache().exists())

    def test_wrong_credentials(self):
        self.assertRun(self.password_login(password='wrong'), 2,
                       err=b'Logon Failed: Incorrect username or password\n')
        self.assertRun(self.login('--token=wrong'), 2, err=b'Logon Failed: Invalid Token\n')
        self.assertFalse(self.cache().exists())

    def test_an_unreachable_server(self):
        with socket.socket() as probe:
            probe.bind(('127.0.0.1', 0))
            port = probe.getsockname()[1]
        result = self.password_login(server='127.0.0.1:%d' % port)
        self.assertEqual((result.code, result.out), (2, b''))
        self.assertTrue(result.err.startswith(b'Logon Failed: Failed to connect to server: '),
                        result.err)
        self.assertFalse(self.cache().exists())

    def test_scheme_in_any_case_and_a_port_that_is_no_numeral(self):
        url = self.server.url().replace('https://', 'HTTPS://')
        self.assertRun(self.password_login(server=url), 0, LOGGED_IN)
        self.assertEqual(json.loads(self.cache().read_text())['host'], self.server.url())
        # An IPv4 address followed by colons is no IPv6 address: its port is bad.
        for server in ('h:abc', 'server::', '127.0.0.1::', '127.0.0.1:%d:' % self.server.port):
            with self.subTest(server=server):
                self.assertRun(self.password_login(server=server), 255,
                               err=UNEXPECTED + b'URLInfo: Invalid port number.\n')
        self.assertEqual(len(self.server.log()), 1)

    def test_user_information_in_the_server_url_is_refused(self):
        refusal = (b'The server URL must not contain a user name or password. Use --user and '
                   b'--password instead.\n')
        host = '127.0.0.1:%d' % self.server.port
        for server in ('https://bob:hunter2@' + host, 'bob:hunter2@' + host, 'HTTP://bob@' + host):
            with self.subTest(server=server):
                self.assertRun(self.password_login(server=server), 255, err=refusal)
                # Not even echoed where the values of a login are shown.
                self.assertRun(self.world.run('login', '--server=' + server, '--user=alice',
                                              '--password=secret'), 255, err=refusal)
        # A session cache or OXL_SERVER holding it (an older version stored it).
        self.write_cache('session-1', host='https://bob:hunter2@' + host)
        self.assertRun(self.world.run('GET', 'computers'), 255, err=refusal)
        self.cache().unlink()
        self.assertRun(self.world.run('login', '-q', '--user=alice', '--password=secret',
                                      env={'OXL_SERVER': 'bob:hunter2@' + host}), 255, err=refusal)
        self.assertEqual(self.server.log(), [])
        leaked = [str(p) for p in self.world.root.rglob('*')
                  if p.is_file() and b'hunter2' in p.read_bytes()]
        self.assertEqual(leaked, [])

    def test_an_empty_host_names_no_trust_directory(self):
        self.assertRun(self.password_login(server=':%d' % self.server.port), 255,
                       err=UNEXPECTED + b'class IllegalFileName\n')
        self.assertEqual(self.server.log(), [])
        self.assertEqual(sorted(p.name for p in self.data().iterdir()), [])

    def test_a_server_name_that_names_no_folder_is_refused_as_one(self):
        # Its trust folder could not be made: the name is refused, escaped
        # on one line, before any request or file, for a login and for a
        # request whose session names it.
        port = ':%d' % self.server.port
        for host, shown in (('evil\x1b[31m.example', b'evil\\x1b[31m.example'),
                            ('a\tb', b'a\\x09b'), ('..', b'..'), ('.', b'.')):
            refusal = b'The server name "' + shown + b'" cannot be used as a folder name.\n'
            for server in (host + port, 'https://' + host + port):
                with self.subTest(server=server):
                    self.assertRun(self.password_login(server=server), 255, err=refusal)
                    self.assertRun(self.world.run('login', '-q', '--token=t', '--server=' + server),
                                   255, err=refusal)
            with self.subTest(cache=host):
                self.write_cache('session-1', host=host + port)
                self.assertRun(self.world.run('GET', 'computers'), 255, err=refusal)
                self.cache().unlink()
        self.assertEqual(self.server.log(), [])
        self.assertEqual(sorted(p.name for p in self.data().iterdir()), [])
        # A name that is a folder name still reaches the server.
        self.assertRun(self.password_login(server='LOCALHOST' + port), 0, LOGGED_IN)

    def test_a_refused_session_cache_is_an_unexpected_error(self):
        self.data().mkdir(parents=True)
        self.cache().mkdir()  # a directory in the way of the file
        result = self.password_login()
        self.assertEqual((result.code, result.out), (255, b''))
        self.assertTrue(result.err.startswith(UNEXPECTED), result.err)


class LoginAnswerTest(LoginRoadTest):
    """Logins against scripted answers of the login resource."""

    def answer(self, status, body='', headers=()):
        server = self.start_server({'GET /api/login': {
            'status': status, 'body': body, 'headers': [list(h) for h in headers]}})
        return self.password_login(server=server.url()), server

    def test_server_errors(self):
        document = ('{"exceptiontype":"X","format":"Database {name} is {state}",'
                    '"arguments":["main","offline"]}')
        cases = [
            (500, '', b'HTTP status 500'),
            (500, 'plain text', b'plain text'),
            (500, document, b'Database main is offline'),
            (503, '{"format":"x {a}","arguments":[]}', b'{"format":"x {a}","arguments":[]}'),
            # Controls are shown, not obeyed; NUL no longer ends the text.
            (500, 'a\x1b[2Jb\rc\x00d\u009be\tf\ng\x7f',
             b'a\\x1b[2Jb\\x0dc\\x00d\\u009be\tf\ng\\x7f'),
            (500, '{"format":"{a} failed","arguments":["\\u001b]0;owned\\u0007db"]}',
             b'\\x1b]0;owned\\x07db failed'),
            # CR LF is a line end; a CR that ends no line is shown.
            (500, 'line one\r\nline two\r', b'line one\nline two\\x0d'),
            (500, '{"format":"Conflict{_tab}on {name}{_crlf}{_obrace}retry{_cbrace}",'
                  '"arguments":["x"]}', b'Conflict\ton x\n{retry}'),
        ]
        for status, body, message in cases:
            with self.subTest(status=status, body=body):
                result, _ = self.answer(status, body)
                self.assertRun(result, 2, err=b'Logon Failed: Server error: ' + message + b'\n')
                self.assertFalse(self.cache().exists())

    def test_session_token_length_limit(self):
        result, _ = self.answer(200, headers=[('SessionToken', b64('t' * 128))])
        self.assertRun(result, 0, LOGGED_IN)
        self.cache().unlink()
        result, _ = self.answer(200, headers=[('SessionToken', b64('t' * 129))])
        self.assertRun(result, 2,
                       err=b'Logon Failed: Failed to connect to server: Invalid session token\n')
        self.assertFalse(self.cache().exists())

    def test_a_session_token_that_is_no_base64_is_no_session(self):
        for value in ('!!!!', '====', 'czE*', ' = ', 'c2Vz.c2lvbi05', 'c2Vzc2lvbi05\xe9'):
            with self.subTest(value=value):
                result, _ = self.answer(200, headers=[('SessionToken', value)])
                self.assertRun(result, 2, err=b'Logon Failed: Failed to connect to server: '
                                              b'Invalid session token\n')
                self.assertFalse(self.cache().exists())
        # Padding and blanks are Base64's own.
        result, _ = self.answer(200, headers=[('SessionToken', ' c2Vzc2lv bi0xMA== ')])
        self.assertRun(result, 0, LOGGED_IN)
        self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')

    def test_a_password_login_keeps_the_typed_user(self):
        result, _ = self.answer(200, headers=[('SessionToken', b64('session-9')), ('User', 'bob')])
        self.assertRun(result, 0, LOGGED_IN)
        self.assertEqual(json.loads(self.cache().read_text())['user'], 'alice')

    def test_a_login_without_session_token_caches_null(self):
        result, _ = self.answer(200)
        self.assertRun(result, 0, LOGGED_IN)
        self.assertEqual(json.loads(self.cache().read_text())['session'], None)
        self.assertRun(self.world.run('GET', 'computers'), 3,
                       err=b"No cached session exists.  Use the command 'oxl login' to "
                           b"reauthenticate.\n")

    def test_an_answer_with_bare_line_feeds_and_a_folded_header(self):
        token = b64('session-lf')
        raw = ('HTTP/1.1 200 OK\nSessionToken: %s\nX-Folded: one\n two\n'
               'SessionTokenMaxAge: 3600\nContent-Length: 0\nConnection: close\n\n' % token)
        server = self.start_server({'GET /api/login': {'raw': raw}})
        self.assertRun(self.password_login(server=server.url()), 0, LOGGED_IN)
        # The session of that answer is the one the request road sends.
        self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')
        request = server.log()[-1]
        self.assertEqual(header(request, 'SessionToken'), [token])

    def test_header_lines_that_are_no_field_are_passed_over(self):
        token = b64('session-x')
        cases = [
            # name, the answer's raw header lines
            ('a blank before the colon', 'X-Other : v\r\n'),
            ('a blank before the colon of a folded field', 'X-Other : one\r\n two\r\n'),
            ('a control byte in the value', 'X-Other: a\x01b\r\n'),
        ]
        for name, lines in cases:
            with self.subTest(name):
                raw = ('HTTP/1.1 200 OK\r\n' + lines + 'SessionToken: %s\r\n' % token +
                       'Content-Length: 0\r\nConnection: close\r\n\r\n')
                server = self.start_server({'GET /api/login': {'raw': raw}})
                self.assertRun(self.password_login(server=server.url()), 0, LOGGED_IN)
                # The session of that answer is the one the request road sends.
                self.assertRun(self.world.run('GET', 'computers'), 0,
                               b'resource /api/computers\n')
                self.assertEqual(header(server.log()[-1], 'SessionToken'), [token])
                self.cache().unlink()

    def test_an_unusable_principal_name_is_named_whatever_the_body(self):
        for body in ('', 'not a refusal text', 'password change required'):
            with self.subTest(body=body):
                result, _ = self.answer(401, body, [('PrincipalName', 'garbage')])
                self.assertRun(result, 2, err=b'Logon Failed: Failed to connect to server: '
                                              b'Windows Error 0x57: The parameter is incorrect.\n')
                self.assertFalse(self.cache().exists())

    def test_a_redirected_login_is_not_followed(self):
        result, server = self.answer(302, 'moved', [('Location', '/api/target')])
        self.assertRun(result, 2, err=b'Logon Failed: Server error: moved\n')
        self.assertEqual([e['path'] for e in server.log()], ['/api/login'])


class RequestTest(LoginRoadTest):
    def setUp(self):
        super().setUp()
        self.write_cache('session-1')

    def test_success_statuses_print_the_body(self):
        for code, out in ((200, b'answer 200\n'), (201, b'answer 201\n'),
                          (202, b'answer 202\n'), (204, b'\n')):
            with self.subTest(code=code):
                self.assertRun(self.world.run('GET', 'answer/%d' % code), 0, out)

    def test_dot_segments_of_the_resource(self):
        for resource, path in (('x//../y', '/api/x/y'), ('a/./b/../c', '/api/a/c')):
            with self.subTest(resource=resource):
                self.assertRun(self.world.run('GET', resource), 0,
                               b'resource ' + path.encode() + b'\n')
                self.assertEqual(self.server.log()[-1]['path'], path)

    def test_methods_send_their_body(self):
        body_file = self.world.root / 'body.txt'
        body_file.write_bytes(b'<a>\xc3\xa9</a>')
        for method in ('POST', 'PUT'):
            with self.subTest(method=method):
                self.assertRun(self.world.run(method, str(body_file), 'echo'), 0,
                               method.encode() + b' <a>\xc3\xa9</a>\n')
        self.assertRun(self.world.run('DELETE', 'sites/custom/a:b'), 0,
                       b'resource /api/sites/custom/a:b\n')
        last = self.server.log()[-1]
        self.assertEqual((last['method'], last['path'], last['body_size']),
                         ('DELETE', '/api/sites/custom/a:b', 0))

    def test_a_body_file_is_sent_to_its_end_whatever_size_it_reports(self):
        # A pseudo-file of /proc reports no size: the environment of a
        # process the test started, larger than one read, is sent whole, as
        # is a regular file of the same bytes.
        environment = {'BIG': 'x' * 100000, 'SMALL': 'y'}
        child = subprocess.Popen(['sleep', '600'], env=environment)
        self.addCleanup(child.wait)
        self.addCleanup(child.kill)
        expected = b''.join(b'%s=%s\0' % (name.encode(), value.encode())
                            for name, value in environment.items())
        pseudo = '/proc/%d/environ' % child.pid
        regular = self.world.root / 'environ'
        regular.write_bytes(expected)
        for body_file in (pseudo, str(regular)):
            with self.subTest(body_file=body_file):
                self.assertRun(self.world.run('POST', body_file, 'echo'), 0,
                               b'POST ' + expected + b'\n')
                self.assertEqual(self.server.log()[-1]['body_size'], len(expected))

    def test_refusals_and_error_documents(self):
        cases = [
            ('error/400', 1, b'API Request Failed: Resource /api/error/400 was not found on master'),
            ('error/500', 1, b'API Request Failed: Resource /api/error/500 was not found on master'),
            ('answer/500', 1, b'API Request Failed: answer 500'),
            ('answer/404', 1, b'API Request Failed: answer 404'),
            ('redirect', 1, b'API Request Failed: moved'),
            ('answer/401', 2,
             b'Failed to authenticate with the server, your session may have expired.'),
        ]
        for resource, code, err in cases:
            with self.subTest(resource=resource):
                self.assertRun(self.world.run('GET', resource), code, err=err + b'\n')
        self.assertEqual(self.requests('/api/target'), [])

    def test_error_texts_show_controls_and_bodies_stay_exact(self):
        cases = [
            # the error body, and the message after "API Request Failed: "
            ('a\x1b[8m\rb\x00c\u009b', b'a\\x1b[8m\\x0db\\x00c\\u009b'),
            # CR LF is a line end; a CR that ends no line is shown.
            ('line one\r\nline two', b'line one\nline two'),
            ('a\rb\r\r\nc\r', b'a\\x0db\\x0d\nc\\x0d'),
            ('{"format":"Conflict{_tab}on {name}{_crlf}{_obrace}retry{_cbrace}",'
             '"arguments":["x"]}', b'Conflict\ton x\n{retry}'),
            ('{"format":"a{_cr}b{_lf}c","arguments":[]}', b'a\\x0db\nc'),
        ]
        kept = 'a\x1b[8m\rb\x00c\u009b\r\nd\te'  # an answer's body: byte for byte
        answers = {'GET /api/kept': {'status': 200, 'body': kept}}
        for index, (body, _) in enumerate(cases):
            answers['GET /api/shown/%d' % index] = {'status': 500, 'body': body}
        server = self.start_server(answers)
        self.write_cache('session-1', host=server.url())
        for index, (body, message) in enumerate(cases):
            with self.subTest(body=body):
                self.assertRun(self.world.run('GET', 'shown/%d' % index), 1,
                               err=b'API Request Failed: ' + message + b'\n')
        self.assertRun(self.world.run('GET', 'kept'), 0, kept.encode() + b'\n')

    def test_an_expired_or_missing_session(self):
        self.write_cache('session-expired')
        self.assertRun(self.world.run('GET', 'computers'), 2,
                       err=b'Failed to authenticate with the server, your session may have '
                           b'expired.\n')
        self.write_cache(None)
        self.assertEqual(self.world.run('GET', 'computers').code, 3)
        self.cache().unlink()
        self.assertEqual(self.world.run('GET', 'computers').code, 3)
        self.assertEqual(len(self.requests()), 1)

    def test_the_api_segment_and_the_parameters(self):
        cases = [
            (['computers/5', '--relevance', 'true'], '/api/computers/5', 'relevance=true'),
            (['api/computers'], '/api/computers', ''),
            (['/api/computers'], '/api/computers', ''),
            (['API/computers'], '/api/API/computers', ''),
            (['computers?dropped=1#x'], '/api/computers', ''),
            (['query', '--b', '2', '--a=1', '--b', 'x y+z'], '/api/query', 'b=2&a=1&b=x+y%2bz'),
        ]
        for arguments, path, query in cases:
            with self.subTest(arguments=arguments):
                result = self.world.run('GET', *arguments)
                self.assertEqual(result.code, 0, result.err)
                entry = self.server.log()[-1]
                self.assertEqual((entry['path'], entry['raw_query']), (path, query))

    def test_closed_standard_streams_are_not_taken_for_other_files(self):
        # With no standard input and output the request is still made, but
        # the body it got has nowhere to go, and the run says so; with no
        # standard error the message goes nowhere.
        result = self.world.run('GET', 'computers', closed=(0, 1))
        self.assertEqual((result.code, result.err),
                         (7, b'Failed to write to standard output: The handle is invalid.\n'))
        self.assertEqual(self.server.log()[-1]['path'], '/api/computers')
        result = self.world.run('GET', 'answer/500', closed=(2,))
        self.assertEqual((result.code, result.out), (1, b''))

    def test_environment_overrides_the_cached_server_and_user(self):
        other = self.start_server()
        self.write_cache('session-1', host='https://127.0.0.1:1')
        result = self.world.run('GET', 'computers', env={'OXL_SERVER': other.url(),
                                                         'OXL_USER': 'bob'})
        self.assertEqual(result.code, 0, result.err)
        (entry,) = other.log()
        self.assertEqual(header(entry, 'Authorization'), ['Basic ' + b64('bob:')])


class OutputFileTest(LoginRoadTest):
    def setUp(self):
        super().setUp()
        self.write_cache('session-1')
        self.directory = self.world.root / 'out'
        self.directory.mkdir()

    def get(self, resource, out_file, *parameters):
        return self.world.run('GET', resource, '--outFile', str(out_file), *parameters)

    def leftovers(self, directory=None):
        return sorted(p.name for p in (directory or self.directory).iterdir())

    def test_new_overwritten_and_nested_files(self):
        new = self.directory / 'new.bin'
        self.assertRun(self.get('large', new, '--size', '100000'), 0, b'\n')
        self.assertEqual(new.read_bytes(), bytes(i % 251 for i in range(100000)))
        self.assertEqual(stat.S_IMODE(new.stat().st_mode), 0o644)  # the umask's default

        new.write_bytes(b'old contents that are longer than the answer ' * 10)
        self.assertRun(self.get('computers', new), 0, b'\n')
        self.assertEqual(new.read_bytes(), b'resource /api/computers')

        for code, body in ((201, b'answer 201'), (202, b'answer 202'), (204, b'')):
            self.assertRun(self.get('answer/%d' % code, new), 0, b'\n')
            self.assertEqual(new.read_bytes(), body)

        nested = self.directory / 'a' / 'b' / 'c.txt'
        self.assertRun(self.get('computers', nested), 0, b'\n')
        self.assertEqual(nested.read_bytes(), b'resource /api/computers')
        self.assertEqual(self.leftovers(), ['a', 'new.bin'])

    def test_folders_named_with_wildcard_characters(self):
        # '*' and '?' are name characters: the folders of the path are made
        # as named, whatever entries beside them the names would match.
        (self.directory / 'dir1').mkdir()
        (self.directory / 'n1').write_bytes(b'a file')
        for folder in ('di*', 'n?', 'x*/y?'):
            with self.subTest(folder=folder):
                target = self.directory / folder / 'got.txt'
                self.assertRun(self.get('computers', target), 0, b'\n')
                self.assertEqual(target.read_bytes(), b'resource /api/computers')
        self.assertEqual(self.leftovers(), ['di*', 'dir1', 'n1', 'n?', 'x*'])
        self.assertEqual(self.leftovers(self.directory / 'dir1'), [])

    def test_a_bare_name_lands_in_the_current_directory(self):
        result = subprocess.run([os.environ.get('OXL_BINARY', 'oxl'), 'GET', 'computers',
                                 '--outFile', 'bare.txt'], cwd=self.directory,
                                env=self.world.env, capture_output=True, timeout=TIMEOUT)
        self.assertEqual((result.returncode, result.stdout), (0, b'\n'), result.stderr)
        self.assertEqual((self.directory / 'bare.txt').read_bytes(), b'resource /api/computers')

    def test_a_dropped_transfer_leaves_the_old_file_whole(self):
        target = self.directory / 'keep.txt'
        target.write_bytes(b'precious')
        # The transfer fails while the body is written (7), or before, as the
        # status is read (255): the old file stays whole either way.
        result = self.get('drop', target, '--size', '%d' % (8 << 20))
        self.assertIn(result.code, (7, 255), result.err)
        self.assertEqual(target.read_bytes(), b'precious')
        self.assertEqual(self.leftovers(), ['keep.txt'])

    def stalled_download(self, target, size):
        """Starts oxl on a download into the target that stalls after size
        bytes, and returns the process once its temporary copy holds them."""
        before = set(self.leftovers())

        def default_signals():
            for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(number, signal.SIG_DFL)

        def copy_size():
            for copy in self.directory.iterdir():
                if copy.name not in before and copy.name.startswith('.%s.' % target.name):
                    try:
                        return copy.stat().st_size
                    except FileNotFoundError:
                        pass
            return -1

        process = subprocess.Popen(
            [OXL, 'GET', 'stall', '--size', str(size), '--outFile', str(target)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self.world.env, preexec_fn=default_signals)

        def stop():
            if process.poll() is None:
                process.kill()
                process.wait()
        self.addCleanup(stop)
        deadline = time.monotonic() + 60
        while copy_size() < size and process.poll() is None:
            self.assertLess(time.monotonic(), deadline, 'no download under way')
            time.sleep(0.05)
        return process

    def test_a_signal_during_the_download_removes_the_temporary_file(self):
        target = self.directory / 'keep.txt'
        target.write_bytes(b'precious')
        for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                process = self.stalled_download(target, 1 << 20)
                process.send_signal(number)
                process.wait(timeout=60)
                self.assertEqual(process.returncode, -number)
                self.assertEqual(target.read_bytes(), b'precious')
                self.assertEqual(self.leftovers(), ['keep.txt'])

    def test_what_a_killed_download_left_goes_with_the_next_write(self):
        target = self.directory / 'keep.txt'
        target.write_bytes(b'precious')
        # The user's files beside the target, whatever their names look like.
        users = {'.keep.txt.backup': b'backup', '.keep.txt.a1B2c3': b'mine'}
        for name, data in users.items():
            (self.directory / name).write_bytes(data)
        process = self.stalled_download(target, 1 << 20)
        process.kill()
        process.wait(timeout=60)
        self.assertEqual(len(self.leftovers()), 4, 'the killed download left its copy')

        self.assertRun(self.get('computers', target), 0, b'\n')
        self.assertEqual(target.read_bytes(), b'resource /api/computers')
        self.assertEqual(self.leftovers(), sorted(['keep.txt', *users]))
        for name, data in users.items():
            self.assertEqual((self.directory / name).read_bytes(), data)

    def test_a_second_name_of_a_users_file_is_no_leftover(self):
        # A hard link in the form of the program's temporary names, to a file
        # of the user: the write's sweep leaves both names and the content.
        target = self.directory / 'keep.txt'
        notes = self.directory / 'notes.txt'
        notes.write_bytes(b'the user\'s notes')
        os.link(notes, self.directory / '.keep.txt.oxl-temp-hardlink')
        self.assertRun(self.get('computers', target), 0, b'\n')
        self.assertEqual(target.read_bytes(), b'resource /api/computers')
        self.assertEqual(self.leftovers(), ['.keep.txt.oxl-temp-hardlink', 'keep.txt', 'notes.txt'])
        self.assertEqual(notes.stat().st_nlink, 2)
        self.assertEqual(notes.read_bytes(), b'the user\'s notes')

    def test_a_signal_while_the_temporary_file_is_made_leaves_nothing(self):
        reason = strace_missing()
        if reason:
            self.skip_saying_so(reason)
        target = self.directory / 'keep.txt'
        target.write_bytes(b'precious')
        trace = self.world.root / 'trace'
        sanitizer = self.traced_asan_options()

        def traced(syscall, request, *options):
            return self.world.run('-f', '-o', str(trace), '-e', 'trace=execve,' + syscall, *options,
                                  OXL, 'GET', *request, '--outFile', str(target),
                                  program=STRACE, env={'ASAN_OPTIONS': sanitizer})

        def calls(syscall):
            return main_thread_calls(trace, lambda call: call.startswith(syscall + '('))

        # A signal as the signal handling is set up (its pipe), and one as the
        # temporary file is made. A run is traced once to find the call, then
        # again with the signal sent at it. Set up later, the handling would
        # let the first signal end the run at once and leave the file; once
        # it stands, a signal ends the run through it, here in a download
        # that stalls, so that the signal alone ends it.
        points = {
            'signal pipe': ('pipe2', lambda line: 'O_CLOEXEC' in line, ['computers']),
            'temporary file': ('openat', lambda line: '".keep.txt.' in line and 'O_EXCL' in line,
                               ['stall', '--size', '1024']),
        }
        for case, (syscall, chosen, request) in points.items():
            with self.subTest(case=case):
                self.assertRun(traced(syscall, ['computers']), 0, b'\n')
                numbers = [n for n, line in enumerate(calls(syscall), 1) if chosen(line)]
                self.assertTrue(numbers, 'no such call')
                target.write_bytes(b'precious')
                result = traced(syscall, request, '-e',
                                'inject=%s:signal=SIGINT:when=%d' % (syscall, numbers[0]))
                self.assertEqual(result.code, -signal.SIGINT, result.err)
                self.assertTrue(chosen(calls(syscall)[-1]), 'the signal came elsewhere')
                self.assertEqual(target.read_bytes(), b'precious')
                self.assertEqual(self.leftovers(), ['keep.txt'])

    # Long enough for this process to act while a call is held, also on a
    # busy machine.
    HOLD_SECONDS = 4

    def held_at(self, syscall, chosen, request, out_file, reset):
        """Runs oxl under strace on the request; the first call of the
        syscall that chosen picks (found in a run traced to its end, after
        which reset puts the files back) is held for a while after the kernel
        answered it. Returns the process (strace) and, once that call's hold
        has begun, its traced line."""
        reason = strace_missing()
        if reason:
            self.skip_saying_so(reason)
        trace = self.world.root / 'trace'
        sanitizer = self.traced_asan_options()

        def command(request, *options):
            return [*STRACE, '-f', '-o', str(trace), '-e', 'trace=execve,' + syscall, *options,
                    OXL, 'GET', *request, '--outFile', str(out_file)]

        def main_calls():
            """The pid of the execve and that thread's calls of the syscall."""
            lines = [line.split(None, 1) for line in trace.read_text(errors='replace').splitlines()]
            lines = [line for line in lines if len(line) == 2]
            return lines[0][0], [rest for pid, rest in lines
                                 if pid == lines[0][0] and rest.startswith(syscall + '(')]

        env = {**self.world.env, 'ASAN_OPTIONS': sanitizer}
        found = subprocess.run(command(['computers']), stdin=subprocess.DEVNULL,
                               capture_output=True, env=env, timeout=TIMEOUT * 2)
        self.assertEqual(found.returncode, 0, found.stderr)
        numbers = [n for n, line in enumerate(main_calls()[1], 1) if chosen(line)]
        self.assertTrue(numbers, 'no such call')
        trace.unlink()
        reset()

        def default_signals():
            for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(number, signal.SIG_DFL)

        held = 'inject=%s:delay_exit=%d:when=%d' % (syscall, self.HOLD_SECONDS * 10**6, numbers[0])
        process = subprocess.Popen(command(request, '-e', held), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                                   preexec_fn=default_signals)

        def stop():
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stderr.close()
        self.addCleanup(stop)
        deadline = time.monotonic() + TIMEOUT
        while True:
            self.assertIsNone(process.poll(), 'oxl ended before the call')
            self.assertLess(time.monotonic(), deadline, 'the call was not reached')
            if trace.exists() and trace.read_text(errors='replace').count('\n') > 0:
                pid, calls = main_calls()
                if calls and '(DELAYED)' in calls[-1]:
                    process.oxl_pid = int(pid)
                    return process, calls[-1]
            time.sleep(0.02)

    def copies(self, prefix):
        """The paths of the files beside the output whose names start with
        the prefix."""
        return [str(copy) for copy in self.directory.iterdir() if copy.name.startswith(prefix)]

    def test_a_file_made_meanwhile_at_a_dangling_links_end_stays(self):
        link = self.directory / 'link.txt'
        link.symlink_to('made.txt')
        made = self.directory / 'made.txt'
        theirs = b"another process's"

        def through_link(line):
            return '/link.txt"' in line and 'O_PATH' in line and 'O_NOFOLLOW' not in line

        # Held as the first look through the link has found nothing at its
        # end, another process makes that file; a failed transfer and Ctrl+C
        # each leave it whole.
        for case, request in (('failed transfer', ['drop', '--size', str(8 << 20)]),
                              ('signal', ['stall', '--size', '1024'])):
            with self.subTest(case=case):
                process, _ = self.held_at('openat', through_link, request, link, made.unlink)
                made.write_bytes(theirs)
                if case == 'signal':
                    deadline = time.monotonic() + TIMEOUT
                    while not self.copies('.made.txt.'):
                        self.assertIsNone(process.poll(), 'no download under way')
                        self.assertLess(time.monotonic(), deadline, 'no download under way')
                        time.sleep(0.05)
                    os.kill(process.oxl_pid, signal.SIGINT)
                process.wait(timeout=TIMEOUT)
                err = process.stderr.read()
                if case == 'signal':
                    self.assertEqual(process.returncode, -signal.SIGINT, err)
                else:
                    self.assertEqual(process.returncode, 7, err)
                self.assertEqual(made.read_bytes(), theirs)
                self.assertEqual(self.leftovers(), ['link.txt', 'made.txt'])
                made.unlink()

    def test_a_signal_ends_the_run_while_another_process_locks_the_new_temporary(self):
        target = self.directory / 'keep.txt'
        target.write_bytes(b'precious')

        def makes_temporary(line):
            return '".keep.txt.' in line and 'O_EXCL' in line

        # Held as the temporary file is made, another process (as a sweep of
        # another oxl would, or a stopped one) takes its lock; Ctrl+C then ends
        # the run, and nothing of it is left.
        process, line = self.held_at('openat', makes_temporary, ['stall', '--size', '1024'],
                                     target, lambda: target.write_bytes(b'precious'))
        temporary = str(self.directory / line.split('"')[1])
        holder = os.open(temporary, os.O_RDONLY | os.O_CLOEXEC)
        self.addCleanup(os.close, holder)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            self.fail('the hold was over before the lock was taken')
        # A download under way through another temporary file, or (as long as
        # the run waits for the lock) the hold over with time to spare.
        deadline = time.monotonic() + self.HOLD_SECONDS + 5
        while time.monotonic() < deadline and not set(self.copies('.keep.txt.')) - {temporary}:
            self.assertIsNone(process.poll(), 'oxl ended before the signal')
            time.sleep(0.05)
        os.kill(process.oxl_pid, signal.SIGINT)
        try:
            process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail('Ctrl+C did not end the run')
        self.assertEqual(process.returncode, -signal.SIGINT, process.stderr.read())
        self.assertEqual(target.read_bytes(), b'precious')
        self.assertEqual(self.leftovers(), ['keep.txt'])

    def test_a_symbolic_link_keeps_pointing_at_its_target(self):
        target = self.directory / 'target.txt'
        target.write_bytes(b'old')
        target.chmod(0o640)
        link = self.directory / 'link.txt'
        link.symlink_to(target)
        self.assertRun(self.get('computers', link), 0, b'\n')
        self.assertTrue(link.is_symlink())
        self.assertEqual(os.readlink(link), str(target))
        self.assertEqual(target.read_bytes(), b'resource /api/computers')
        self.assertEqual(stat.S_IMODE(target.stat().st_mode), 0o640)
        self.assertEqual(self.leftovers(), ['link.txt', 'target.txt'])

    def test_a_dangling_link_gets_its_target(self):
        link = self.directory / 'link.txt'
        link.symlink_to('made.txt')
        self.assertRun(self.get('computers', link), 0, b'\n')
        self.assertTrue(link.is_symlink())
        self.assertEqual((self.directory / 'made.txt').read_bytes(), b'resource /api/computers')
        self.assertEqual(self.leftovers(), ['link.txt', 'made.txt'])

    def test_a_link_planted_in_a_shared_folder_is_refused(self):
        # Another user plants a link in a sticky world-writable folder (as
        # /tmp is), pointing at a file of the victim; root names the link.
        # The kernel refuses a link to an existing file by fs.protected_symlinks;
        # oxl, which follows a dangling one itself, refuses it whatever that says.
        guard = pathlib.Path('/proc/sys/fs/protected_symlinks')
        kernel_guards = guard.exists() and guard.read_text().strip() != '0'
        shared = self.shared_folder()
        victim = self.directory / 'victim.txt'
        victim.write_bytes(b'precious')
        planted = []
        for name, target, dangling in (('out.json', victim, False),
                                       ('new.json', self.directory / 'new.json', True)):
            with self.subTest(name=name):
                if not dangling and not kernel_guards:
                    self.skip_saying_so('fs.protected_symlinks is 0: the kernel guards no '
                                        'links to existing files here')
                link = shared / name
                link.symlink_to(target)
                os.lchown(link, 65534, 65534)
                planted.append(name)
                self.assertRun(self.get('computers', link), 7, err=FAILED_OUTPUT)
        self.assertEqual(victim.read_bytes(), b'precious')
        self.assertEqual(self.leftovers(), ['victim.txt'])
        self.assertEqual(sorted(p.name for p in shared.iterdir()), sorted(planted))

    def shared_folder(self, owner=0):
        """A sticky world-writable folder, as /tmp is, of the owner."""
        if owner != os.geteuid() and os.geteuid() != 0:
            self.skip_saying_so('giving a folder to another user needs root')
        shared = self.world.root / 'shared'
        shared.mkdir()
        shared.chmod(0o1777)
        if owner != os.geteuid():
            os.chown(shared, owner, owner)
        return shared

    def another_user(self, folder):
        if os.geteuid() != 0:
            self.skip_saying_so('acting as another user needs root')
        other = AnotherUser(folder)
        self.addCleanup(other.close)
        return other

    def test_a_link_planted_while_the_chain_is_read_is_refused(self):
        # The user names a missing file in a shared folder, or the user's own
        # dangling link there. While oxl's first look (the kernel's) finds
        # nothing, another user plants a link at that name pointing at a file
        # of the user in a folder only the user can write. oxl follows that
        # name itself from then on: it refuses the link, whatever
        # fs.protected_symlinks says, and the user's file stays.
        shared = self.shared_folder()
        other = self.another_user(shared)
        victim = self.directory / 'victim.txt'
        victim.write_bytes(b'precious')
        planted = shared / 'result.json'
        for case, named, users_link in (('missing file', 'result.json', None),
                                        ("user's dangling link", 'out', 'result.json')):
            with self.subTest(case=case):
                out_file = shared / named
                if users_link:
                    out_file.symlink_to(users_link)

                def first_look(line):
                    return ('"%s"' % out_file) in line and 'O_PATH' in line and \
                        'O_NOFOLLOW' not in line
                process, line = self.held_at('openat', first_look, ['computers'], out_file,
                                             planted.unlink)
                self.assertIn('ENOENT', line)
                other.plant(planted.name, victim)
                process.wait(timeout=TIMEOUT)
                self.assertEqual((process.returncode, process.stderr.read()), (7, FAILED_OUTPUT))
                self.assertEqual(victim.read_bytes(), b'precious')
                self.assertEqual(self.leftovers(), ['victim.txt'])
                self.assertEqual(self.leftovers(shared), sorted({named, planted.name}))
                other.remove(planted.name)
                if users_link:
                    out_file.unlink()

    def test_a_folder_removed_once_found_is_never_found_again_by_its_deleted_name(self):
        # The user's dangling link ends in the user's empty folder in a shared
        # folder. Held as oxl has opened that folder, the folder is removed;
        # the kernel now gives its path as "<folder> (deleted)", a name that
        # another user made beforehand as a link to a folder only the user can
        # write. The download must land nowhere.
        shared = self.shared_folder()
        other = self.another_user(shared)
        private = self.world.root / 'private'
        private.mkdir(mode=0o700)
        folder = shared / 'usersub'
        other.plant(folder.name + ' (deleted)', private)
        link = self.directory / 'out'
        link.symlink_to(folder / 'x.json')

        def reset():
            (folder / 'x.json').unlink()
        folder.mkdir()

        def opens_the_folder(line):
            return ('"%s"' % folder) in line and 'O_DIRECTORY' in line
        process, _ = self.held_at('openat', opens_the_folder, ['computers'], link, reset)
        folder.rmdir()
        process.wait(timeout=TIMEOUT)
        self.assertEqual((process.returncode, process.stderr.read()), (7, FAILED_OUTPUT))
        self.assertEqual(self.leftovers(private), [])
        self.assertEqual(self.leftovers(shared), [folder.name + ' (deleted)'])
        self.assertEqual(self.leftovers(), ['out'])

    def test_an_output_file_removed_once_found_is_written_under_its_name(self):
        # Held as the kernel has found the existing file, the file is removed:
        # the download is a new file of the name the user gave, never one of
        # the name the kernel gives a removed file.
        target = self.directory / 'x.json'
        target.write_bytes(b'old')

        def finds_the_file(line):
            return ('"%s"' % target) in line and 'O_PATH' in line and 'O_NOFOLLOW' not in line
        process, _ = self.held_at('openat', finds_the_file, ['computers'], target,
                                  lambda: target.write_bytes(b'old'))
        target.unlink()
        process.wait(timeout=TIMEOUT)
        self.assertEqual(process.returncode, 0, process.stderr.read())
        self.assertEqual(target.read_bytes(), b'resource /api/computers')
        self.assertEqual(self.leftovers(), ['x.json'])

    def test_the_users_own_link_in_a_shared_folder_is_written_through(self):
        # The folder belongs to another user where the tests can arrange it,
        # as /tmp does: the user's own links are followed as theirs.
        shared = self.shared_folder(owner=65534 if os.geteuid() == 0 else os.geteuid())
        (shared / 'mine').symlink_to(self.directory / 'new.txt')
        (shared / 'near').symlink_to('made.txt')
        for link, end in (('mine', self.directory / 'new.txt'), ('near', shared / 'made.txt')):
            with self.subTest(link=link):
                self.assertRun(self.get('computers', shared / link), 0, b'\n')
                self.assertEqual(end.read_bytes(), b'resource /api/computers')
                self.assertTrue((shared / link).is_symlink())
        self.assertEqual(self.leftovers(), ['new.txt'])
        self.assertEqual(self.leftovers(shared), ['made.txt', 'mine', 'near'])

    def test_standard_output_and_a_fifo_are_written_in_place(self):
        self.assertRun(self.get('computers', '/dev/stdout'), 0, b'resource /api/computers\n')
        fifo = self.directory / 'fifo'
        os.mkfifo(fifo)
        received = []
        reader = threading.Thread(target=lambda: received.append(fifo.read_bytes()))
        reader.start()
        result = self.get('computers', fifo)
        reader.join(timeout=TIMEOUT)
        self.assertRun(result, 0, b'\n')
        self.assertEqual(received, [b'resource /api/computers'])
        self.assertTrue(stat.S_ISFIFO(fifo.lstat().st_mode))

    def test_an_output_file_naming_standard_output_keeps_every_byte(self):
        # The output file names one of oxl's own descriptors, whatever the
        # shell opened there: the body, then the line end written to
        # standard output, land in that order, nothing overwritten.
        # /dev/stderr runs with standard error on standard output (2>&1).
        body = b'resource /api/computers'
        before = b'already there\n'
        names = ['/dev/stdout', '/dev/fd/1', '/proc/self/fd/1', '/dev/stderr', '/dev/fd/2']
        for name in names:
            for opened in ('>', '>>', '|'):
                with self.subTest(name=name, opened=opened):
                    target = self.directory / 'shell-output'
                    target.write_bytes(before)
                    command = [OXL, 'GET', 'computers', '--outFile', name]
                    stderr = subprocess.STDOUT if name in ('/dev/stderr', '/dev/fd/2') else \
                        subprocess.PIPE
                    if opened == '|':
                        process = subprocess.run(command, stdout=subprocess.PIPE, stderr=stderr,
                                                 env=self.world.env, timeout=TIMEOUT)
                        got, expected = process.stdout, body + b'\n'
                    else:
                        with open(target, 'wb' if opened == '>' else 'ab') as out:
                            process = subprocess.run(command, stdout=out, stderr=stderr,
                                                     env=self.world.env, timeout=TIMEOUT)
                        got = target.read_bytes()
                        expected = (before if opened == '>>' else b'') + body + b'\n'
                    self.assertEqual((process.returncode, got), (0, expected), process.stderr)
        self.assertEqual(self.leftovers(), ['shell-output'])

    def test_refused_output_files(self):
        (self.directory / 'file').write_bytes(b'x')
        self.assertRun(self.get('computers', self.directory), 7,
                       err=b'Specified output file is a directory.\n')
        self.assertRun(self.get('computers', self.directory / 'file' / 'below'), 7,
                       err=FAILED_OUTPUT)
        self.assertEqual(self.leftovers(), ['file'])

    def test_an_error_answer_leaves_no_file(self):
        target = self.directory / 'never.txt'
        self.assertEqual(self.get('answer/500', target).code, 1)
        self.assertEqual(self.leftovers(), [])


class TrustTest(LoginRoadTest):
    """A server trusted by the certificate stored for it, not by the system."""

    def setUp(self):
        super().setUp()
        del self.world.env['SSL_CERT_FILE']
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')

    def trust_directory(self):
        return self.data() / '127.0.0.1'

    def store_certificate(self, pem):
        self.trust_directory().mkdir(parents=True, exist_ok=True)
        (self.trust_directory() / 'CustomSSLCertificate.crt').write_bytes(pem)

    def test_an_untrusted_server(self):
        self.assertRun(self.password_login(), 4,
                       err=b"Logon Failed: The server's SSL certificate is not trusted.\n")
        self.assertEqual(self.server.log(), [])

    def test_a_stored_certificate_is_trusted_also_when_renewed_with_the_same_key(self):
        self.store_certificate((CERT_DIR / 'server.pem').read_bytes())
        self.assertRun(self.password_login(), 0, LOGGED_IN)

        renewed = self.world.root / 'renewed.pem'
        subprocess.run(['openssl', 'req', '-x509', '-key', str(CERT_DIR / 'server.key'),
                        '-subj', '/CN=renewed', '-days', '1', '-out', str(renewed)],
                       check=True, capture_output=True)
        server = self.start_server(cert=renewed, key=CERT_DIR / 'server.key')
        self.assertRun(self.password_login(server=server.url()), 0, LOGGED_IN)

    def test_a_stored_certificate_of_another_key_is_not(self):
        self.store_certificate((CERT_DIR / 'other-ca.pem').read_bytes())
        self.assertEqual(self.password_login().code, 4)
        self.store_certificate(b'not a certificate')
        self.assertEqual(self.password_login().code, 4)

    def test_the_trust_directory_is_the_host_in_lower_case(self):
        self.store_certificate((CERT_DIR / 'server.pem').read_bytes())
        self.assertRun(self.password_login(server=self.server.url('LOCALHOST')), 4,
                       err=b"Logon Failed: The server's SSL certificate is not trusted.\n")
        (self.data() / 'localhost').mkdir()
        (self.data() / 'localhost' / 'CustomSSLCertificate.crt').write_bytes(
            (CERT_DIR / 'server.pem').read_bytes())
        self.assertRun(self.password_login(server=self.server.url('LOCALHOST')), 0, LOGGED_IN)


if __name__ == '__main__':
    unittest.main()
