"""An FTP server for the upload tests, on 127.0.0.1 (pyftpdlib).

The server's root is FOLDER/root. One user may log on; its logon directory is
/users/USER (not the root), so a relative remote name and one from the root
land in different places. Made at the start: /users/USER/incoming and
/pub/incoming. A refused logon is answered at once (no delay).

Files are stored as the data connection carries them, also in ASCII type:
the server keeps CR LF line ends, as a server whose own line end is CR LF
does, so a test sees exactly the lines that went over the wire.

  --user NAME --password WORD   the user (default ann / s3cret-word)
  --tls CERT KEY                offer TLS (AUTH TLS) with this certificate
  --log                         note every command's verb in FOLDER/commands.log
  --data MODE                   what the data connection of an upload does:
                                normal; drop (after 64 KiB the server
                                resets it and answers 426); stall (after
                                64 KiB the server stops reading)
  --silent                      accept connections and never greet
  --active-from IP              open active data connections from IP (not
                                the control connection's address)
  --final-delay MS              send the reply that confirms an upload
                                ("226") MS milliseconds late

With SENDORA_TEST_REPLY_DELAY set (seconds) in its environment, every reply
(the greeting too) leaves only that long after the server gave it: a server
far away. Other connections are served meanwhile.

Usage: ftp_test_server.py FOLDER [options]
Prints "PORT n" once it listens.
"""

import argparse
import logging
import os
import socket
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

THRESHOLD = 64 * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--user", default="ann")
    parser.add_argument("--password", default="s3cret-word")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--data", choices=("normal", "drop", "stall"), default="normal")
    parser.add_argument("--log", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--active-from")
    parser.add_argument("--final-delay", type=int, default=0)
    args = parser.parse_args()
    commands_log = os.path.join(os.path.abspath(args.folder), "commands.log")

    root = os.path.join(os.path.abspath(args.folder), "root")
    home = "/users/" + args.user
    for directory in (home + "/incoming", "/pub/incoming"):
        os.makedirs(root + directory, exist_ok=True)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, root, perm="elradfmwMT")

    if args.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        base_handler, base_dtp = TLS_FTPHandler, TLS_DTPHandler
    else:
        base_handler, base_dtp = FTPHandler, DTPHandler

    class Dtp(base_dtp):
        stalled = False

        def _posix_ascii_data_wrapper(self, chunk):
            return chunk

        def handle_read(self):
            if self.stalled:
                return
            super().handle_read()
            if args.data == "normal" or self.tot_bytes_received < THRESHOLD:
                return
            if args.data == "stall":
                self.stalled = True
                return
            # A reset, not an orderly close: the client must not take the
            # dropped connection for the end of its file.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self._resp = ("426 Connection closed; transfer aborted.", lambda *a, **k: None)
            self.close()

        def readable(self):
            if self.stalled:
                return False
            # curl shakes hands on a protected data connection as soon as it
            # is open, before the transfer is set up; pyftpdlib would take
            # that for a client that went away.
            if args.tls and not self.receive and not self._initialized:
                return True
            return super().readable()

    if not args.tls:
        # The plain handler calls handle_read under this name as well; the
        # TLS one calls it after its handshake.
        Dtp.handle_read_event = Dtp.handle_read

    class Handler(base_handler):
        auth_failed_timeout = 0
        dtp_handler = Dtp

        def on_login(self, username):
            self.fs.cwd = home

        def pre_process_command(self, line, cmd, arg):
            if args.log:
                with open(commands_log, "a") as log:
                    log.write(cmd + "\n")
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, *rest, **named):
            wait = delay
            if args.final_delay and resp.startswith("226"):
                wait += args.final_delay / 1000.0
            if not wait:
                return super().respond(resp, *rest, **named)
            # Every reply leaves `wait` after it was given, in order; the
            # connection closes only after the last one.
            self.replies_due = getattr(self, "replies_due", 0) + 1

            def send():
                self.replies_due -= 1
                if not self._closed:
                    base_handler.respond(self, resp, *rest, **named)

            self.ioloop.call_later(wait, send)

        def close_when_done(self):
            if getattr(self, "replies_due", 0):
                self.ioloop.call_later(0.01, self.close_when_done)
                return
            super().close_when_done()

        def handle(self):
            # The greeting goes out here; a silent server keeps it back.
            if not args.silent:
                super().handle()

    delay = float(os.environ.get("SENDORA_TEST_REPLY_DELAY") or 0)

    if args.active_from:
        class ForeignActiveDtp(Handler.active_dtp):
            def connect_af_unspecified(self, addr, source_address=None):
                return super().connect_af_unspecified(addr, (args.active_from, 0))

        Handler.active_dtp = ForeignActiveDtp

    if args.tls:
        Handler.certfile = args.tls[0]
        Handler.keyfile = args.tls[1]
    Handler.authorizer = authorizer
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False

    # Only errors reach standard error: nobody reads it while the tests run.
    log = logging.getLogger("pyftpdlib")
    log.addHandler(logging.StreamHandler(sys.stderr))
    log.setLevel(logging.ERROR)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.exit(main())
