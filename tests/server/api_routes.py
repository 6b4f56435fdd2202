"""The management server's REST side, as the tests need it.

Imported by test_server.py. Login is GET /api/login:

  Basic alice:secret      200, SessionToken (Base64 of a fresh "session-N"),
                          SessionTokenMaxAge 3600
  Bearer good-token       200, the same, and "User: tokenuser"
  a password or token that is one of REFUSALS
                          401 with exactly that text as the body
  anything else           401 with an empty body

  PrincipalName: get       401 naming the service principal HTTP/localhost
                          in a "PrincipalName" header
  Kerberos <token>        the token accepted with python3-gssapi against the
                          keytab of KRB5_KTNAME: 200, a fresh session and
                          "WWW-Authenticate: Kerberos <the acceptor's answer>";
                          a token it refuses: 401. The accepted token and its
                          initiator are logged as a line of their own.

Canned answers (--answers) for "GET /api/login" take precedence, so a test
can script any other answer (500, a redirect, an over-long token); the keys
"GET /api/login PrincipalName" and "GET /api/login Kerberos" script only the
first or the second step of a Kerberos login, and "GET /api/login Basic" only
the answer to Basic credentials.

Every other path below /api/ needs a "SessionToken" header holding the
Base64 of a text that begins with "session-" ("session-expired" is refused):
without one the answer is 401 with an error document. Then:

  /api/answer/N           status N, body "answer N" (none for 204 and 304)
  /api/error/N            status N with an error document
  /api/echo               200, "<METHOD> <body>"
  /api/redirect           302 to /api/target
  /api/large?size=N       N bytes of the test pattern
  /api/drop?size=N        announces N+4096 bytes, sends N, then closes
  /api/stall?size=N       announces N+4096 bytes, sends N, then is silent until
                          the client goes
  /api/<anything else>    200, "resource <path>"
"""
import base64
import itertools
import sys

REFUSALS = [
    "user upgrade required", "password change required", "does not have required permission",
    "does not have required role", "login attempts exceeded",
    "console login permission required", "Lumivue login permission required",
    "API login permission required", "Varrow login permission required",
    "Local user login required. Cannot use identity provider credentials to login because SAML "
    "authentication is enabled.",
    "Local operators login has been disabled.", "Disable local operators setting is corrupted.",
    "invalid client certificate",
]

ERROR_DOCUMENT = ('{"exceptiontype":"NotFound","format":"Resource {name} was not found on '
                  '{site}","arguments":["%s","master"]}')

_sessions = itertools.count(1)


def _fresh_session_headers():
    token = "session-%d" % next(_sessions)
    return [("SessionToken", base64.b64encode(token.encode()).decode()),
            ("SessionTokenMaxAge", "3600")]


SERVICE_PRINCIPAL = "HTTP/localhost"


def _canned(request, step):
    canned = request.handler.server.answers.get("GET /api/login " + step)
    if canned is None:
        return False
    request.answer(canned.get("status", 200), canned.get("body", ""),
                   [tuple(pair) for pair in canned.get("headers", [])])
    return True


def _gssapi():
    try:
        import gssapi
    except ImportError:
        # python3-gssapi is a Debian package; an interpreter of the same
        # version from elsewhere (pyenv) finds it in Debian's own folder.
        sys.path.append("/usr/lib/python3/dist-packages")
        import gssapi
    return gssapi


def _kerberos_login(request, token):
    gssapi = _gssapi()
    try:
        context = gssapi.SecurityContext(usage="accept", creds=gssapi.Credentials(usage="accept"))
        answer = context.step(base64.b64decode(token, validate=True))
        accepted = context.complete
    except (gssapi.exceptions.GSSError, ValueError):
        accepted = False
    if not accepted:
        return request.answer(401, "")
    request.handler.server.write_log({"kerberos_accepted": token,
                                      "initiator": str(context.initiator_name)})
    answer_text = base64.b64encode(answer or b"").decode()
    request.answer(200, "", _fresh_session_headers() + [("WWW-Authenticate", "Kerberos " + answer_text)])


def login(request):
    authorization = request.header("Authorization") or ""
    scheme, _, credentials = authorization.partition(" ")
    if scheme == "Kerberos":
        if not _canned(request, "Kerberos"):
            _kerberos_login(request, credentials)
        return None
    if request.header("PrincipalName") == "get" and not authorization:
        if not _canned(request, "PrincipalName"):
            request.answer(401, "", [("PrincipalName", SERVICE_PRINCIPAL)])
        return None
    if scheme == "Basic":
        if _canned(request, "Basic"):
            return None
        user, _, password = base64.b64decode(credentials).decode("utf-8").partition(":")
        if user == "alice" and password == "secret":
            return request.answer(200, "", _fresh_session_headers())
        secret = password
    elif scheme == "Bearer":
        if credentials == "good-token":
            return request.answer(200, "", _fresh_session_headers() + [("User", "tokenuser")])
        secret = credentials
    else:
        # Ask for Basic credentials, as the real server does, so that the
        # client's HTTP layer sends them.
        return request.answer(401, "", [("WWW-Authenticate", 'Basic realm="oxl test"')])
    request.answer(401, secret if secret in REFUSALS else "")


def _session(request):
    value = request.header("SessionToken")
    if value is None:
        return None
    try:
        token = base64.b64decode(value, validate=True).decode("utf-8")
    except (ValueError, UnicodeDecodeError):
        return None
    return token if token.startswith("session-") and token != "session-expired" else None


def resource(request, pattern):
    path = request.path
    if _session(request) is None:
        return request.answer(401, ERROR_DOCUMENT % path)
    parts = path.split("/")
    if len(parts) == 4 and parts[2] == "answer":
        code = int(parts[3])
        return request.answer(code, "" if code in (204, 304) else "answer %d" % code)
    if len(parts) == 4 and parts[2] == "error":
        return request.answer(int(parts[3]), ERROR_DOCUMENT % path,
                              [("Content-Type", "application/json")])
    if path == "/api/echo":
        return request.answer(200, request.method.encode() + b" " + request.body)
    if path == "/api/redirect":
        return request.answer(302, "moved", [("Location", "/api/target")])
    if path == "/api/large":
        size = request.int_param("size", 0)
        return request.answer(200, pattern(size))
    if path == "/api/drop":
        size = request.int_param("size", 0)
        request.send_partial(size, size + 4096)
        request.handler.close_connection = True
        return None
    if path == "/api/stall":
        size = request.int_param("size", 0)
        request.send_partial(size, size + 4096)
        request.stall(600)
        return None
    return request.answer(200, "resource %s" % path)
