#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

/// The one-line name entry dialog ("New Site Name:" unless the caller sets
/// another caption). Created for one use by Dialogs::ShowNameEntry.
class SiteEntryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SiteEntryDialog(QWidget *parent = nullptr);

    QString name() const;

    QLineEdit *NameEdit() const { return m_edit; }
    QPushButton *OkBtn() const { return m_okBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_edit;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
};
