/*
 * Builds a fixed-width confirmation dialog that shows the application and company from
 * VerificationFigures and seven post counts in a "Post Stats:" group. It closes through accept or
 * reject. While building, the constructor pairs each count's caption with the label that shows it
 * in m_figures. figure() then finds a value by that exact caption text, so the captions also serve
 * as lookup keys.
 */
#include "SubmissionVerifyDialog.h"

#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SubmissionVerifyDialog::SubmissionVerifyDialog(const VerificationFigures &figures, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SubmissionVerifyForm"));
    setWindowTitle(QStringLiteral("Submission Verification:"));

    auto *heading = new QLabel(QStringLiteral("Submission Verification"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    // The heading is 1.3 times the label's usual size; a 9-point font becomes 11.7 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    auto *line = new QLabel(
        QStringLiteral("  Sendora will submit using the settings you have chosen on the \"Sites\" tab page."),
        this);
    line->setWordWrap(true);

    auto *names = new QFormLayout;
    auto *application = new QLabel(figures.application, this);
    application->setObjectName(QStringLiteral("AppNameLbl"));
    auto *company = new QLabel(figures.company, this);
    company->setObjectName(QStringLiteral("CompanyNameLbl"));
    names->addRow(QStringLiteral("Application:"), application);
    names->addRow(QStringLiteral("Company:"), company);

    auto *stats = new QGroupBox(QStringLiteral("Post Stats:"), this);
    auto *rows = new QFormLayout(stats);
    const PostCounts &c = figures.counts;
    // The order here is both the row order on screen and the order of m_figures. The captions,
    // trailing colon included, are the exact keys figure() compares against.
    const QList<QPair<QString, int>> values = {
        {QStringLiteral("Total Sites:"), c.total}, {QStringLiteral("New:"), c.newSites},
        {QStringLiteral("Update:"), c.update},     {QStringLiteral("HTTP:"), c.http},
        {QStringLiteral("FTP:"), c.ftp},           {QStringLiteral("FTP w/Zips:"), c.ftpWithZip},
        {QStringLiteral("EMAIL:"), c.email},
    };
    for (const auto &[label, value] : values) {
        auto *number = new QLabel(QString::number(value), stats);
        rows->addRow(label, number);
        // The labels are children of the group box and Qt deletes them with the dialog. m_figures
        // only points at them, so its pointers are valid while the dialog lives.
        m_figures.append({label, number});
    }

    auto *start = new QPushButton(QStringLiteral("Start Submission"), this);
    start->setObjectName(QStringLiteral("StartBtn"));
    // As the default button, "Start Submission" is what Enter presses, so Enter starts the run
    // rather than cancelling it.
    start->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel "), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Start accepts and Cancel rejects; the caller reads which one happened from the dialog's
    // result.
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(line);
    layout->addLayout(names);
    layout->addWidget(stats);
    layout->addLayout(buttons);
    // The word-wrapped intro line wraps within this fixed 360-pixel width.
    setFixedWidth(360);
}

// Searches linearly and returns the first row whose caption matches exactly. The result is the
// displayed text, not a number. An unknown caption returns an empty string; for example, "Total
// Sites" without its colon finds nothing.
QString SubmissionVerifyDialog::figure(const QString &row) const
{
    for (const auto &[label, number] : m_figures) {
        if (label == row)
            return number->text();
    }
    return {};
}
