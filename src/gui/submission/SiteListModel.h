#pragma once

#include <QAbstractTableModel>

class SiteHealthRecord;
class SiteList;

/// The site list as the table `SiteGrid` shows it: one row per entry, the
/// eleven columns with their captions and alignments. Read-only; it follows
/// the list's signals.
class SiteListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SiteListModel(SiteList &siteList, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The record whose mark the row tooltips show after the cell's text.
    void setHealthRecord(const SiteHealthRecord *record);

private:
    void refreshRow(int row);
    void refreshAll();

    SiteList &m_siteList;
    const SiteHealthRecord *m_health = nullptr;
};
