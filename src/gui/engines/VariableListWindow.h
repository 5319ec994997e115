#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTreeWidget;

/// The Variable List ("SiteBuilder Variables"): the 61 template variables with
/// their descriptions, from the one variable table the expander uses. Not
/// modal, on top of the program's windows and resizable; one instance lives
/// as long as the main window. "Use Selected", a double click or Enter puts
/// the selected variable into the control of the main window that last had
/// the focus, when that is a one-line edit or a multi-line editor.
class VariableListWindow : public QWidget
{
    Q_OBJECT

public:
    /// `mainWindow` is the window whose focused control takes the variables.
    explicit VariableListWindow(QWidget *mainWindow);

    QTreeWidget *VarList() const { return m_list; }
    QPushButton *UseSelectedBtn() const { return m_useSelected; }
    QPushButton *CloseBtn() const { return m_close; }

    /// Shows the window with the first row selected and the list focused;
    /// a hidden one opens beside the main window.
    void ShowList();
    /// Inserts the selected variable; false when nothing was inserted.
    bool UseSelectedClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Narrower than this, the descriptions are cut too much to read.
    static constexpr int MinimumWidth = 250;
    QPointer<QWidget> m_mainWindow;
    QTreeWidget *m_list;
    QPushButton *m_useSelected;
    QPushButton *m_close;
};
