"""A raw HTTP/1.1 server for the form posting tests, on 127.0.0.1.

Every request is kept byte for byte (request line, header lines, body) in
RECORD_DIR/request-N.bin, N counting from 1, before it is answered. The
server also serves as a proxy that answers itself, so the exact bytes a proxy
receives can be checked too. The answer is chosen by the path of the target
(the query is ignored; an absolute target counts by its path):

  /status/NNN    status NNN with a small error page
  /chunked       a chunked page
  /continue      an interim "100 Continue", then a page
  /no-length     a page without Content-Length, ended by closing
  /close-early   Content-Length 1000, 20 bytes, then the connection closes
  /stall         reads the request and never answers
  /slow          a page of 12 bytes, one byte every 0.1 seconds
  /page/D/E      a line of text in the character set E, declared in the
                 Content-Type line as D ("none": no charset)
  /files/NAME    the file RECORD_DIR/files/NAME whole (404 when missing),
                 to any method
  /files-cut/NAME  the same Content-Length, but only the first half of the
                 file, then the connection closes
  /control       status 500 whose reason phrase and page hold terminal
                 control sequences (ESC ] 0 ; ... BEL, ESC [ 2 J)

Hostile answers, each 200 OK without Content-Length unless told:
  /endless       a page that never ends (64 KiB pieces until the client goes)
  /long/N        N KiB of text lines of 1 KiB, with Content-Length
  /one-line/N    N MiB on one line
  /line-breaks/N N MiB of line breaks
  /trickle       Content-Length 100, then one byte a second
  /huge-length   Content-Length of 10 GiB, ten bytes, then nothing
  anything else  200 OK with a page of three lines

Usage: http_test_server.py RECORD_DIR [--tls CERT KEY]
Prints "PORT n" once it listens.
"""

import http
import os
import socket
import ssl
import sys
import threading
import time

PAGE = b"<html><body>\r\n<p>Thank you for your submission</p>\r\n</body></html>\r\n"


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest


def path_of(request):
    target = request.split(b"\r\n", 1)[0].split(b" ")
    target = target[1] if len(target) > 1 else b"/"
    if b"://" in target:
        after = target.split(b"://", 1)[1]
        slash = after.find(b"/")
        target = after[slash:] if slash >= 0 else b"/"
    return target.split(b"?", 1)[0].decode("latin-1")


def page(status, body, extra=b""):
    phrase = http.HTTPStatus(status).phrase.encode()
    return (b"HTTP/1.1 %d %s\r\nContent-Type: text/html\r\nContent-Length: %d\r\n%sConnection: close\r\n\r\n"
            % (status, phrase, len(body), extra)) + body


def served(name):
    path = os.path.join(RECORD_DIR, "files", os.path.basename(name))
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def answer(conn, path):
    if path.startswith("/files/") or path.startswith("/files-cut/"):
        body = served(path.split("/", 2)[2])
        if body is None:
            conn.sendall(page(404, b"<html><body>\r\n<h1>404 Not Found</h1>\r\n</body></html>\r\n"))
        elif path.startswith("/files/"):
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n" % len(body) + body)
        else:
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
                         + body[:len(body) // 2])
    elif path == "/control":
        body = b"<html><body>\r\n<p>\x1b[2JCleared\x1b]0;owned\x07</p>\r\n</body></html>\r\n"
        conn.sendall(b"HTTP/1.1 500 Bad\x1b]0;owned\x07 Thing\x9d\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                     % len(body) + body)
    elif path == "/endless":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")
        piece = b"<p>and more</p>\r\n" * (65536 // 17)
        while True:
            conn.sendall(piece)
    elif path.startswith("/long/"):
        line = b"x" * 1023 + b"\n"
        count = int(path[len("/long/"):])
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (count * 1024))
        for _ in range(count // 64):
            conn.sendall(line * 64)
        conn.sendall(line * (count % 64))
    elif path.startswith("/one-line/") or path.startswith("/line-breaks/"):
        piece = b"y" * 1048576 if path.startswith("/one-line/") else b"\n" * 1048576
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")
        for _ in range(int(path.rsplit("/", 1)[1])):
            conn.sendall(piece)
    elif path == "/trickle":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n")
        for _ in range(100):
            conn.sendall(b"z")
            time.sleep(1)
    elif path == "/huge-length":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\nConnection: close\r\n\r\n0123456789")
        while conn.recv(65536):
            pass
    elif path.startswith("/status/"):
        status = int(path[len("/status/"):])
        phrase = http.HTTPStatus(status).phrase.encode()
        conn.sendall(page(status, b"<html><body>\r\n<h1>%d %s</h1>\r\n</body></html>\r\n" % (status, phrase)))
    elif path == "/chunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nConnection: close\r\n\r\n")
        for part in (b"<html><body>\r\n", b"<p>In chunks</p>\r\n", b"</body></html>\r\n"):
            conn.sendall(b"%x\r\n%s\r\n" % (len(part), part))
            time.sleep(0.05)
        conn.sendall(b"0\r\n\r\n")
    elif path == "/continue":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
        time.sleep(0.05)
        conn.sendall(page(200, PAGE))
    elif path == "/no-length":
        conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + PAGE)
    elif path == "/close-early":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + b"x" * 20)
    elif path == "/stall":
        # Waits until the client gives up and closes its end.
        while conn.recv(65536):
            pass
    elif path.startswith("/page/"):
        declared, encoding = path[len("/page/"):].split("/")
        text = "\u041f\u0440\u0438\u0432\u0435\u0442" if encoding == "windows-1251" else "Caf\u00e9 \u20ac 5"
        charset = b"" if declared == "none" else b"; charset=" + declared.encode()
        body = text.encode(encoding) + b"\r\n"
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain%s\r\nContent-Length: %d\r\n\r\n%s"
                     % (charset, len(body), body))
    elif path == "/slow":
        body = b"slow answer\n"
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body))
        for i in range(len(body)):
            time.sleep(0.1)
            conn.sendall(body[i:i + 1])
    else:
        conn.sendall(page(200, PAGE))


class Recorder:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0
        self.lock = threading.Lock()

    def keep(self, request):
        with self.lock:
            self.count += 1
            number = self.count
        final = os.path.join(self.directory, "request-%d.bin" % number)
        with open(final + ".part", "wb") as f:
            f.write(request)
        os.rename(final + ".part", final)


def serve(conn, recorder, context):
    try:
        if context is not None:
            conn = context.wrap_socket(conn, server_side=True)
        request = read_request(conn)
        if not request:
            return
        recorder.keep(request)
        # A server far away: SENDORA_TEST_REPLY_DELAY seconds before the answer.
        if REPLY_DELAY:
            time.sleep(REPLY_DELAY)
        answer(conn, path_of(request))
    except (OSError, ssl.SSLError):
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


RECORD_DIR = "."
REPLY_DELAY = float(os.environ.get("SENDORA_TEST_REPLY_DELAY") or 0)


def main():
    global RECORD_DIR
    RECORD_DIR = sys.argv[1]
    recorder = Recorder(sys.argv[1])
    context = None
    if len(sys.argv) >= 5 and sys.argv[2] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, recorder, context), daemon=True).start()


if __name__ == "__main__":
    main()
