/*
 * A plain-text, word-wrapping note in a pale yellow box; it starts hidden, and showLine shows it
 * only while its line is non-empty.
 */
#include "EmptyStateLabel.h"

EmptyStateLabel::EmptyStateLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("EmptyStateLbl"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(QStringLiteral(
        "QLabel { background: #fff6cc; color: #3a3000; border: 1px solid #d9c36a; padding: 3px 6px; }"));
    hide();
}

void EmptyStateLabel::showLine(const QString &line)
{
    setText(line);
    setVisible(!line.isEmpty());
}
