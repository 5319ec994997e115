/*
 * Builds the report of one PAD import or export: a summary label over a four-column tree in which
 * each outcome that has lines gets a bold group row showing its count, with those lines under it.
 * Groups follow the order array. Not taken, adjusted and missing groups open expanded; taken and
 * no-place groups stay collapsed. For an export the PAD-file column is hidden and a field with no
 * name is shown by the last segment of its PAD path. groupCaption gives each group's caption for
 * the kind.
 */
#include "PadReportDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

PadReportDialog::PadReportDialog(Kind kind, const QString &summary, const QList<PadReportLine> &lines,
                               QWidget *parent)
    : QDialog(parent), m_summary(new QLabel(summary)), m_lines(new QTreeWidget), m_okBtn(nullptr)
{
    setObjectName(QStringLiteral("PadReportForm"));
    setWindowTitle(kind == Kind::Import ? QStringLiteral("PAD File Import")
                                        : QStringLiteral("PAD File Export"));
    m_summary->setObjectName(QStringLiteral("SummaryLabel"));
    m_summary->setWordWrap(true);
    // Plain text keeps the names and paths in the summary from being read as rich text.
    m_summary->setTextFormat(Qt::PlainText);

    m_lines->setObjectName(QStringLiteral("LinesTree"));
    m_lines->setColumnCount(4);
    m_lines->setHeaderLabels(
        {QStringLiteral("Field"),
         kind == Kind::Import ? QStringLiteral("Value taken") : QStringLiteral("Value written"),
         QStringLiteral("In the PAD file"), QStringLiteral("Note")});
    // An export has nothing to compare with.
    m_lines->setColumnHidden(2, kind == Kind::Export);
    m_lines->setRootIsDecorated(true);
    m_lines->setAlternatingRowColors(true);
    m_lines->setUniformRowHeights(true);
    m_lines->setWordWrap(false);

    // What needs the user's eye comes first and stands open.
    const PadReportLine::Outcome order[] = {PadReportLine::NotTaken, PadReportLine::Adjusted,
                                            PadReportLine::Missing, PadReportLine::NoPlace,
                                            PadReportLine::Taken};
    // Every line is scanned once for each outcome, five passes in all; a line whose outcome is not
    // in the array ends up in no group.
    for (const PadReportLine::Outcome outcome : order) {
        QList<QTreeWidgetItem *> rows;
        for (const PadReportLine &line : lines) {
            if (line.outcome != outcome)
                continue;
            // An export names PAD elements: their own names read best, the path is in the tip.
            const QString element =
                kind == Kind::Export ? line.padField.section(QLatin1Char('/'), -1) : line.padField;
            // The Field column shows the profile field's name, or the PAD element when the line
            // has no field.
            auto *row = new QTreeWidgetItem({line.field.isEmpty() ? element : line.field,
                                             PadMapping::oneLine(line.value, 40),
                                             PadMapping::oneLine(line.padValue, 40), line.note});
            // The tooltips carry the full path and the full values, while the columns show the
            // shortened form.
            row->setToolTip(0, line.padField.isEmpty()
                                   ? QString()
                                   : QStringLiteral("PAD element: %1").arg(line.padField));
            row->setToolTip(1, line.value);
            row->setToolTip(2, line.padValue);
            row->setToolTip(3, line.note);
            rows.append(row);
        }
        // A group with no lines gets no row at all.
        if (rows.isEmpty())
            continue;
        auto *group = new QTreeWidgetItem(
            {QStringLiteral("%1 (%2)").arg(groupCaption(kind, outcome)).arg(rows.size())});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFirstColumnSpanned(true);
        m_lines->addTopLevelItem(group);
        group->addChildren(rows);
        group->setFirstColumnSpanned(true);
        // Groups that need the user's attention open expanded; Taken and NoPlace stay collapsed.
        group->setExpanded(outcome != PadReportLine::Taken && outcome != PadReportLine::NoPlace);
    }
    // The first three columns start at fixed widths the user can drag, and the Note column takes
    // the rest.
    m_lines->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_lines->setColumnWidth(0, 230);
    m_lines->setColumnWidth(1, 180);
    m_lines->setColumnWidth(2, 180);
    m_lines->header()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // The OK button is taken from the box so it can be named and exposed through OkBtn.
    m_okBtn = buttons->button(QDialogButtonBox::Ok);
    m_okBtn->setObjectName(QStringLiteral("OkBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_lines, 1);
    layout->addWidget(buttons);
    resize(940, 540);
}

// Maps each outcome to its caption for an import or an export; NoPlace has the same caption in
// both.
QString PadReportDialog::groupCaption(Kind kind, PadReportLine::Outcome outcome)
{
    const bool import = kind == Kind::Import;
    switch (outcome) {
    case PadReportLine::Taken:
        return import ? QStringLiteral("Taken") : QStringLiteral("Written");
    case PadReportLine::Adjusted:
        return import ? QStringLiteral("Taken with a change") : QStringLiteral("Filled in or changed");
    case PadReportLine::NotTaken:
        return import ? QStringLiteral("Not taken") : QStringLiteral("Breaking a PAD rule");
    case PadReportLine::Missing:
        return import ? QStringLiteral("Not in the PAD file") : QStringLiteral("For you to fill in");
    case PadReportLine::NoPlace:
        return QStringLiteral("No place in the profiles");
    }
    // Reached only for a value outside the enumerators above; the caption is then empty.
    return {};
}
