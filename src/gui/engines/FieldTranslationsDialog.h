#pragma once

#include "engines/FieldTranslations.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

/// The "Field Translations" dialog: how the current site wants each fixed
/// choice text written, one field per choice, labelled with the choice.
class FieldTranslationsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FieldTranslationsDialog(QWidget *parent = nullptr);

    /// Fills the fields from `current` when its translations of Windows 95,
    /// Windows NT and Windows 95 and NT are all given; otherwise every field
    /// keeps its default (the choice text itself).
    void setTranslations(const FieldTranslations &current);
    /// The eighteen fields as they stand.
    FieldTranslations translations() const;

    QLineEdit *field(int index) const { return m_fields.at(size_t(index)); }
    QPushButton *OkBtn() const { return m_ok; }

private:
    std::array<QLineEdit *, 18> m_fields{};
    QPushButton *m_ok;
};
