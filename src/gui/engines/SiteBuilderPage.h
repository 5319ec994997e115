#pragma once

#include "engines/EngineLibrary.h"
#include "shell/FieldBinder.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

/// A page of the Site Builder's inner tabs. Its controls are bound to fields
/// of the current engine through the tab's binder; what the page cannot
/// decide itself (the enabling rules across pages, the zip rule, the script
/// dialogs) it asks of the tab by its signals.
class SiteBuilderPage : public QWidget
{
    Q_OBJECT

public:
    /// The page's controls are made on `owner` (the tab) and taken into the
    /// page as its layout takes them in, so Tab visits them in layout order.
    /// The page itself gets its parent when the tab adds it.
    SiteBuilderPage(FieldBinder<SiteEngine> &binder, QWidget *owner);

    /// Enables the controls of each "uses" check box as the box shows now.
    void applyEnabling();
    /// The fields whose context menu offers the Variable List, in page order.
    const QList<QWidget *> &variableFields() const { return m_variableFields; }

signals:
    /// A check box that enables other controls was clicked.
    void controlToggled();
    /// The zip box, an added text choice or the method "Get" was clicked.
    void zipRuleTouched();
    void scriptTestRequested(EngineLibrary::Script script);
    void defaultScriptRequested(EngineLibrary::DefaultScript script);

protected:
    static QVBoxLayout *column(int spacing = 3);
    static QHBoxLayout *row(int spacing = 6);
    /// Gives the page its layout, with the page's margins.
    void setPageLayout(QLayout *layout);

    QLineEdit *bindText(const QString &objectName, QString SiteEngine::*field, bool variables);
    /// A `controlling` box runs the enabling rules when clicked.
    QCheckBox *bindCheck(const QString &objectName, const QString &caption, bool SiteEngine::*field,
                         bool controlling);
    QPlainTextEdit *bindScript(const QString &objectName, QString SiteEngine::*field);
    QPlainTextEdit *bindCategories(const QString &objectName, QStringList SiteEngine::*field);
    QRadioButton *bindChoice(const QString &objectName, const QString &caption, int SiteEngine::*field,
                             int value);
    QPushButton *testButton(const QString &objectName, EngineLibrary::Script script);
    QPushButton *defaultButton(const QString &objectName, EngineLibrary::DefaultScript script);
    /// `box` enables `controls` while it is checked.
    void addEnabling(QCheckBox *box, const QList<QWidget *> &controls);

    FieldBinder<SiteEngine> &m_binder;
    QWidget *m_owner;

private:
    QList<QWidget *> m_variableFields;
    QList<QPair<QCheckBox *, QList<QWidget *>>> m_enabling;
};
