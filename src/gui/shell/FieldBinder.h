#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

/// Ties controls to the fields of one record: `fill` shows a record in every
/// bound control, and each edit of a control writes its value into the field
/// and reports the change. While the controls are filled, their change
/// signals write and report nothing.
///
/// An edit goes to the record that `record` returns. A window whose store
/// keeps the record (and marks it changed) hands its own writer for text
/// fields to `setTextWriter`. After an edit the binding's own step runs, or
/// the binder's `changed` step where the binding has none.
template <class Record> class FieldBinder
{
public:
    using Step = std::function<void()>;

    FieldBinder(QObject *context, std::function<Record &()> record, Step changed = {})
        : m_context(context), m_record(std::move(record)), m_changed(std::move(changed))
    {
    }
    // The controls may outlive the binder (they are deleted with their
    // window): from then on their signals reach it no more.
    ~FieldBinder()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    FieldBinder(const FieldBinder &) = delete;
    FieldBinder &operator=(const FieldBinder &) = delete;

    /// Text fields are written through `writer` instead of straight into the record.
    void setTextWriter(std::function<void(QString Record::*, const QString &)> writer)
    {
        m_textWriter = std::move(writer);
    }

    /// True while the controls are being filled.
    bool loading() const { return m_loading; }

    /// Marks the controls as being filled for the scope's lifetime (nested
    /// scopes keep the outer mark).
    class Loading
    {
    public:
        explicit Loading(FieldBinder &binder) : m_binder(binder), m_before(binder.m_loading)
        {
            binder.m_loading = true;
        }
        ~Loading() { m_binder.m_loading = m_before; }
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;

    private:
        FieldBinder &m_binder;
        bool m_before;
    };

    /// Shows `shown` in every bound control.
    void fill(const Record &shown)
    {
        const Loading loading(*this);
        for (const auto &load : std::as_const(m_loaders))
            load(shown);
        fillOptions(shown);
    }

    /// Shows `shown` in the option buttons only (see `bindOption`).
    void fillOptions(const Record &shown)
    {
        const Loading loading(*this);
        for (const auto &load : std::as_const(m_optionLoaders))
            load(shown);
    }

    /// A line edit. With a `maxLength`, a loaded value longer than the limit
    /// is shown whole; the limit applies to what is typed.
    QLineEdit *bindLine(QLineEdit *edit, QString Record::*field, int maxLength = 0, Step then = {})
    {
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        m_connections.append(QObject::connect(edit, &QLineEdit::textChanged, m_context,
                                              [this, edit, field, maxLength, then](const QString &text) {
                                                  if (maxLength > 0 && text.size() <= maxLength)
                                                      edit->setMaxLength(maxLength);
                                                  if (!m_loading)
                                                      writeText(field, text, then);
                                              }));
        m_loaders.append([edit, field, maxLength](const Record &shown) {
            const QString &text = shown.*field;
            if (maxLength > 0)
                edit->setMaxLength(std::max<int>(maxLength, int(text.size())));
            edit->setText(text);
            edit->setCursorPosition(0); // a value too long for its field shows its beginning
        });
        return edit;
    }

    QCheckBox *bindCheck(QCheckBox *box, bool Record::*field, Step then = {})
    {
        m_connections.append(
            QObject::connect(box, &QCheckBox::toggled, m_context, [this, field, then](bool checked) {
                if (m_loading)
                    return;
                m_record().*field = checked;
                report(then);
            }));
        m_loaders.append([box, field](const Record &shown) { box->setChecked(shown.*field); });
        return box;
    }

    /// A long text: the record keeps its lines divided by CR LF.
    QPlainTextEdit *bindText(QPlainTextEdit *editor, QString Record::*field, Step then = {})
    {
        m_connections.append(
            QObject::connect(editor, &QPlainTextEdit::textChanged, m_context, [this, editor, field, then] {
                if (!m_loading)
                    writeText(field, editor->toPlainText().replace(u'\n', QLatin1String("\r\n")), then);
            }));
        m_loaders.append([editor, field](const Record &shown) {
            QString text = shown.*field;
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            editor->setPlainText(text.replace(u'\r', u'\n'));
        });
        return editor;
    }

    /// A list, one entry a line: a line end after the last line adds no
    /// empty entry.
    QPlainTextEdit *bindLines(QPlainTextEdit *editor, QStringList Record::*field, Step then = {})
    {
        m_connections.append(
            QObject::connect(editor, &QPlainTextEdit::textChanged, m_context, [this, editor, field, then] {
                if (m_loading)
                    return;
                const QString text = editor->toPlainText();
                QStringList lines;
                if (!text.isEmpty()) {
                    lines = text.split(u'\n');
                    if (lines.size() > 1 && lines.last().isEmpty())
                        lines.removeLast();
                }
                m_record().*field = lines;
                report(then);
            }));
        m_loaders.append(
            [editor, field](const Record &shown) { editor->setPlainText((shown.*field).join(u'\n')); });
        return editor;
    }

    /// One radio button of a group that stores `value` in `field`.
    QRadioButton *bindChoice(QRadioButton *radio, int Record::*field, int value, Step then = {})
    {
        m_connections.append(QObject::connect(radio, &QRadioButton::toggled, m_context,
                                              [this, field, value, then](bool checked) {
                                                  if (m_loading || !checked)
                                                      return;
                                                  m_record().*field = value;
                                                  report(then);
                                              }));
        m_loaders.append(
            [radio, field, value](const Record &shown) { radio->setChecked(shown.*field == value); });
        return radio;
    }

    /// A drop-down list of `choices`. A field holds whatever its file gives;
    /// a text outside the list is shown as an extra entry until the next fill.
    QComboBox *bindChoices(QComboBox *combo, QString Record::*field, const QStringList &choices,
                           Step then = {})
    {
        combo->addItems(choices);
        m_connections.append(QObject::connect(
            combo, &QComboBox::currentIndexChanged, m_context, [this, combo, field, then](int index) {
                if (!m_loading)
                    writeText(field, index < 0 ? QString() : combo->itemText(index), then);
            }));
        m_loaders.append([combo, field, choices](const Record &shown) {
            while (combo->count() > choices.size())
                combo->removeItem(combo->count() - 1);
            const QString &value = shown.*field;
            int index = int(choices.indexOf(value));
            if (index < 0 && !value.isEmpty()) {
                combo->addItem(value);
                index = combo->count() - 1;
            }
            combo->setCurrentIndex(index);
        });
        return combo;
    }

    /// A radio button that stands for a choice the record works out itself:
    /// `isChosen` says whether the record shows it, `choose` makes it the
    /// record's choice when the user clicks the button. The group may show
    /// no choice at all.
    QRadioButton *bindOption(QRadioButton *radio, std::function<bool(const Record &)> isChosen,
                             std::function<void(Record &)> choose, Step then = {})
    {
        m_connections.append(QObject::connect(radio, &QRadioButton::clicked, m_context, [this, choose, then] {
            if (m_loading)
                return;
            choose(m_record());
            report(then);
        }));
        m_optionLoaders.append([radio, isChosen](const Record &shown) {
            // Radio buttons of one group are cleared all at once only this way.
            radio->setAutoExclusive(false);
            radio->setChecked(isChosen(shown));
            radio->setAutoExclusive(true);
        });
        return radio;
    }

private:
    void report(const Step &then) const
    {
        if (then)
            then();
        else if (m_changed)
            m_changed();
    }

    void writeText(QString Record::*field, const QString &text, const Step &then)
    {
        if (m_textWriter)
            m_textWriter(field, text);
        else
            m_record().*field = text;
        report(then);
    }

    QObject *m_context;
    std::function<Record &()> m_record;
    Step m_changed;
    std::function<void(QString Record::*, const QString &)> m_textWriter;
    bool m_loading = false;
    QList<QMetaObject::Connection> m_connections;
    QList<std::function<void(const Record &)>> m_loaders;
    QList<std::function<void(const Record &)>> m_optionLoaders;
};
