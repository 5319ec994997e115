/*
 * Builds the Site Builder's e-mail page from the SiteBuilderPage helpers. The page is one row: two
 * equal mail columns, for new submissions and for updates, then a column of options. Each mail
 * column binds a recipient, a subject and a script editor to SiteEngine fields and carries a test
 * button and a default-script button. The options column binds the attachment and copy flags. The
 * "Use E-Mail Submission" box is handed to addEnabling together with every bound edit, script
 * editor and option box collected along the way.
 */
#include "EmailPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmailPage::EmailPage(FieldBinder<SiteEngine> &binder, QWidget *owner) : SiteBuilderPage(binder, owner)
{
    auto *layout = row(6);
    setPageLayout(layout);

    QCheckBox *useEmail = bindCheck(QStringLiteral("EB_UseEmail"), QStringLiteral("Use E-Mail Submission"),
                                    &SiteEngine::USE_EMAIL, true);
    // Collects what addEnabling governs; the test and default-script buttons are never added, so
    // they stay outside it.
    QList<QWidget *> controlled;
    // Captures `controlled` by reference, so each call builds one column and appends its three
    // bound controls to the shared list.
    const auto mailColumn = [&](const QString &toCaption, const QString &toName, QString SiteEngine::*to,
                                const QString &subjectName, QString SiteEngine::*subject,
                                const QString &memoName, QString SiteEngine::*script, QPushButton *test,
                                QPushButton *defaults) {
        auto *box = column();
        QLineEdit *toEdit = bindText(toName, to, false);
        QLineEdit *subjectEdit = bindText(subjectName, subject, true);
        QPlainTextEdit *editor = bindScript(memoName, script);
        box->addWidget(new QLabel(toCaption, m_owner));
        box->addWidget(toEdit);
        box->addWidget(new QLabel(QStringLiteral("Subject:"), m_owner));
        box->addWidget(subjectEdit);
        box->addWidget(editor, 1);
        // One above the other: side by side they would leave the attachment
        // captions too little room.
        box->addWidget(test);
        box->addWidget(defaults);
        controlled << toEdit << subjectEdit << editor;
        return box;
    };
    // Both mail columns get stretch 1, so they split the spare width evenly; the options column,
    // added with no stretch, keeps its natural width.
    layout->addLayout(
        mailColumn(QStringLiteral("E-Mail New Submissions to:"), QStringLiteral("EB_EmailToEdit"),
                   &SiteEngine::EMAIL_TONAME, QStringLiteral("EB_EmailSubjectEdit"),
                   &SiteEngine::EMAIL_SUBJECT, QStringLiteral("EB_Email_NewSubmissionScriptMemo"),
                   &SiteEngine::EMAIL_NEW,
                   testButton(QStringLiteral("EB_EMailNew_ScriptCheck"), EngineLibrary::Script::EmailNew),
                   defaultButton(QStringLiteral("Eb_MailNewScriptDefaultBtn"),
                                 EngineLibrary::DefaultScript::EmailNew)),
        1);
    layout->addLayout(
        mailColumn(
            QStringLiteral("E-Mail Updates to:"), QStringLiteral("EB_EmailToEdit_Update"),
            &SiteEngine::EMAIL_TONAME_UPDATE, QStringLiteral("EB_EmailSubjectEdit_Update"),
            &SiteEngine::EMAIL_SUBJECT_UPDATE, QStringLiteral("EB_Email_UpdateSubmissionScriptMemo"),
            &SiteEngine::EMAIL_UPDATE,
            testButton(QStringLiteral("EB_EMailUpdate_ScriptCheck"), EngineLibrary::Script::EmailUpdate),
            defaultButton(QStringLiteral("Eb_MailUpdateScriptDefaultBtn"),
                          EngineLibrary::DefaultScript::EmailUpdate)),
        1);

    auto *options = column(4);
    options->addWidget(useEmail);
    options->addSpacing(6);
    // One table row per option box, so each is bound, placed and collected the same way; the
    // table's order is the order on the page.
    const struct
    {
        const char *name;
        const char *caption;
        bool SiteEngine::*field;
    } attachments[] = {
        {"EB_AttachIco", "Attach .Ico", &SiteEngine::EMAIL_ATTACH_ICO},
        {"EB_AttachGif", "Attach .Gif", &SiteEngine::EMAIL_ATTACH_GIF},
        {"EB_AttachScreenShot", "Attach Screen Shot", &SiteEngine::EMAIL_ATTACH_SCREEN},
        {"EB_AttachOther", "Attach Other File", &SiteEngine::EMAIL_ATTACH_OTHER},
        {"EB_AttachAppToEmail", "Attach Application", &SiteEngine::EMAIL_ATTACH_APPLICATION},
        {"EB_SendEmailCopy", "Send Copy To Company Contact", &SiteEngine::EMAIL_SEND_COPY},
        {"EB_AttachScript", "Send Script As Attachment", &SiteEngine::EMAIL_ATTACH_SCRIPT},
    };
    // The "Use E-Mail Submission" box itself is placed at the top of this column but is not added
    // to `controlled`.
    for (const auto &attachment : attachments) {
        QCheckBox *box = bindCheck(QLatin1String(attachment.name), QLatin1String(attachment.caption),
                                   attachment.field, true);
        options->addWidget(box);
        controlled << box;
    }
    options->addStretch();
    layout->addLayout(options);
    // Called last, once both columns and every option box have been collected.
    addEnabling(useEmail, controlled);
}
