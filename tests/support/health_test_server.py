"""A raw HTTP/1.1 server for the site health tests, on 127.0.0.1.

Every request is noted in RECORD_DIR/requests.log as one line: the method,
the path and the number of body bytes received ("POST /submit 12"), before it
is answered. The answer is chosen by the path:

  /status/NNN        status NNN to any method, with a small page
  /head-refused      405 to HEAD, a page to GET
  /redirect/other    301 to http://elsewhere.example/new
  /redirect/same     302 to /moved on this server
  /page/drifted      a form posting to /submit that lost the field "version"
                     the script sends and gained the required field "captcha"
  /page/same         a form posting to /submit with "name", "version", "cat"
  /page/noform       a page without a form
  /page/binary       Content-Type image/png
  anything else      200 OK with a small page

  --tls CERT KEY     speak TLS with this certificate
  --delay MS         wait this long before every answer
  --silent           accept connections and never say a word (a server that
                     never greets)
  --hosts N          listen on 127.0.0.1 to 127.0.0.N, all on the one port
                     (one server that stands for N hosts)

Usage: health_test_server.py RECORD_DIR [options]
Prints "PORT n" once it listens.
"""

import argparse
import os
import socket
import ssl
import threading
import time

from http_test_server import read_request

FORM_DRIFTED = b"""<!DOCTYPE html><html><head><title>Submit</title></head><body>
<form method="post" action="/submit">
<input type="text" name="name">
<select name="cat"><option>Games</option></select>
<input type="text" name="captcha" required>
<input type="submit" name="go" value="Send">
</form></body></html>
"""

FORM_SAME = b"""<!DOCTYPE html><html><body>
<form method="post" action="/submit">
<input name="name" required><input name="version"><select name="cat"></select>
</form></body></html>
"""

NO_FORM = b"<!DOCTYPE html><html><body><p>Welcome to our download site</p></body></html>\n"
PAGE = b"<html><body><p>ok</p></body></html>\n"


def read_parts(conn):
    """The request's head and body; (None, b"") when it ends before its head."""
    request = read_request(conn)
    if b"\r\n\r\n" not in request:
        return None, b""
    head, _, body = request.partition(b"\r\n\r\n")
    return head, body


def answer(method, path):
    """Status, extra header lines and body for a request."""
    if path.startswith("/status/"):
        code = int(path[8:11])
        return code, [], b"<html><body>%d</body></html>\n" % code
    if path == "/head-refused":
        return (405, [], b"no HEAD here\n") if method == "HEAD" else (200, [], PAGE)
    if path == "/redirect/other":
        return 301, ["Location: http://elsewhere.example/new"], b"moved\n"
    if path == "/redirect/same":
        return 302, ["Location: /moved"], b"moved\n"
    if path == "/page/drifted":
        return 200, [], FORM_DRIFTED
    if path == "/page/same":
        return 200, [], FORM_SAME
    if path == "/page/noform":
        return 200, [], NO_FORM
    if path == "/page/binary":
        return 200, ["Content-Type: image/png"], b"\x89PNG\r\n\x1a\n" + bytes(64)
    return 200, [], PAGE


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--delay", type=int, default=0)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--hosts", type=int, default=1)
    args = parser.parse_args()
    log_path = os.path.join(args.folder, "requests.log")
    log_lock = threading.Lock()

    context = None
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])

    def serve(conn):
        try:
            if args.silent:
                # Holds the connection until the client gives up.
                conn.settimeout(120)
                while conn.recv(4096):
                    pass
                return
            if context:
                conn = context.wrap_socket(conn, server_side=True)
            head, body = read_parts(conn)
            if head is None:
                return
            request_line = head.split(b"\r\n")[0].decode("latin-1")
            parts = request_line.split(" ")
            method = parts[0]
            target = parts[1] if len(parts) > 1 else "/"
            path = target.split("?")[0]
            if "://" in path:
                path = "/" + path.split("://", 1)[1].partition("/")[2]
            with log_lock:
                with open(log_path, "a") as log:
                    log.write("%s %s %d\n" % (method, path, len(body)))
            if args.delay:
                time.sleep(args.delay / 1000.0)
            status, headers, page = answer(method, path)
            lines = ["HTTP/1.1 %d %s" % (status, "Status"), "Connection: close",
                     "Content-Length: %d" % len(page)]
            if not any(h.lower().startswith("content-type:") for h in headers):
                lines.append("Content-Type: text/html; charset=utf-8")
            lines += headers
            out = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
            if method != "HEAD":
                out += page
            conn.sendall(out)
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def listen(address, port):
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind((address, port))
        server.listen(128)
        return server

    def accept_loop(server):
        while True:
            conn, _ = server.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    first = listen("127.0.0.1", 0)
    port = first.getsockname()[1]
    for n in range(2, args.hosts + 1):
        other = listen("127.0.0.%d" % n, port)
        threading.Thread(target=accept_loop, args=(other,), daemon=True).start()
    print("PORT %d" % port, flush=True)
    accept_loop(first)


if __name__ == "__main__":
    main()
