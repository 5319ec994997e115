#pragma once

#include "submission/RunQuestions.h"

#include <QDialog>

class QLabel;

/// The Submission Verification dialog: the application, its company and the
/// seven pre-run counts, with "Start Submission" (the default) and "Cancel ".
class SubmissionVerifyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SubmissionVerifyDialog(const VerificationFigures &figures, QWidget *parent = nullptr);

    /// The value shown in a row of "Post Stats:" ("Total Sites:" ... "EMAIL:").
    QString figure(const QString &row) const;

private:
    QList<QPair<QString, QLabel *>> m_figures;
};
