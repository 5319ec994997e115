/*
 * Checks FieldBinder<Record> on a small form with one widget for each kind of binding. The binder
 * reaches its record through a getter and calls a report callback after each edit it writes.
 * fill() pushes a whole record into the widgets without writing anything back. Edits then write
 * single fields through the getter, or through a text writer when one is set.
 */
#include "shell/FieldBinder.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Record
{
    QString name;
    QString notes;
    QStringList lines;
    bool flag = false;
    int kind = 0;
    QString status;
    int option = 0;
};

} // namespace

// The binder shared by the Site Builder's and App Info's pages: what a fill
// shows, what an edit writes back, and that a fill writes nothing.
class TestFieldBinder : public QObject
{
    Q_OBJECT

private slots:
    void fillShowsTheRecordAndWritesNothing();
    void editsWriteTheFieldAndReport();
    void textWriterTakesTextEdits();
    void loadedValueLongerThanTheLimitShowsWhole();
    void linesDropTheEmptyLastLine();
    void choiceOutsideTheListIsShownUntilTheNextFill();
    void optionsMayShowNoChoice();

private:
    // Fields initialise in declaration order, so the binder is built with its getter and report
    // callback before any widget is bound, and each widget is created as a child of owner.
    struct Form
    {
        Record record;
        int reports = 0;
        // The getter hands out this form's record, and the callback counts edits in reports, which
        // the checks read.
        FieldBinder<Record> binder{&owner, [this]() -> Record & { return record; }, [this] { ++reports; }};
        QWidget owner;
        // The 5 is the line edit's length limit, checked in
        // loadedValueLongerThanTheLimitShowsWhole.
        QLineEdit *name = binder.bindLine(new QLineEdit(&owner), &Record::name, 5);
        QPlainTextEdit *notes = binder.bindText(new QPlainTextEdit(&owner), &Record::notes);
        QPlainTextEdit *lines = binder.bindLines(new QPlainTextEdit(&owner), &Record::lines);
        QCheckBox *flag = binder.bindCheck(new QCheckBox(&owner), &Record::flag);
        QRadioButton *kind0 = binder.bindChoice(new QRadioButton(&owner), &Record::kind, 0);
        QRadioButton *kind1 = binder.bindChoice(new QRadioButton(&owner), &Record::kind, 1);
        QComboBox *status =
            binder.bindChoices(new QComboBox(&owner), &Record::status, {u"New"_s, u"Update"_s});
        QRadioButton *option1 = binder.bindOption(
            new QRadioButton(&owner), [](const Record &r) { return r.option == 1; },
            [](Record &r) { r.option = 1; });
        QRadioButton *option2 = binder.bindOption(
            new QRadioButton(&owner), [](const Record &r) { return r.option == 2; },
            [](Record &r) { r.option = 2; });
    };
};

