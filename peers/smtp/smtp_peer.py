#!/usr/bin/python3
"""A mail server on loopback for the tests and the demo (aiosmtpd).

Three listeners on free ports (or the ports given): plain, STARTTLS (required
before MAIL) and implicit TLS. AUTH PLAIN/LOGIN is offered only over TLS and
accepts the one configured user. Two more listeners, plain as well, for the
cases a client must handle: "open" offers AUTH over the plain connection and
SMTPUTF8 (addresses with non-ASCII characters), "silent" reads the message
after DATA and never answers it. Recipients whose address starts with
"refused" are refused. Every accepted message is appended, as one JSON line,
to <dir>/messages.jsonl: listener, whether TLS was on, the login seen, the
envelope, the raw data and its parts as Python's mail parser reads them.
A readable summary goes to standard output.

Prints "EXTRA <open> <silent>" and then "PORTS <plain> <starttls> <implicit>"
once listening. Stops after
--lifetime seconds (0: never) and, with --watch-stdin, when standard input
closes (the process that started it has gone).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, folder):
        self.path = os.path.join(folder, "messages.jsonl")
        self.count = 0

    def write(self, record):
        self.count += 1
        record["id"] = self.count
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")
            f.flush()
        print("message %d via %s%s: from %s to %s, login %s, subject %r, %d attachment(s)" % (
            self.count, record["listener"], " (TLS)" if record["tls"] else "",
            record["mail_from"], ", ".join(record["rcpt_tos"]), record["login"] or "-",
            record["parsed"].get("subject", ""), len(record["parsed"].get("attachments", []))),
            flush=True)
        if record["parsed"].get("text") is not None:
            for line in record["parsed"]["text"].splitlines():
                print("    | " + line, flush=True)


def parse(raw):
    """The message as a mail reader sees it: decoded headers, text, files."""
    try:
        msg = email.message_from_bytes(raw, policy=email.policy.default)
    except Exception as e:  # a broken message is still recorded raw
        return {"error": str(e)}
    out = {
        "subject": str(msg.get("Subject", "")),
        "from": str(msg.get("From", "")),
        "to": str(msg.get("To", "")),
        "headers": [[k, str(v)] for k, v in msg.items()],
        "text": None,
        "text_charset": None,
        "attachments": [],
    }
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            out["attachments"].append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
            })
        elif part.get_content_type() == "text/plain" and out["text"] is None:
            out["text"] = part.get_content()
            out["text_charset"] = part.get_content_charset()
    return out


class Handler:
    def __init__(self, recorder, listener):
        self.recorder = recorder
        self.listener = listener

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("refused"):
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.listener == "silent":
            # The message was read; the answer never comes (the client's time-out must end it).
            await asyncio.sleep(3600)
        raw = envelope.original_content or envelope.content
        if isinstance(raw, str):
            raw = raw.encode("utf-8", "surrogateescape")
        login = session.auth_data.login.decode("utf-8", "replace") if isinstance(
            session.auth_data, LoginPassword) else None
        self.recorder.write({
            "listener": self.listener,
            "tls": self.listener == "implicit" or session.ssl is not None,
            "login": login,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "data": base64.b64encode(raw).decode("ascii"),
            "parsed": parse(raw),
        })
        return "250 Message accepted for delivery"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") == user
              and auth_data.password.decode("utf-8", "replace") == password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticate


async def serve(args):
    loop = asyncio.get_running_loop()
    recorder = Recorder(args.dir)
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(args.cert, args.key)
    auth = make_authenticator(args.user, args.password)

    def factory(listener, **kw):
        return lambda: SMTP(Handler(recorder, listener), hostname="localhost", authenticator=auth,
                            auth_required=False, loop=loop, **kw)

    servers = [
        await loop.create_server(factory("plain"), args.host, args.plain_port),
        await loop.create_server(factory("starttls", tls_context=tls, require_starttls=True),
                                 args.host, args.starttls_port),
        # The whole connection is TLS already: AUTH needs nothing more.
        await loop.create_server(factory("implicit", auth_require_tls=False), args.host,
                                 args.implicit_port, ssl=tls),
        await loop.create_server(factory("open", auth_require_tls=False, enable_SMTPUTF8=True),
                                 args.host, args.open_port),
        await loop.create_server(factory("silent"), args.host, args.silent_port),
    ]
    ports = [s.sockets[0].getsockname()[1] for s in servers]
    print("EXTRA %d %d" % tuple(ports[3:]), flush=True)
    print("PORTS %d %d %d" % tuple(ports[:3]), flush=True)

    stop = asyncio.Event()
    if args.lifetime > 0:
        loop.call_later(args.lifetime, stop.set)
    if args.watch_stdin:
        def watch():
            sys.stdin.buffer.read()
            loop.call_soon_threadsafe(stop.set)
        threading.Thread(target=watch, daemon=True).start()
    await stop.wait()
    for s in servers:
        s.close()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--dir", required=True, help="folder of messages.jsonl")
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--user", default="alertas@vestrel.test")
    p.add_argument("--password", default="clave-de-prueba")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--plain-port", type=int, default=0)
    p.add_argument("--starttls-port", type=int, default=0)
    p.add_argument("--implicit-port", type=int, default=0)
    p.add_argument("--open-port", type=int, default=0)
    p.add_argument("--silent-port", type=int, default=0)
    p.add_argument("--lifetime", type=float, default=600)
    p.add_argument("--watch-stdin", action="store_true")
    args = p.parse_args()
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    os.makedirs(args.dir, exist_ok=True)
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
