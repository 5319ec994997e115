/*
 * A Qt list model of display lines, each with the moment it was added: append() makes control
 * characters visible through VisibleText (keeping tabs for Document content), then stores the text
 * and its time in two parallel lists. Every change is wrapped in the model's insert or reset calls
 * so attached views update.
 */
#include "LineList.h"

#include "platform/Clock.h"
#include "platform/VisibleText.h"

LineList::LineList(QObject *parent) : QAbstractListModel(parent) {}

LineList::LineList(Content content, QObject *parent) : QAbstractListModel(parent), m_content(content) {}

void LineList::append(const QString &line)
{
    append(line, Clock::now());
}

void LineList::append(const QString &line, const QDateTime &added)
{
    // The new row is the count before appending, so beginInsertRows announces exactly the one row
    // that follows.
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows(QModelIndex(), row, row);
    m_lines.append(m_content == Content::Document ? VisibleText::ofDocumentLine(line)
                                                  : VisibleText::of(line));
    m_times.append(added);
    endInsertRows();
    emit appended(row);
}

void LineList::clear()
{
    // An empty list skips the reset, so views are not reset for nothing.
    if (m_lines.isEmpty())
        return;
    beginResetModel();
    m_lines.clear();
    m_times.clear();
    endResetModel();
}

int LineList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LineList::data(const QModelIndex &index, int role) const
{
    // Only the display role has data.
    if (!index.isValid() || index.row() >= m_lines.size() || role != Qt::DisplayRole)
        return {};
    return m_lines.at(index.row());
}
