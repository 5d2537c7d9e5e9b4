"""An SMTP sink for tests, on 127.0.0.1 and a free port (printed as "PORT <n>").

Every accepted message is stored as <out>/<n>.eml (as received) and <n>.json: the
envelope, the login used, and the message read back by Python's e-mail parser
(decoded headers, and per part its type, transfer encoding, file name and content).

Options: --out DIR, --cert FILE --key FILE (offer STARTTLS), --implicit (TLS from
the start instead), --user NAME --password TEXT (require AUTH), --refuse ADDRESS
(refuse this recipient; may be repeated), --mechanisms LIST (offer only these AUTH
mechanisms).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import hashlib
import hmac
import json
import os
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--implicit", action="store_true")
parser.add_argument("--user")
parser.add_argument("--password")
parser.add_argument("--refuse", action="append", default=[])
parser.add_argument("--mechanisms", help="comma-separated AUTH mechanisms to offer")
opts = parser.parse_args()

auth_log = os.path.join(opts.out, "auth.log")


def note_auth(line):
    with open(auth_log, "a") as f:
        f.write(line + "\n")


def note_login(mechanism, login, ok, tls):
    note_auth("%s %s %s %s" % (mechanism, login, "ok" if ok else "refused",
                               "tls" if tls else "plain"))


def authenticator(server, session, envelope, mechanism, auth_data):
    if not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False, handled=False)
    login = auth_data.login.decode()
    ok = login == opts.user and auth_data.password.decode() == opts.password
    note_login(mechanism, login, ok, session.ssl is not None)
    return AuthResult(success=ok, auth_data=auth_data, handled=False)


def part_record(part):
    record = {
        "type": part.get_content_type(),
        "content_type": part.get("Content-Type", ""),
        "encoding": part.get("Content-Transfer-Encoding", ""),
        "filename": part.get_filename(),
        "disposition": part.get_content_disposition(),
    }
    payload = part.get_payload(decode=True) or b""
    record["base64"] = base64.b64encode(payload).decode()
    if part.get_content_maintype() == "text":
        record["text"] = payload.decode(part.get_content_charset() or "ascii", "replace")
    return record


class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in opts.refuse:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        base = os.path.join(opts.out, str(Handler.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "mail_options": envelope.mail_options,
            "login": (session.login_data or b"").decode() if session.login_data else "",
            "tls": session.ssl is not None,
            "headers": {k: str(v) for k, v in message.items()},
            "parts": [part_record(p) for p in message.walk() if not p.is_multipart()],
        }
        with open(base + ".json", "w") as f:
            json.dump(record, f)
        return "250 Message accepted"

    async def auth_CRAM__MD5(self, server, args):
        return await self.cram(server, "CRAM-MD5", hashlib.md5)

    async def auth_CRAM__SHA1(self, server, args):
        return await self.cram(server, "CRAM-SHA1", hashlib.sha1)

    async def cram(self, server, mechanism, digest):
        challenge = b"<4711.1@sink.test>"
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=False)
        login, _, mac = answer.decode().rpartition(" ")
        expected = hmac.new((opts.password or "").encode(), challenge, digest).hexdigest()
        ok = login == opts.user and hmac.compare_digest(mac, expected)
        note_login(mechanism, login, ok, server.session.ssl is not None)
        return AuthResult(success=ok, auth_data=LoginPassword(login.encode(), b""),
                          handled=False)


def context():
    if not opts.cert:
        return None
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(opts.cert, opts.key)
    return ctx


def factory():
    kw = {
        "hostname": "sink.test",
        "auth_require_tls": False,
        "auth_required": bool(opts.user),
        "authenticator": authenticator if opts.user else None,
    }
    if opts.mechanisms:
        offered = opts.mechanisms.split(",")
        kw["auth_exclude_mechanism"] = [m for m in ("LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1")
                                        if m not in offered]
    if opts.cert and not opts.implicit:
        kw["tls_context"] = context()
    return SMTP(Handler(), **kw)


loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(
    loop.create_server(factory, host="127.0.0.1", port=0,
                       ssl=context() if opts.implicit else None))
print("PORT", server.sockets[0].getsockname()[1], flush=True)
loop.run_forever()
