#pragma once

#include "LoopbackServers.h"

#include <QJsonObject>

/// smtp_test_server.py (aiosmtpd) on a free loopback port: keeps every
/// message it accepts as a file, refuses recipients and senders whose address
/// contains "refuse", and can secure its connections, ask for a login or stall.
class TestMailServer : public LoopbackServer
{
public:
    enum class Security
    {
        Plain,
        /// STARTTLS offered; with a user name the login is asked for after it.
        StartTls,
        /// TLS from the first byte.
        Tls
    };
    enum class Stall
    {
        None,
        /// Takes connections and never greets.
        Greeting,
        /// Takes the message and never answers its end.
        Data
    };
    struct Options
    {
        Security security = Security::Plain;
        /// Certificate and key for STARTTLS and TLS (a TestCertificate's).
        QString certificateFile = {};
        QString keyFile = {};
        /// A login the server insists on; none when empty.
        QString userName = {};
        QString password = {};
        Stall stall = Stall::None;
        /// A slow server: every message is taken (its end answered) only this
        /// many milliseconds after its data ended.
        int dataDelayMs = 0;
    };

    TestMailServer() : TestMailServer(Options{}) {}
    explicit TestMailServer(const Options &options);

    /// The bytes of the n-th message accepted (counting from 1); empty when it
    /// did not come within `waitMs`.
    QByteArray message(int n = 1, int waitMs = 5000) const;
    int messageCount() const;
    /// The envelope of the n-th message: "mail_from", "rcpt_tos", "login", "tls".
    QJsonObject envelope(int n = 1) const;
    /// The n-th message as a mail client reads it (mail_reader.py): "headers",
    /// "from_name", "from_address", "content_type", "text", "text_charset",
    /// "text_encoding", "attachments", "uu", "defects", "longest_line",
    /// "bare_line_feeds". Empty when there is no such message.
    QJsonObject parsed(int n = 1) const;
    /// The commands the server received, one a line (AUTH without its data).
    QString commands() const;
};