void TestFieldBinder::fillShowsTheRecordAndWritesNothing()
{
    Form form;
    const Record shown{u"Ann"_s, u"one\r\ntwo\rthree"_s, {u"a"_s, u"b"_s}, true, 1, u"Update"_s, 2};
    form.binder.fill(shown);
    QCOMPARE(form.name->text(), QStringLiteral("Ann"));
    // CR LF and a lone CR in the record both show as plain line breaks in the editor.
    QCOMPARE(form.notes->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QCOMPARE(form.lines->toPlainText(), QStringLiteral("a\nb"));
    QVERIFY(form.flag->isChecked());
    QVERIFY(form.kind1->isChecked() && !form.kind0->isChecked());
    QCOMPARE(form.status->currentText(), QStringLiteral("Update"));
    QVERIFY(form.option2->isChecked() && !form.option1->isChecked());
    // The controls' change signals ran while they were filled: nothing reached the record.
    QCOMPARE(form.reports, 0);
    QVERIFY(form.record.name.isEmpty() && form.record.lines.isEmpty() && !form.record.flag);
    QCOMPARE(form.record.kind, 0);
    QVERIFY(!form.binder.loading());
}

void TestFieldBinder::editsWriteTheFieldAndReport()
{
    Form form;
    form.name->setText(QStringLiteral("Bo"));
    form.notes->setPlainText(QStringLiteral("x\ny"));
    form.flag->setChecked(true);
    form.kind1->setChecked(true);
    form.status->setCurrentIndex(1);
    QCOMPARE(form.record.name, QStringLiteral("Bo"));
    // Line breaks are written back as CR LF, the reverse of the conversion that fill makes.
    QCOMPARE(form.record.notes, QStringLiteral("x\r\ny"));
    QVERIFY(form.record.flag);
    QCOMPARE(form.record.kind, 1);
    QCOMPARE(form.record.status, QStringLiteral("Update"));
    // One report for each edited control: name, notes, flag, kind and status.
    QCOMPARE(form.reports, 5);
    // Clearing the other radio button of a group is no edit of its own.
    form.kind0->setChecked(true);
    QCOMPARE(form.record.kind, 0);
    QCOMPARE(form.reports, 6);
}

void TestFieldBinder::textWriterTakesTextEdits()
{
    Form form;
    QList<QPair<QString Record::*, QString>> written;
    // With a writer set, text edits from the line edit and the combo box go to it with the member
    // pointer instead of into the record.
    form.binder.setTextWriter([&written](QString Record::*field, const QString &value) {
        written.append({field, value});
    });
    form.name->setText(QStringLiteral("Cy"));
    form.status->setCurrentIndex(1);
    QCOMPARE(written.size(), 2);
    QVERIFY(written[0].first == &Record::name && written[0].second == QStringLiteral("Cy"));
    QVERIFY(written[1].first == &Record::status && written[1].second == QStringLiteral("Update"));
    QVERIFY(form.record.name.isEmpty()); // the writer decides where the value goes
    QCOMPARE(form.reports, 2);
}

void TestFieldBinder::loadedValueLongerThanTheLimitShowsWhole()
{
    Form form;
    Record shown;
    shown.name = QStringLiteral("Abcdefgh");
    form.binder.fill(shown);
    // The fill shows all eight characters although the limit is five, and it puts the cursor at
    // the start.
    QCOMPARE(form.name->text(), shown.name);
    QCOMPARE(form.name->cursorPosition(), 0);
    // Once the text is within the limit again, the limit holds for what is typed.
    form.name->setText(QStringLiteral("Abc"));
    QCOMPARE(form.name->maxLength(), 5);
    form.name->setText(QStringLiteral("Abcdefgh"));
    // setText cuts to maxLength, so the record gets the first five characters.
    QCOMPARE(form.name->text(), QStringLiteral("Abcde"));
    QCOMPARE(form.record.name, QStringLiteral("Abcde"));
}

void TestFieldBinder::linesDropTheEmptyLastLine()
{
    const struct
    {
        const char *typed;
        QStringList stored;
    } cases[] = {
        {"", {}},        {"a\nb\n", {u"a"_s, u"b"_s}}, {"a\n\n", {u"a"_s, QString()}}, {"\n", {QString()}},
        {"a", {u"a"_s}},
    };
    // Each case gets a fresh Form. Only one trailing empty line is dropped: two newlines after a
    // store a and one empty entry, and a lone newline stores one empty entry.
    for (const auto &c : cases) {
        Form form;
        form.lines->setPlainText(QString::fromLatin1(c.typed));
        QCOMPARE(form.record.lines, c.stored);
    }
}

void TestFieldBinder::choiceOutsideTheListIsShownUntilTheNextFill()
{
    Form form;
    Record shown;
    shown.status = QStringLiteral("Beta");
    form.binder.fill(shown);
    // A value not among the choices is added as a third item so it can be shown.
    QCOMPARE(form.status->count(), 3);
    QCOMPARE(form.status->currentText(), QStringLiteral("Beta"));
    shown.status = QStringLiteral("New");
    form.binder.fill(shown);
    QCOMPARE(form.status->count(), 2);
    // The next fill with a listed value removes the added item again.
    QCOMPARE(form.status->currentIndex(), 0);
    shown.status.clear();
    form.binder.fill(shown);
    // An empty value selects no item.
    QCOMPARE(form.status->currentIndex(), -1);
}

void TestFieldBinder::optionsMayShowNoChoice()
{
    Form form;
    Record shown;
    shown.option = 1;
    form.binder.fill(shown);
    QVERIFY(form.option1->isChecked());
    shown.option = 0;
    form.binder.fillOptions(shown);
    // fillOptions sets the option buttons from the record, here to neither, without reporting.
    QVERIFY(!form.option1->isChecked() && !form.option2->isChecked());
    QCOMPARE(form.reports, 0);
    // A click chooses; setting the button from the program does not.
    form.option2->setChecked(true);
    // Unlike the choice buttons, where setChecked does write, an option changes only by a click.
    QCOMPARE(form.record.option, 0);
    form.option2->click();
    QCOMPARE(form.record.option, 2);
    QCOMPARE(form.reports, 1);
}

QTEST_MAIN(TestFieldBinder)
#include "tst_field_binder.moc"
