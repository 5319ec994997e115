/*
 * Exposes SiteList to a view as a flat table: rows are entries, columns come from
 * SiteListEntry::columns(), and each cell's text is read through the column's member pointer.
 * SiteList's signals become a model reset or a dataChanged for one row or for all rows, and an
 * optional health record adds the site's mark to every cell's tooltip.
 */
#include "SiteListModel.h"

#include "health/SiteHealthCheck.h"
#include "submission/SiteList.h"

SiteListModel::SiteListModel(SiteList &siteList, QObject *parent)
    : QAbstractTableModel(parent), m_siteList(siteList)
{
    // The list has already changed when it tells; a reset is what a view can follow.
    connect(&m_siteList, &SiteList::rebuilt, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&m_siteList, &SiteList::entryChanged, this, &SiteListModel::refreshRow);
    connect(&m_siteList, &SiteList::entriesChanged, this, &SiteListModel::refreshAll);
}

int SiteListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_siteList.count();
}

int SiteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(SiteListEntry::columns().size());
}

QVariant SiteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_siteList.isRow(index.row()) || index.column() >= columnCount())
        return {};
    const SiteListEntry::Column &column = SiteListEntry::columns()[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // column.field points to a member of SiteListEntry, so one expression serves every column.
        return m_siteList.at(index.row()).*column.field;
    case Qt::ToolTipRole: {
        const SiteListEntry &entry = m_siteList.at(index.row());
        // Without a health record, or with no mark for the site, the tooltip is just the cell
        // text.
        const QString mark = m_health ? m_health->mark(entry.Site) : QString();
        return mark.isEmpty() ? entry.*column.field : entry.*column.field + QLatin1Char('\n') + mark;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment(column.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant SiteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const SiteListEntry::Column &column = SiteListEntry::columns()[size_t(section)];
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(column.caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment(column.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

void SiteListModel::setHealthRecord(const SiteHealthRecord *record)
{
    m_health = record;
    // Every row holding the changed site is refreshed, since the loop does not stop at the first
    // match.
    connect(record, &SiteHealthRecord::changed, this, [this](const QString &site) {
        for (int row = 0; row < m_siteList.count(); ++row) {
            if (m_siteList.at(row).Site == site)
                refreshRow(row);
        }
    });
}

void SiteListModel::refreshRow(int row)
{
    if (m_siteList.isRow(row))
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void SiteListModel::refreshAll()
{
    // An empty list skips the signal, as rowCount() - 1 would be -1 and give an invalid index.
    if (!m_siteList.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
