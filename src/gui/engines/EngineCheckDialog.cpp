/*
 * Runs the engine checker and shows its results. BeginCheckingClick runs CheckAll while the dialog
 * is busy, with the editor swapped for a wait panel and most controls disabled. It then lists each
 * fault in three columns and opens the first fault's script. LoadSelectedScriptClick and
 * SaveScriptClick move a listed script between the editor and its file. m_loadedFrom records which
 * file the editor's text belongs to, and it is passed to SaveQuestion, which can ask for
 * confirmation before the save. MassChangeClick takes a find and replace text from
 * MassChangeDialog, runs it, then rescans. The checker's progress callback repaints the window at
 * most once every RepaintMs, plus once at the end. Escape and close events are ignored.
 */
#include "EngineCheckDialog.h"

#include "MassChangeDialog.h"
#include "shell/Dialogs.h"
#include "shell/ElidedText.h"

#include "engines/EngineChecker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// How often the window repaints during a scan: often enough to show the
// progress, seldom enough to cost the scan nothing.
constexpr int RepaintMs = 40;

} // namespace

EngineCheckDialog::EngineCheckDialog(EngineLibrary &engines, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_engines(engines),
      m_checker(std::make_unique<EngineChecker>(engines)), m_errorList(new QTreeWidget(this)),
      m_fileName(new QLineEdit(this)), m_memo(new QPlainTextEdit(this)),
      m_editorArea(new QStackedWidget(this)), m_waitPanel(new QFrame(this)),
      m_waitCaption(new QLabel(QStringLiteral("Checking All Engines. Please Wait..."))),
      m_progress(new QProgressBar), m_begin(new QPushButton(QStringLiteral("Begin Checking"), this)),
      m_load(new QPushButton(QStringLiteral("Load Selected Script"), this)),
      m_save(new QPushButton(QStringLiteral("Save Script"), this)),
      m_massChange(new QPushButton(QStringLiteral("Mass Change"), this)),
      m_exit(new QPushButton(QStringLiteral("Exit"), this))
{
    setObjectName(QStringLiteral("EngineCheckForm"));
    setWindowTitle(QStringLiteral("Engine Checker"));

    m_errorList->setObjectName(QStringLiteral("ErrorList"));
    m_errorList->setColumnCount(3);
    m_errorList->setHeaderLabels(
        {QStringLiteral("Site"), QStringLiteral("Error"), QStringLiteral("Script File")});
    m_errorList->setRootIsDecorated(false);
    m_errorList->setUniformRowHeights(true);
    m_errorList->setAllColumnsShowFocus(true);
    // The columns keep their fixed widths (300, 500, 500) instead of the last one stretching, so
    // long paths scroll sideways.
    m_errorList->header()->setStretchLastSection(false);
    m_errorList->setColumnWidth(0, 300);
    m_errorList->setColumnWidth(1, 500);
    m_errorList->setColumnWidth(2, 500);
    // Disabled until the first scan; setBusy(false) enables it.
    m_errorList->setEnabled(false);
    m_fileName->setObjectName(QStringLiteral("FileNameEdit"));
    m_fileName->setReadOnly(true);
    m_memo->setObjectName(QStringLiteral("ScriptMemo"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Parented when added to the stacked widget; it is page 0, which setBusy returns to.
    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_fileName);
    editorLayout->addWidget(m_memo);
    m_waitPanel->setObjectName(QStringLiteral("WaitPanel"));
    m_waitPanel->setFrameShape(QFrame::Panel);
    m_waitPanel->setFrameShadow(QFrame::Raised);
    QFont bold = m_waitCaption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    m_waitCaption->setFont(bold);
    m_waitCaption->setAlignment(Qt::AlignCenter);
    m_progress->setObjectName(QStringLiteral("WaitProgress"));
    auto *waitLayout = new QVBoxLayout(m_waitPanel);
    waitLayout->addStretch();
    waitLayout->addWidget(m_waitCaption);
    waitLayout->addWidget(m_progress);
    waitLayout->addStretch();
    // The wait panel covers the file name box and the editor while it shows.
    m_editorArea->addWidget(editor);
    m_editorArea->addWidget(m_waitPanel);

    m_begin->setObjectName(QStringLiteral("BeginCheckingBtn"));
    m_load->setObjectName(QStringLiteral("LoadSelectedBtn"));
    m_save->setObjectName(QStringLiteral("SaveScriptBtn"));
    m_massChange->setObjectName(QStringLiteral("MassChangeBtn"));
    m_exit->setObjectName(QStringLiteral("ExitBtn"));
    // Stays off until a scan lists at least one fault.
    m_load->setEnabled(false);
    // Without auto-default, a focused button does not become the dialog's default, so Enter in the
    // list or editor presses no button.
    for (QPushButton *button : {m_begin, m_load, m_save, m_massChange, m_exit})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_begin);
    buttons->addWidget(m_load);
    buttons->addWidget(m_save);
    buttons->addWidget(m_massChange);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_errorList, 2);
    // The list and editor share the height 2:3.
    layout->addWidget(m_editorArea, 3);
    layout->addLayout(buttons);
    resize(820, 560);
    ElidedText::showWholeTextOnHover(this);

    connect(m_begin, &QPushButton::clicked, this, &EngineCheckDialog::BeginCheckingClick);
    connect(m_load, &QPushButton::clicked, this, &EngineCheckDialog::LoadSelectedScriptClick);
    connect(m_save, &QPushButton::clicked, this, &EngineCheckDialog::SaveScriptClick);
    connect(m_massChange, &QPushButton::clicked, this, &EngineCheckDialog::MassChangeClick);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
    // The double-click signal's item and column arguments are dropped; the slot reads the current
    // item instead.
    connect(m_errorList, &QTreeWidget::itemDoubleClicked, this, &EngineCheckDialog::LoadSelectedScriptClick);

    // Shared so every copy of the callback uses one timer. It starts invalid, so the first
    // callback always paints. With later calls 10, 25 and 45 ms after a paint, only the 45 ms one
    // paints; the `done == total` call always paints so the bar ends full.
    auto clock = std::make_shared<QElapsedTimer>();
    m_checker->setProgress([this, clock](int done, int total) {
        if (!clock->isValid() || clock->hasExpired(RepaintMs) || done == total) {
            showProgress(done, total);
            clock->start();
        }
    });
}

