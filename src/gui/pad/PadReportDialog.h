#pragma once

#include "pad/PadMapping.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

/// The mapping report of a PAD import or export: a summary line and the
/// fields grouped by what became of them, the groups the user has to look at
/// first and open. Created for one use and shown modally.
class PadReportDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        Import,
        Export
    };

    PadReportDialog(Kind kind, const QString &summary, const QList<PadReportLine> &lines,
                   QWidget *parent = nullptr);

    QLabel *summaryLabel() const { return m_summary; }
    /// One top-level item per group that has lines ("Not taken (2)"), the lines
    /// under it with the columns Field, Value taken (or written), In the PAD
    /// file (hidden for an export) and Note.
    QTreeWidget *linesTree() const { return m_lines; }
    QPushButton *OkBtn() const { return m_okBtn; }

    /// The caption of a group, without its count.
    static QString groupCaption(Kind kind, PadReportLine::Outcome outcome);

private:
    QLabel *m_summary;
    QTreeWidget *m_lines;
    QPushButton *m_okBtn;
};
