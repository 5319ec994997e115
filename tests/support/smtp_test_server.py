#!/usr/bin/python3
"""A mail server for the tests, on a free port of 127.0.0.1 (aiosmtpd).

    smtp_test_server.py DIR [--security plain|starttls|tls] [--cert FILE --key FILE]
                            [--auth USER:PASSWORD] [--stall greeting|data]
                            [--data-delay SECONDS]

Prints "PORT n" once it listens. Every message accepted is kept as
DIR/message-N.eml (the bytes of DATA as received, dot-stuffing removed) with
DIR/message-N.json beside it: the envelope sender and recipients and the user
name the client logged in with. Every connection's commands are appended to
DIR/commands.log (AUTH lines without their data).

Refusals, by address: a recipient containing "refuse" gets "550 5.1.1 Mailbox
unavailable", a sender containing "refuse" gets "553 5.7.1 Sender refused".

--security starttls offers STARTTLS; with --auth it also asks for a login
(after STARTTLS only). tls speaks TLS from the first byte. --stall greeting
accepts connections and never answers; --stall data takes the message and never
answers the end of the data. --data-delay takes every message only after
waiting that long once its data has ended (a slow server).
"""

import argparse
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, directory, stall_data, data_delay):
        self.directory = directory
        self.stall_data = stall_data
        self.data_delay = data_delay
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if "refuse" in address:
            return "553 5.7.1 Sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "refuse" in address:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.stall_data:
            await asyncio.sleep(3600)
        if self.data_delay:
            await asyncio.sleep(self.data_delay)
        self.count += 1
        base = os.path.join(self.directory, "message-%d" % self.count)
        login = session.auth_data.login.decode("utf-8", "replace") if session.authenticated else ""
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "login": login, "tls": server.transport.get_extra_info("ssl_object") is not None}, f)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        # The message file appears whole: the tests wait for it.
        os.rename(base + ".json.tmp", base + ".json")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 2.0.0 Message accepted"


class LoggingSMTP(SMTP):
    log_file = None
    # A server far away: SENDORA_TEST_REPLY_DELAY seconds before every reply.
    reply_delay = float(os.environ.get("SENDORA_TEST_REPLY_DELAY") or 0)

    async def push(self, status):
        if self.reply_delay:
            await asyncio.sleep(self.reply_delay)
        return await super().push(status)

    def _log(self, line):
        with open(self.log_file, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    async def smtp_EHLO(self, arg):
        self._log("EHLO " + (arg or ""))
        return await super().smtp_EHLO(arg)

    async def smtp_HELO(self, arg):
        self._log("HELO " + (arg or ""))
        return await super().smtp_HELO(arg)

    async def smtp_STARTTLS(self, arg):
        self._log("STARTTLS")
        return await super().smtp_STARTTLS(arg)

    async def smtp_AUTH(self, arg):
        self._log("AUTH " + (arg.split(" ")[0] if arg else ""))
        return await super().smtp_AUTH(arg)

    async def smtp_MAIL(self, arg):
        self._log("MAIL " + (arg or ""))
        return await super().smtp_MAIL(arg)

    async def smtp_RCPT(self, arg):
        self._log("RCPT " + (arg or ""))
        return await super().smtp_RCPT(arg)

    async def smtp_DATA(self, arg):
        self._log("DATA")
        return await super().smtp_DATA(arg)

    async def smtp_QUIT(self, arg):
        self._log("QUIT")
        return await super().smtp_QUIT(arg)


class Silent(asyncio.Protocol):
    """Takes the connection and never says a word."""

    def connection_made(self, transport):
        self.transport = transport


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--security", choices=["plain", "starttls", "tls"], default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--auth")
    parser.add_argument("--stall", choices=["greeting", "data"])
    parser.add_argument("--data-delay", type=float, default=0)
    args = parser.parse_args()

    LoggingSMTP.log_file = os.path.join(args.directory, "commands.log")
    context = None
    if args.security != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    authenticator = None
    if args.auth:
        user, password = args.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
                  and auth_data.password.decode() == password)
            return AuthResult(success=ok, handled=False, auth_data=auth_data)

    recorder = Recorder(args.directory, args.stall == "data", args.data_delay)

    def factory():
        if args.stall == "greeting":
            return Silent()
        kwargs = {"hostname": "mail.test", "data_size_limit": 64 * 1024 * 1024}
        if args.security == "starttls":
            kwargs["tls_context"] = context
        if authenticator:
            kwargs["authenticator"] = authenticator
            kwargs["auth_required"] = True
            # Over TLS from the first byte the connection is already encrypted.
            kwargs["auth_require_tls"] = args.security == "starttls"
        return LoggingSMTP(recorder, **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", 0, ssl=context if args.security == "tls" else None))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    loop.run_forever()


if __name__ == "__main__":
    main()