EngineCheckDialog::~EngineCheckDialog() = default;

void EngineCheckDialog::reject()
{
    // Escape does not close the checker: only "Exit" does.
}

void EngineCheckDialog::closeEvent(QCloseEvent *event)
{
    // Only "Exit" closes the checker; it ends the dialog without a close event.
    event->ignore();
}

// m_busy backs checking(). LoadSelectedBtn is only ever switched off here; its callers turn it
// back on when a scan finds faults.
void EngineCheckDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control : {static_cast<QWidget *>(m_begin), static_cast<QWidget *>(m_exit),
                             static_cast<QWidget *>(m_errorList), static_cast<QWidget *>(m_save),
                             static_cast<QWidget *>(m_massChange)})
        control->setEnabled(!busy);
    if (busy)
        m_load->setEnabled(false);
    m_editorArea->setCurrentWidget(busy ? static_cast<QWidget *>(m_waitPanel) : m_editorArea->widget(0));
    if (busy) {
        // Resets the bar to empty before the first callback arrives.
        m_progress->setRange(0, 1);
        m_progress->setValue(0);
        // Every busy state is left through setBusy(false), which pairs this with WaitCursorOff.
        Dialogs::WaitCursorOn();
    } else {
        Dialogs::WaitCursorOff();
    }
}

void EngineCheckDialog::showProgress(int done, int total)
{
    // A zero total would give range 0..0, which QProgressBar draws as a busy indicator. With total
    // 0, the range becomes 0..1 and value 0 shows an empty bar.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    // Paint only: the buttons wait until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void EngineCheckDialog::reportFileErrors(const QStringList &messages)
{
    // All messages go into one box, one per line; no box appears when there are none.
    if (!messages.isEmpty())
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, messages.join(QLatin1Char('\n')));
}

