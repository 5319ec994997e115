#pragma once

#include "reports/ReportBrowser.h"

#include <QDialog>

class QListWidget;
class QPushButton;

/// "Submission Reports": the browser of earlier runs' report folders. The
/// listing and deleting are the browser's (ReportBrowser); the dialog shows
/// the current level and asks the user's questions. Created for one opening,
/// which starts at level 1 with a fresh listing.
class ReportsListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportsListDialog(const QString &reportsDirectory, QWidget *parent = nullptr);

    /// Set when the first listing found no application folder: the main
    /// window then says "No Reports Found" and does not show the dialog.
    bool nothingFound() const { return m_browser.nothingFound(); }
    const ReportBrowser &browser() const { return m_browser; }

    void GoBtnClick();
    void UpBtnClick();
    void DeleteBtnClick();

    QListWidget *RepListBox() const { return m_list; }
    QPushButton *GoBtn() const { return m_goBtn; }
    QPushButton *UpBtn() const { return m_upBtn; }
    QPushButton *DeleteBtn() const { return m_deleteBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }

private:
    /// Shows the browser's listing with its first entry selected.
    void showEntries();
    QString selectedEntry() const;

    ReportBrowser m_browser;
    QListWidget *m_list;
    QPushButton *m_goBtn;
    QPushButton *m_upBtn;
    QPushButton *m_deleteBtn;
    QPushButton *m_cancelBtn;
};
