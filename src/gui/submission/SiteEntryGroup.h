#pragma once

#include <QGroupBox>

#include <functional>

class AppContext;
class CategoryCombo;
class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;
class SiteList;

/// The Sites tab's entry editor below the list: how the selected site is
/// submitted, whether it posts, its two categories and the buttons that step
/// through the list. The site list core decides what an edit does.
class SiteEntryGroup : public QGroupBox
{
    Q_OBJECT

public:
    /// `selectedRow` gives the list's selected row (or -1) at each edit.
    SiteEntryGroup(AppContext &global, std::function<int()> selectedRow, QWidget *parent);

    /// Shows the entry in `row`; without one (-1) the editor is emptied and disabled.
    void showEntry(int row);
    /// Empties and disables the editor.
    void clear();

    QToolButton *upButton() const { return m_SiteGridUpBtn; }
    QToolButton *downButton() const { return m_SiteGridDownBtn; }

    // Handlers, named after their controls.
    void SubmitNewRadioClick();
    void DoPostCheckBoxClick();
    void CatCombo1Change();
    void CatCombo2Change();

signals:
    /// An edit was made: the list takes the focus back.
    void entryEdited();

private:
    void SiteGridCatChange(int which, CategoryCombo *combo);

    AppContext &m_global;
    SiteList &m_siteList;
    std::function<int()> m_selectedRow;
    /// Set while the editor is filled, so filling it changes no entry.
    bool m_showing = false;

    QRadioButton *m_SubmitNewRadio = nullptr;
    QRadioButton *m_SubmitUpdateRadio = nullptr;
    QCheckBox *m_DoPostCheckBox = nullptr;
    QLabel *m_CatLabel1 = nullptr;
    QLabel *m_CatLabel2 = nullptr;
    CategoryCombo *m_CatCombo1 = nullptr;
    CategoryCombo *m_CatCombo2 = nullptr;
    QToolButton *m_SiteGridUpBtn = nullptr;
    QToolButton *m_SiteGridDownBtn = nullptr;
};
