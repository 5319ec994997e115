/*
 * Holds the state and helpers shared by the Site Builder's inner pages. Subclasses build their
 * controls with the bind helpers, which create each control on m_owner and tie it to a SiteEngine
 * field through the tab's binder. Along the way they record which fields take the Variable List
 * (m_variableFields) and which check boxes enable which controls (m_enabling). The tab later calls
 * applyEnabling and variableFields and listens to the page's signals.
 */
#include "SiteBuilderPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SiteBuilderPage::SiteBuilderPage(FieldBinder<SiteEngine> &binder, QWidget *owner)
    : m_binder(binder), m_owner(owner)
{
}

// Inner layouts get no margins of their own, so only setPageLayout puts space around the page's
// edge.
QVBoxLayout *SiteBuilderPage::column(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *SiteBuilderPage::row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void SiteBuilderPage::setPageLayout(QLayout *layout)
{
    // Only the outermost layout gets the 6 pixel margin.
    layout->setContentsMargins(6, 6, 6, 6);
    setLayout(layout);
}

QLineEdit *SiteBuilderPage::bindText(const QString &objectName, QString SiteEngine::*field, bool variables)
{
    auto *edit = new QLineEdit(m_owner);
    edit->setObjectName(objectName);
    m_binder.bindLine(edit, field);
    // With variables true, the edit is listed for the Variable List context menu; plain edits such
    // as addresses are left out.
    if (variables)
        m_variableFields.append(edit);
    return edit;
}

QCheckBox *SiteBuilderPage::bindCheck(const QString &objectName, const QString &caption,
                                      bool SiteEngine::*field, bool controlling)
{
    auto *box = new QCheckBox(caption, m_owner);
    box->setObjectName(objectName);
    FieldBinder<SiteEngine>::Step then;
    // An empty Step leaves the box with only its field change; a controlling box also emits
    // controlToggled after the change.
    if (controlling)
        then = [this] { emit controlToggled(); };
    return m_binder.bindCheck(box, field, then);
}

QPlainTextEdit *SiteBuilderPage::bindScript(const QString &objectName, QString SiteEngine::*field)
{
    auto *editor = new QPlainTextEdit(m_owner);
    editor->setObjectName(objectName);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setTabChangesFocus(true);
    m_binder.bindText(editor, field);
    // Scripts are always listed for the Variable List, unlike line edits, where the caller
    // chooses.
    m_variableFields.append(editor);
    return editor;
}

QPlainTextEdit *SiteBuilderPage::bindCategories(const QString &objectName, QStringList SiteEngine::*field)
{
    auto *editor = new QPlainTextEdit(m_owner);
    editor->setObjectName(objectName);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setTabChangesFocus(true);
    // Categories are bound as a list of lines and are never listed for the Variable List.
    return m_binder.bindLines(editor, field);
}

QRadioButton *SiteBuilderPage::bindChoice(const QString &objectName, const QString &caption,
                                          int SiteEngine::*field, int value)
{
    auto *radio = new QRadioButton(caption, m_owner);
    radio->setObjectName(objectName);
    return m_binder.bindChoice(radio, field, value);
}

QPushButton *SiteBuilderPage::testButton(const QString &objectName, EngineLibrary::Script script)
{
    auto *button = new QPushButton(QStringLiteral("Test Script"), m_owner);
    button->setObjectName(objectName);
    // The button only emits the chosen script; the tab runs the check.
    connect(button, &QPushButton::clicked, this, [this, script] { emit scriptTestRequested(script); });
    return button;
}

QPushButton *SiteBuilderPage::defaultButton(const QString &objectName, EngineLibrary::DefaultScript script)
{
    auto *button = new QPushButton(QStringLiteral("Default Script"), m_owner);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, [this, script] { emit defaultScriptRequested(script); });
    return button;
}

void SiteBuilderPage::addEnabling(QCheckBox *box, const QList<QWidget *> &controls)
{
    // A box may be added more than once, and a control may follow more than one box; applyEnabling
    // then goes through the pairs in the order they were added, so the last box listed for a
    // control decides its state.
    m_enabling.append({box, controls});
}

void SiteBuilderPage::applyEnabling()
{
    // Each control is enabled exactly while its box is checked; nothing here changes the engine.
    for (const auto &[box, controls] : std::as_const(m_enabling)) {
        for (QWidget *control : controls)
            control->setEnabled(box->isChecked());
    }
}
