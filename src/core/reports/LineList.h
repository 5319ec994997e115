#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

/// An ordered list of text lines, as the Submit page shows the run log, the
/// FTP transcript and the response of the last post. It is a list model so
/// that a list view shows it directly; `appended` tells the view to scroll to
/// the new line.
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
    bool isEmpty() const { return m_lines.isEmpty(); }

    /// Appends one line and emits `appended`.
    void append(const QString &line);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    /// A line was added at the end (row `row`).
    void appended(int row);

private:
    Content m_content = Content::Log;
    QStringList m_lines;
};