// Read back from the widget, so it matches what the list shows; each row is formed by
// ScriptFault::row.
QStringList EngineCheckDialog::errorRows() const
{
    QStringList rows;
    for (int i = 0; i < m_errorList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_errorList->topLevelItem(i);
        rows.append(ScriptFault{item->text(0), item->text(1), item->text(2)}.row());
    }
    return rows;
}

void EngineCheckDialog::BeginCheckingClick()
{
    setBusy(true);
    m_errorList->clear();
    clearEditor();
    EngineChecker::Scan scan;
    // When CheckAll fails, `scan` keeps its default value, so no faults are listed and no "No
    // Errors" message follows.
    const bool ran = Dialogs::Guarded([&] { scan = m_checker->CheckAll(); });
    clearEditor();
    for (const ScriptFault &fault : std::as_const(scan.faults)) {
        auto *item = new QTreeWidgetItem(m_errorList);
        item->setText(0, fault.site);
        item->setText(1, fault.error);
        item->setText(2, fault.path);
    }
    // Busy ends before any message box, so the wait panel and cursor are gone while a box shows.
    setBusy(false);
    reportFileErrors(scan.fileErrors);
    if (scan.faults.isEmpty()) {
        if (ran)
            Dialogs::ShowMessageBox(Dialogs::MessageKind::Information, QStringLiteral("No Errors found! :)"));
        return;
    }
    // Selecting the first fault and loading it opens the editor on the first failing script.
    m_errorList->setCurrentItem(m_errorList->topLevelItem(0));
    m_load->setEnabled(true);
    LoadSelectedScriptClick();
}

void EngineCheckDialog::LoadSelectedScriptClick()
{
    const QTreeWidgetItem *item = m_errorList->currentItem();
    // Reached from the button and from a double-click; it does nothing when the list is empty or
    // no row is current.
    if (m_errorList->topLevelItemCount() == 0 || !item)
        return;
    const QString path = item->text(2);
    clearEditor();
    // A file that cannot be read leaves its name in the box and the editor
    // empty; the editor then holds no file's text, and saving it asks first.
    m_fileName->setText(path);
    QString text;
    if (Dialogs::Guarded([&] { text = EngineChecker::LoadScript(path); })) {
        m_memo->setPlainText(text);
        // Set only after a successful read; clearEditor has already emptied it, so a failed read
        // leaves it empty.
        m_loadedFrom = path;
    }
}

void EngineCheckDialog::SaveScriptClick()
{
    // The path comes from the box rather than the list, so the save goes to the file shown even if
    // the selection has moved.
    const QString path = m_fileName->text();
    if (path.isEmpty())
        return;
    const QString text = m_memo->toPlainText();
    const QString question = EngineChecker::SaveQuestion(path, m_loadedFrom, text);
    // An empty question saves without asking; otherwise only Yes goes on.
    if (!question.isEmpty() && Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, question,
                                                       Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    if (Dialogs::Guarded([&] { m_checker->SaveScript(path, text); }))
        m_loadedFrom = path;
}

void EngineCheckDialog::clearEditor()
{
    m_memo->clear();
    m_fileName->clear();
    m_loadedFrom.clear();
}

void EngineCheckDialog::MassChangeClick()
{
    // Modal. Without a wanted replacement, nothing else happens.
    MassChangeDialog form(this);
    form.exec();
    if (!form.replaceWanted())
        return;
    setBusy(true);
    // Emptied so the editor does not keep the text of a file the change may rewrite.
    clearEditor();
    EngineChecker::MassChangeResult result;
    const bool ran =
        Dialogs::Guarded([&] { result = m_checker->MassChange(form.findText(), form.replacement()); });
    setBusy(false);
    reportFileErrors(result.fileErrors);
    // When the change fails, its file errors are still reported, but there is no "done" message
    // and no rescan.
    if (!ran)
        return;
    Dialogs::ShowMessageBox(Dialogs::MessageKind::Information, QStringLiteral("Mass Change Done!"));
    // The rescan refreshes the list to match the changed scripts.
    BeginCheckingClick();
}
