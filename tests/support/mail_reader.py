#!/usr/bin/python3
"""Reads a mail message file as a mail client does (Python's email package)
and prints what it shows as JSON: the decoded headers, the text, the
attachments (name, type, size, SHA-256) and uuencoded files in the text, and
every defect the parser found.

    mail_reader.py MESSAGE.eml
"""

import binascii
import email
import email.policy
import hashlib
import json
import sys


def uu_files(text):
    files = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("begin 644 "):
            name = lines[i][len("begin 644 "):]
            data = b""
            i += 1
            while i < len(lines) and lines[i] != "end":
                if lines[i] and lines[i] != "`":
                    data += binascii.a2b_uu(lines[i])
                i += 1
            files.append({"name": name, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()})
        i += 1
    return files


def main():
    raw = open(sys.argv[1], "rb").read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    defects = [repr(d) for d in msg.defects]
    headers = {}
    for name in ("From", "To", "Subject", "Date", "Message-ID", "MIME-Version", "X-Mailer", "X-Sendora"):
        value = msg[name]
        if value is not None:
            headers[name] = str(value)
            defects += [repr(d) for d in getattr(value, "defects", [])]
    sender = msg["From"].addresses[0] if msg["From"] is not None and msg["From"].addresses else None

    text = None
    text_charset = None
    text_encoding = None
    attachments = []
    for part in msg.walk():
        defects += [repr(d) for d in part.defects]
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            data = part.get_payload(decode=True)
            attachments.append({"filename": part.get_filename(), "content_type": part.get_content_type(),
                                "size": len(data), "sha256": hashlib.sha256(data).hexdigest()})
        elif text is None and part.get_content_type() == "text/plain":
            # Line ends as a mail client shows them.
            text = part.get_content().replace("\r\n", "\n")
            text_charset = part.get_content_charset()
            text_encoding = part.get("Content-Transfer-Encoding")

    print(json.dumps({
        "headers": headers,
        "from_name": sender.display_name if sender else None,
        "from_address": sender.addr_spec if sender else None,
        "content_type": msg.get_content_type(),
        "text": text,
        "text_charset": text_charset,
        "text_encoding": text_encoding,
        "attachments": attachments,
        "uu": uu_files(text or ""),
        "defects": defects,
        "longest_line": max((len(line) for line in raw.split(b"\r\n")), default=0),
        "bare_line_feeds": raw.replace(b"\r\n", b"").count(b"\n"),
    }))


if __name__ == "__main__":
    main()
