"""The management server's REST side, as the tests need it.

Imported by test_server.py. Login is GET /api/login:

  Basic alice:secret      200, SessionToken (Base64 of a fresh "session-N"),
                          SessionTokenMaxAge 3600
  Bearer good-token       200, the same, and "User: tokenuser"
  a password or token that is one of REFUSALS
                          401 with exactly that text as the body
  anything else           401 with an empty body

Canned answers (--answers) for "GET /api/login" take precedence, so a test
can script any other answer (500, a redirect, an over-long token).

Every other path below /api/ needs a "SessionToken" header holding the
Base64 of a text that begins with "session-" ("session-expired" is refused):
without one the answer is 401 with an error document. Then:

  /api/answer/N           status N, body "answer N" (none for 204 and 304)
  /api/error/N            status N with an error document
  /api/echo               200, "<METHOD> <body>"
  /api/redirect           302 to /api/target
  /api/large?size=N       N bytes of the test pattern
  /api/drop?size=N        announces N+4096 bytes, sends N, then closes
  /api/<anything else>    200, "resource <path>"
"""
import base64
import itertools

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


def login(request):
    authorization = request.header("Authorization") or ""
    scheme, _, credentials = authorization.partition(" ")
    if scheme == "Basic":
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
    return request.answer(200, "resource %s" % path)
