/*
 * Builds the "HTTP Post" page of the Site Builder from the helpers of SiteBuilderPage. Its
 * controls are bound to SiteEngine fields through the shared binder. Requests that the tab must
 * handle leave as signals: the "uses HTTP" box emits controlToggled, "Get" emits zipRuleTouched,
 * the translations button emits fieldTranslationsRequested and the test buttons emit
 * scriptTestRequested. The two script editors are the only controls tied to the "uses HTTP" box.
 */
#include "HttpPostPage.h"

#include "KeySwallower.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HttpPostPage::HttpPostPage(FieldBinder<SiteEngine> &binder, QWidget *owner) : SiteBuilderPage(binder, owner)
{
    auto *layout = column(4);
    setPageLayout(layout);

    auto *top = row();
    QCheckBox *useHttp = bindCheck(QStringLiteral("EB_UseHTTPPostChk"), QStringLiteral("Site Uses HTTP"),
                                   &SiteEngine::USE_HTTP_POST, true);
    top->addWidget(useHttp);
    top->addSpacing(12);
    auto *method = new QGroupBox(QStringLiteral("Method:"), m_owner);
    auto *methodLayout = row(10);
    methodLayout->setContentsMargins(6, 0, 6, 0);
    methodLayout->addWidget(bindChoice(QStringLiteral("EB_PostType_POST"), QStringLiteral("Post"),
                                       &SiteEngine::HTTP_POST_TYPE, SiteEngine::Post));
    QRadioButton *postTypeGet = bindChoice(QStringLiteral("EB_PostType_GET"), QStringLiteral("Get"),
                                           &SiteEngine::HTTP_POST_TYPE, SiteEngine::Get);
    // This is connected after the binder's own connection, and toggled comes before clicked within
    // one click, so the method is already stored when the zip rule is asked for.
    connect(postTypeGet, &QRadioButton::clicked, this, &SiteBuilderPage::zipRuleTouched);
    methodLayout->addWidget(postTypeGet);
    method->setLayout(methodLayout);
    top->addWidget(method);
    top->addStretch();
    auto *matchUp = new QPushButton(QStringLiteral("Field Translations"), m_owner);
    matchUp->setObjectName(QStringLiteral("EB_MatchUpFields"));
    connect(matchUp, &QPushButton::clicked, this, &HttpPostPage::fieldTranslationsRequested);
    top->addWidget(matchUp);
    layout->addLayout(top);

    // Makes one half of the script area. The URL row is added above the heading even though the
    // heading is made first, so the order is URL, caption with the test button, then the editor.
    const auto scriptColumn = [this](const QString &caption, QLineEdit *url, QPlainTextEdit *editor,
                                     QPushButton *test) {
        auto *box = column();
        auto *heading = row();
        heading->addWidget(new QLabel(caption, m_owner));
        heading->addStretch();
        heading->addWidget(test);
        auto *urlRow = row();
        urlRow->addWidget(new QLabel(QStringLiteral("Post URL:"), m_owner));
        urlRow->addWidget(url, 1);
        box->addLayout(urlRow);
        box->addLayout(heading);
        box->addWidget(editor, 1);
        // The filter has the editor as its parent, so it is deleted with the editor; the Enter key
        // never reaches the script.
        editor->installEventFilter(new KeySwallower(KeySwallower::EnterOnly, editor));
        return box;
    };
    // Both editors are bound before the URL edits, so they come first in variableFields.
    QPlainTextEdit *newSubmission = bindScript(QStringLiteral("EB_NewSubmissionMemo"), &SiteEngine::HTTP_NEW);
    QPlainTextEdit *updateSubmission =
        bindScript(QStringLiteral("EB_UpdateSubmissionMemo"), &SiteEngine::HTTP_UPDATE);
    auto *scripts = row(10);
    scripts->addLayout(scriptColumn(
        QStringLiteral("New Script:"),
        bindText(QStringLiteral("EB_HTTP_NewScriptURLEdit"), &SiteEngine::HTTP_NEW_SCRIPT_URL, true),
        newSubmission, testButton(QStringLiteral("EB_HTTPNew_ScriptCheck"), EngineLibrary::Script::HttpNew)));
    scripts->addLayout(scriptColumn(
        QStringLiteral("Update Script:"),
        bindText(QStringLiteral("EB_HTTP_UpdateScriptURLEdit"), &SiteEngine::HTTP_UPDATE_SCRIPT_URL, true),
        updateSubmission,
        testButton(QStringLiteral("EB_HTTPUpdate_ScriptCheck"), EngineLibrary::Script::HttpUpdate)));
    layout->addLayout(scripts, 1);
    // Only the two scripts follow the box; the method, the URLs, the test buttons and Field
    // Translations stay enabled either way.
    addEnabling(useHttp, {newSubmission, updateSubmission});
}
