/*
 * Every piece offered is counted, but only bytes up to the kept limit are stored, so received()
 * stays exact after the stored body is cut short.
 */
#include "AnswerBuffer.h"

#include <algorithm>

bool AnswerBuffer::append(const char *data, qint64 size)
{
    m_received += size;
    if (m_maximum > 0 && m_received > m_maximum)
        return false;
    // Clamped at 0 once the kept limit is reached. Example: kept 10, holding 8, a piece of 5
    // stores 2.
    const qint64 room = std::max<qint64>(m_kept - m_bytes.size(), 0);
    m_bytes.append(data, qsizetype(std::min(size, room)));
    return true;
}

void AnswerBuffer::clear()
{
    m_received = 0;
    m_bytes.clear();
}
