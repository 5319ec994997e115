/*
 * A tool window, kept above other windows, that lists each ScriptVariables entry as its token and
 * its description. ShowList places a hidden window beside the main window, then shows it with the
 * first row current and the list focused. UseSelectedClick is reached from the button, from a
 * double click or from Return/Enter through the event filter; it inserts the current row's token
 * into the main window's focus widget and hands the focus back to it. The main window is held in a
 * QPointer, so once it is destroyed it reads as null and both methods skip it.
 */
#include "VariableListWindow.h"

#include "shell/WindowPlacement.h"

#include "engines/ScriptVariables.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

VariableListWindow::VariableListWindow(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), m_mainWindow(mainWindow),
      m_list(new QTreeWidget(this)), m_useSelected(new QPushButton(QStringLiteral("Use Selected"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("VarsFrm"));
    setWindowTitle(QStringLiteral("SiteBuilder Variables"));

    m_list->setObjectName(QStringLiteral("VarList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Description")});
    // No root decoration: the rows are a flat list with no branch indent.
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // With the last section not stretching, the fixed widths set below stay as given.
    m_list->header()->setStretchLastSection(false);
    for (const ScriptVariable &variable : ScriptVariables::all()) {
        auto *row = new QTreeWidgetItem(m_list);
        row->setText(0, variable.token());
        row->setText(1, variable.description.toString());
    }
    m_list->setColumnWidth(0, 125);
    m_list->setColumnWidth(1, 200);
    // The filter catches Return/Enter on the list before the list handles them; see eventFilter.
    m_list->installEventFilter(this);
    m_useSelected->setObjectName(QStringLiteral("UseSelectedBtn"));
    m_close->setObjectName(QStringLiteral("CloseBtn"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_useSelected);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(370, 420);
    setMinimumWidth(MinimumWidth);

    connect(m_useSelected, &QPushButton::clicked, this, &VariableListWindow::UseSelectedClick);
    // itemDoubleClicked sends an item and a column, which the slot ignores; the double click has
    // already made that row current, and the slot reads the current item.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &VariableListWindow::UseSelectedClick);
    // Close only hides the window; the same instance is shown again by ShowList.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
}

void VariableListWindow::ShowList()
{
    // A window that is already open stays where the user left it; only a hidden one is placed
    // again.
    if (!isVisible() && m_mainWindow) {
        // Beside the main window, wherever it is now, so it hides none of the editors.
        const QScreen *screen = m_mainWindow->screen();
        if (screen) {
            // The frame's decoration is the window manager's: keep it out of the sizes.
            const QSize decoration = frameGeometry().size() - size();
            const QRect placed =
                WindowPlacement::beside(m_mainWindow->frameGeometry(), frameGeometry().size(),
                                        screen->availableGeometry(), MinimumWidth + decoration.width());
            move(placed.topLeft());
            resize(placed.size() - decoration);
        }
    }
    show();
    raise();
    activateWindow();
    // An empty table leaves no row current, and UseSelectedClick then returns false.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->setFocus();
}

bool VariableListWindow::UseSelectedClick()
{
    const QTreeWidgetItem *row = m_list->currentItem();
    const QString name = row ? row->text(0) : QString();
    // The control the user left to come here: the main window remembers it
    // as its focus widget while this window is active.
    QWidget *target = m_mainWindow ? m_mainWindow->focusWidget() : nullptr;
    // With no current row or no focused control, nothing is inserted and nothing moves.
    if (name.isEmpty() || !target)
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(target); edit && !edit->isReadOnly()) {
        // QLineEdit::insert replaces any selected text and leaves the cursor after the token.
        edit->insert(name);
    } else if (auto *editor = qobject_cast<QPlainTextEdit *>(target); editor && !editor->isReadOnly()) {
        QTextCursor cursor = editor->textCursor();
        cursor.insertText(name);
        // The edited cursor is written back so the editor's caret ends after the inserted token.
        editor->setTextCursor(cursor);
    } else if (auto *rich = qobject_cast<QTextEdit *>(target); rich && !rich->isReadOnly()) {
        QTextCursor cursor = rich->textCursor();
        cursor.insertText(name);
        rich->setTextCursor(cursor);
    } else {
        // Any other control, or a read-only editor, takes nothing.
        return false;
    }
    // Activating the main window before setting the focus is what makes the focus move back into
    // that window, so typing continues in the edited control.
    m_mainWindow->activateWindow();
    target->setFocus();
    return true;
}

bool VariableListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            UseSelectedClick();
            // Returning true consumes the key, so the list does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
