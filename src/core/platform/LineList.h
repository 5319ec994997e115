#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

/// An ordered list of text lines, as the Submit page shows the run log, the
/// FTP transcript and the response of the last post. It is a list model so
/// that a list view shows it directly; `appended` tells the view to scroll to
/// the new line. Every line keeps the moment it was added, which the report
/// pages show beside it.
///
/// Its lines carry text from outside (servers' replies, answers): control
/// characters are made visible as they are appended (VisibleText), so no
/// list, page or terminal that shows them gets a raw one.
class LineList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Content
    {
        /// Lines of a log: every control character is made visible.
        Log,
        /// Lines of a document: tabs, which indent it, are kept.
        Document
    };
    explicit LineList(QObject *parent = nullptr);
    explicit LineList(Content content, QObject *parent = nullptr);

    const QStringList &lines() const { return m_lines; }
    /// When each line was added, in the order of lines().
    const QList<QDateTime> &times() const { return m_times; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    /// Appends one line, stamped with the clock's moment, and emits `appended`.
    void append(const QString &line);
    /// Appends a line written earlier, stamped with the moment it was written.
    void append(const QString &line, const QDateTime &added);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    /// A line was added at the end (row `row`).
    void appended(int row);

private:
    Content m_content = Content::Log;
    QStringList m_lines;
    QList<QDateTime> m_times;
};
