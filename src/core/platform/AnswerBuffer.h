#pragma once

#include <QByteArray>

/// The body of an answer as memory keeps it, whatever its length: the first
/// `kept` bytes (what a report shows; later bytes are counted and dropped),
/// and a refusal once the whole passes `maximum` (0 for no maximum). The
/// length a server announces is checked against the same maximum before
/// anything is read.
class AnswerBuffer
{
public:
    AnswerBuffer(qint64 kept, qint64 maximum) : m_kept(kept), m_maximum(maximum) {}

    /// Takes the next piece of the body; false once the body passed the maximum.
    bool append(const char *data, qint64 size);
    /// False when an announced length passes the maximum.
    bool announced(qint64 length) const { return m_maximum <= 0 || length <= m_maximum; }
    /// Starts a new body with the same limits.
    void clear();

    const QByteArray &bytes() const { return m_bytes; }
    /// More came than was kept: bytes() holds the start only.
    bool cut() const { return m_received > m_bytes.size(); }
    qint64 received() const { return m_received; }
    qint64 kept() const { return m_kept; }
    qint64 maximum() const { return m_maximum; }

private:
    qint64 m_kept;
    qint64 m_maximum;
    qint64 m_received = 0;
    QByteArray m_bytes;
};
