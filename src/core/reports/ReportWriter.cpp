#include "ReportWriter.h"

#include "ReportImages.h"
#include "submission/RunMonitor.h"

#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/RegionalFormats.h"
#include "platform/VisibleText.h"
#include "platform/WebAddress.h"
#include "store/DataTree.h"
#include "store/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Text as page content or as a quoted attribute value. Besides the four
// characters that would end an element or an attribute, every character
// beyond ASCII becomes a numeric reference: the page then holds only ASCII
// and shows a name such as "Café ™" as typed in any browser, with no charset
// declared and whatever the browser assumes for a local file.
void appendEscaped(QString &out, QStringView text, bool keepTabs = false)
{
    // Text from outside shows its control characters visibly: none reaches
    // the page raw (a document keeps the tabs that indent it).
    if (std::any_of(text.begin(), text.end(), [keepTabs](QChar c) {
            return VisibleText::isControl(c.unicode()) && !(keepTabs && c == u'\t');
        })) {
        appendEscaped(out, keepTabs ? VisibleText::ofDocumentLine(text) : VisibleText::of(text), keepTabs);
        return;
    }
    // Runs of characters that stand as they are go over whole.
    const QChar *const end = text.data() + text.size();
    const QChar *run = text.data();
    for (const QChar *at = run; at != end; ++at) {
        const char16_t c = at->unicode();
        if (c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"')
            continue;
        out.append(run, at - run);
        switch (c) {
        case u'&':
            out.append(QLatin1String("&amp;"));
            break;
        case u'<':
            out.append(QLatin1String("&lt;"));
            break;
        case u'>':
            out.append(QLatin1String("&gt;"));
            break;
        case u'"':
            out.append(QLatin1String("&quot;"));
            break;
        default: {
            char32_t codePoint = c;
            if (QChar::isHighSurrogate(c) && at + 1 != end && at[1].isLowSurrogate())
                codePoint = QChar::surrogateToUcs4(c, (++at)->unicode());
            out.append(QLatin1String("&#"));
            out.append(QString::number(codePoint));
            out.append(QLatin1Char(';'));
        }
        }
        run = at + 1;
    }
    out.append(run, end - run);
}

QString escaped(QStringView text, bool keepTabs = false)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    appendEscaped(out, text, keepTabs);
    return out;
}

// Set on the body of every page: a long line with no blank in it (post data,
// an address) wraps at the window's edge instead of widening the page.
const QString WrapStyle = QStringLiteral(R"( style="overflow-wrap: anywhere")");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Every line ends in CR LF, the last one too. The bytes are made in one
// piece of memory of the page's size: a main page of a hundred sites is
// some 170 KB, and every fresh page of memory costs a fault.
QByteArray pageBytes(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const QString &line : lines) {
        AnsiText::appendEncoded(bytes, line);
        bytes.append("\r\n", 2);
    }
    return bytes;
}

void savePage(const QString &path, const QStringList &lines)
{
    DataFiles::writeReport(path, pageBytes(lines));
}

// The folder of `name` inside `parent`: an existing one whose name differs
// only in letter case is taken, as names in the data tree are matched.
QString folderIn(const QString &parent, const QString &name)
{
    const QStringList existing = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &folder : existing) {
        if (folder.compare(name, Qt::CaseInsensitive) == 0)
            return parent + folder;
    }
    return parent + name;
}

// The response document of an HTTP post is whatever the site sent: it is put
// into the page as the source of a sandboxed inline frame. The frame shows
// the site's page as it looked, but runs none of its scripts, submits no form,
// cannot navigate the report and, having an origin of its own, cannot read the
// report's folder or any other local file. The document is escaped as an
// attribute value and keeps one page line per line of the response.
QStringList responseFrame(const QStringList &document)
{
    QStringList lines;
    if (document.isEmpty())
        return lines;
    for (const QString &line : document)
        lines.append(escaped(line, true));
    lines.first().prepend(QStringLiteral(
        R"(<iframe sandbox="" title="Site response" style="box-sizing: border-box; width: 100%; height: 480px" )"
        R"(srcdoc=")"));
    lines.last().append(QStringLiteral(R"("></iframe>)"));
    return lines;
}

} // namespace

ReportWriter::ReportWriter(const DataTree &tree, const Workspace &workspace, const RunMonitor &monitor)
    : m_tree(tree), m_workspace(workspace), m_monitor(monitor)
{
}

QString ReportWriter::RunStamp(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString stamp = QString::number(date.year());
    for (const int part : {date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()})
        stamp += (part < 10 ? QStringLiteral("-0") : QStringLiteral("-")) + QString::number(part);
    return stamp;
}

QString ReportWriter::FileLink(const QString &path)
{
    return WebAddress::fromLocalPath(path).toString(QUrl::FullyEncoded);
}

QString ReportWriter::footerText()
{
    return QStringLiteral("This report was written by Sendora.");
}

QString ReportWriter::applicationName() const
{
    return m_workspace.application.name;
}

QString ReportWriter::sitePagePath(const QString &site, const QString &kind) const
{
    return m_runFolder + QLatin1Char('/') + site + QStringLiteral(" _") + kind + QStringLiteral(".htm");
}

void ReportWriter::BeginReport()
{
    // Pages of a run that ended on another error are done with.
    m_pages.settle();
    m_pagesBehind = false;
    const QDateTime started = Clock::now();
    m_runDate = RegionalFormats::shortDate(started.date());
    m_timeStarted = RegionalFormats::longTime(started.time());
    m_timeCompleted = m_timeStarted;
    m_successCount = 0;
    m_failureCount = 0;

    const QString images = m_tree.imagesDirectory();
    // The references are attribute values with their quotes, ready for the pages.
    m_logoReference = quoted(escaped(FileLink(DataFiles::resolve(images + ReportImages::logo()))));
    m_backgroundReference =
        quoted(escaped(FileLink(DataFiles::resolve(images + ReportImages::background()))));

    // Two runs started within the same millisecond would share a folder and
    // overwrite each other's pages: the later one takes the next free name.
    m_applicationFolder = folderIn(m_tree.reportsDirectory(), applicationName());
    const QString stamp = RunStamp(started);
    m_runFolder = m_applicationFolder + QLatin1Char('/') + stamp;
    for (int n = 2; QFileInfo::exists(m_runFolder); ++n)
        m_runFolder = m_applicationFolder + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(n);
    m_folderIsOurs = DataFiles::makeFolder(m_runFolder) == 0;
    m_pageNames.clear();

    m_mainPagePath = m_runFolder + QStringLiteral("/MainReport.htm");
    m_mainPageLink = FileLink(m_mainPagePath);
    m_logPagePath = m_runFolder + QStringLiteral("/LogReport.htm");
    m_logPageLink = FileLink(m_logPagePath);
    m_finalSubsList.clear();
    m_siteResults.clear();
    m_runApplication = applicationName();
    m_runVersion = m_workspace.application.VERSION;
}

void ReportWriter::AddSiteResult(const QString &site, SiteResult result)
{
    m_siteResults.append({site, result});
}

RunFigures ReportWriter::figures() const
{
    RunFigures figures;
    for (const SiteRecord &record : m_siteResults)
        figures.add(record.result);
    return figures;
}

QStringList ReportWriter::printHeading() const
{
    if (m_runDate.isEmpty())
        return {};
    QString application = m_runApplication;
    if (!m_runVersion.isEmpty())
        application += QLatin1Char(' ') + m_runVersion;
    return {application + QStringLiteral(" - Submission Log"),
            QStringLiteral("Run of ") + m_runDate + QStringLiteral(", started ") + m_timeStarted +
                QStringLiteral(" - Sendora " SENDORA_VERSION)};
}

QStringList ReportWriter::pageHeader(const QString &title, const QString &heading) const
{
    const QDateTime moment = Clock::now();
    QStringList page = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>") + escaped(title) + QStringLiteral(" </title>"),
        QStringLiteral("</head>"),
        QStringLiteral(R"(<body leftmargin="0" bgcolor="#FFFFFF")") + WrapStyle + QLatin1Char('>'),
        QStringLiteral("<p><img src=") + m_logoReference +
            QStringLiteral(R"( alt=".jpg" WIDTH="180" HEIGHT="60"></p>)"),
        QStringLiteral(R"(<table border="0" cellpadding="2" width="581" cellspacing="0">)"),
        QStringLiteral("  <tr>"),
        QStringLiteral(
            R"(    <td width="577" bgcolor="#000080" colspan="2"><p align="right"><font face="Arial" )"
            R"(color="#FFFFFF"><strong>)") +
            escaped(heading) + QStringLiteral(" Log:</strong></font></td>"),
        QStringLiteral("  </tr>"),
    };
    const auto row = [&page](const QString &label, const QString &value) {
        page << QStringLiteral("  <tr>")
             << QStringLiteral(
                    R"(    <td width="287" align="right"><font face="Arial" color="#000080"><small>)") +
                    label + QStringLiteral(":</small></font></td>")
             << QStringLiteral(R"(    <td width="290"><small><font face="Arial">)") + escaped(value) +
                    QStringLiteral("</font></small></td>")
             << QStringLiteral("  </tr>");
    };
    row(QStringLiteral("Date"), RegionalFormats::shortDate(moment.date()));
    row(QStringLiteral("Time"), RegionalFormats::longTime(moment.time()));
    row(QStringLiteral("Application"), applicationName());
    page << QStringLiteral("  <tr>")
         << QStringLiteral(
                R"(    <td width="577" colspan="2" bgcolor="#000080"><p align="right"><a href=")") +
                escaped(m_mainPageLink) +
                QStringLiteral(R"("><font face="Arial" color="#FFFFFF"><strong>&lt;&lt;)")
         << QStringLiteral("Back to Main</strong></font></a></td>") << QStringLiteral("  </tr>")
         << QStringLiteral("</table>");
    return page;
}

QString ReportWriter::logLine(const QString &text, const QString &time) const
{
    // A run logs thousands of lines: each is made in one piece of memory.
    static constexpr QLatin1String Start(R"(<p><small><font face="Arial">[)");
    static constexpr QLatin1String Between("] - ");
    static constexpr QLatin1String End("</font></small></p>");
    QString line;
    line.reserve(Start.size() + time.size() + Between.size() + text.size() + text.size() / 8 + End.size());
    line.append(Start);
    appendEscaped(line, time);
    line.append(Between);
    appendEscaped(line, text);
    line.append(End);
    return line;
}

QString ReportWriter::footerParagraph() const
{
    return QStringLiteral(R"(<p><small><font face="Arial" color="#400080">)") + escaped(footerText()) +
           QStringLiteral("</font></small></p>");
}

void ReportWriter::BeginSitePage(const QString &kind)
{
    m_xferMemo = pageHeader(kind, m_currentSite + kind);
}

void ReportWriter::AddLogLine(const QString &text)
{
    AddLogLine(text, Clock::now());
}

void ReportWriter::AddLogLine(const QString &text, const QDateTime &written)
{
    m_xferMemo.append(logLine(text, RegionalFormats::longTime(written.time())));
}

void ReportWriter::EndSitePage(const QString &kind, const QString &site)
{
    if (kind == QStringLiteral("HTTP"))
        m_xferMemo += responseFrame(m_monitor.xfer.lines());
    m_xferMemo << QStringLiteral(" ") << footerParagraph() << QStringLiteral("</body>")
               << QStringLiteral("</html>");
    QString path = sitePagePath(site, kind);
    if (m_folderIsOurs) {
        // The pages of the run's own folder are those written here: no look
        // at the disk for a name that differs in letter case.
        const QString name = QFileInfo(path).fileName();
        QString &written = m_pageNames[name.toCaseFolded()];
        if (written.isEmpty())
            written = name;
        path = m_runFolder + QLatin1Char('/') + written;
        if (m_pagesBehind) {
            // An earlier page that could not be saved ends the run here.
            m_pages.check();
            // The page is put into bytes where it is written, off this thread.
            m_pages.add([path, lines = m_xferMemo] { DataFiles::writeReportAs(path, pageBytes(lines)); });
        } else {
            DataFiles::writeReportAs(path, pageBytes(m_xferMemo));
        }
    } else {
        savePage(path, m_xferMemo);
        path = DataFiles::resolve(path);
    }
    // A page saved over one whose name differs in letter case keeps that name.
    m_finalSubsList.append({site + QLatin1Char(' ') + kind.toUpper(), FileLink(path), site, kind.toUpper()});
}

void ReportWriter::WriteLogReport()
{
    // The site pages are on the disk before the pages that link to them.
    m_pages.finish();
    const QString application = applicationName();
    QStringList page = pageHeader(application + QStringLiteral(" Log File"), application);
    // Every line carries the time at which it was added to the run log.
    const LineList &log = m_monitor.log;
    for (qsizetype i = 0; i < log.lines().size(); ++i)
        page.append(logLine(log.lines().at(i), RegionalFormats::longTime(log.times().at(i).time())));
    page << footerParagraph() << QStringLiteral("</body>") << QStringLiteral("</html>");
    savePage(m_logPagePath, page);
}

// Every site of the run with its result in words and in colour, and links to
// the pages written for it, under the heading "Site Results:".
QStringList ReportWriter::siteResultRows() const
{
    QStringList rows;
    const auto colour = [](SiteResult result) {
        switch (result) {
        case SiteResult::Succeeded:
            return QStringLiteral("#006400");
        case SiteResult::Failed:
            return QStringLiteral("#B00000");
        case SiteResult::Skipped:
            return QStringLiteral("#8A5A00");
        case SiteResult::NotAttempted:
            break;
        }
        return QStringLiteral("#505050");
    };
    rows << QStringLiteral("  <tr>")
         << QStringLiteral(
                R"(    <td width="546" colspan="3" bgcolor="#000080"><p align="right"><font face="Arial" )"
                R"(color="#FFFFFF"><strong>Site Results:</strong></font></td>)")
         << QStringLiteral("  </tr>");
    for (const SiteRecord &record : m_siteResults) {
        QString links;
        for (const SiteResponse &entry : m_finalSubsList) {
            if (entry.site == record.site)
                links += QStringLiteral(R"( <a href=")") + escaped(entry.link) +
                         QStringLiteral(R"("><font color="#0000FF">)") + escaped(entry.kind) +
                         QStringLiteral("</font></a>");
        }
        rows << QStringLiteral("  <tr>") << QStringLiteral(R"(    <td width="154"></td>)")
             << QStringLiteral(R"(    <td width="149" align="right"><small><font face="Arial">)") +
                    escaped(record.site) + QStringLiteral("</font></small></td>")
             << QStringLiteral(R"(    <td width="243"><small><font face="Arial" color=")") +
                    colour(record.result) + QStringLiteral(R"("><strong>)") + siteResultText(record.result) +
                    QStringLiteral("</strong></font><font face=\"Arial\">") + links +
                    QStringLiteral("</font></small></td>")
             << QStringLiteral("  </tr>");
    }
    return rows;
}

void ReportWriter::WriteMainReport()
{
    m_timeCompleted = RegionalFormats::longTime(Clock::now().time());
    WriteLogReport();

    const QString tr = QStringLiteral("  <tr>");
    const QString trEnd = QStringLiteral("  </tr>");
    const QString indentCell = QStringLiteral(R"(    <td width="154"></td>)");
    const QString labelCell = QStringLiteral(
        R"(    <td width="149" align="right"><font face="Arial" color="#000080"><small>%1:</small>)"
        R"(</font></td>)");
    const QString valueCell =
        QStringLiteral(R"(<td width="243"><small><font face="Arial">%1</font></small></td>)");
    const QStringList spacer = {tr, indentCell, QStringLiteral(R"(    <td width="149"></td>)"),
                                QStringLiteral(R"(    <td width="243"></td>)"), trEnd};

    QStringList page = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>Submission Report</title>"),
        QStringLiteral("</head>"),
        QStringLiteral(R"(<body topmargin="0" leftmargin="0" background=)") + m_backgroundReference +
            WrapStyle + QStringLiteral(">"),
        QStringLiteral("<blockquote>"),
        QStringLiteral("  <p><br>"),
        QStringLiteral("<img src=") + m_logoReference +
            QStringLiteral(R"( alt=".jpg" WIDTH="180" HEIGHT="60"></p>)"),
        QStringLiteral("</blockquote>"),
        QStringLiteral(R"(<table border="0" cellpadding="2" width="550" cellspacing="0">)"),
        tr,
        QStringLiteral(
            R"(    <td width="546" bgcolor="#000080" colspan="3"><p align="right"><font face="Arial" )"
            R"(color="#FFFFFF"><strong>Submission Detail</strong></font></td>)"),
        trEnd,
    };
    // The six detail rows; the value cells are indented unevenly, as the
    // pages always were.
    const auto detail = [&](const QStringList &label, const QString &indent, const QString &value) {
        page << tr << indentCell << label << indent + valueCell.arg(escaped(value)) << trEnd;
    };
    const QString four = QStringLiteral("    ");
    detail({labelCell.arg(QStringLiteral("Date"))}, QString(), m_runDate);
    detail({labelCell.arg(QStringLiteral("Time Started"))}, four, m_timeStarted);
    detail({labelCell.arg(QStringLiteral("Time Completed"))}, QStringLiteral("     "), m_timeCompleted);
    detail({labelCell.arg(QStringLiteral("Application"))}, four, applicationName());
    if (m_dryRun)
        detail({labelCell.arg(QStringLiteral("Dry Run"))}, four,
               QStringLiteral("Nothing was sent: the pages show what each site would have received."));
    const QString countLabel =
        QStringLiteral(R"(    <td width="149" align="right"><font face="Arial" color="#000080">)");
    detail({countLabel, QStringLiteral("<small># of Successful Submissions</small></font></td>")}, four,
           QString::number(m_successCount));
    detail({countLabel, QStringLiteral("<small># of Failed Submissions</small></font></td>")}, four,
           QString::number(m_failureCount));
    if (!m_siteResults.isEmpty())
        page << spacer << siteResultRows();

    page << spacer;
    page << tr
         << QStringLiteral(
                R"(    <td width="546" colspan="3" bgcolor="#000080"><p align="right"><font face="Arial" )"
                R"(color="#FFFFFF"><strong>Submission Log</strong></font></td>)")
         << trEnd;
    page << tr << indentCell << QStringLiteral(R"(    <td width="392" colspan="2"><ul>)")
         << QStringLiteral(R"(      <li><a href=")") + escaped(m_logPageLink) +
                QStringLiteral(
                    R"("><small><font face="Arial" color="#0000FF"><u>View Submission Log</u></font>)"
                    R"(</small></a></li>)")
         << QStringLiteral("    </ul>") << QStringLiteral("    </td>") << trEnd;
    page << spacer;
    page << tr
         << QStringLiteral(
                R"(    <td width="546" colspan="3" bgcolor="#000080"><p align="right"><strong><font )"
                R"(face="Arial" color="#FFFFFF">Site Responses:</font></strong></td>)")
         << trEnd;
    for (const SiteResponse &entry : std::as_const(m_finalSubsList)) {
        page << tr << indentCell << QStringLiteral(R"(    <td width="392" colspan="2"><ul>)")
             << QStringLiteral(R"(       <li><a href=")") + escaped(entry.link) +
                    QStringLiteral(R"("><font face="Arial" color="#0000FF"><u><small>)") +
                    escaped(entry.label) + QStringLiteral("</small></u></font></a></li>")
             << QStringLiteral("    </ul>") << QStringLiteral("    </td>") << trEnd;
    }
    page << tr << indentCell
         << QStringLiteral(
                R"(    <td width="392" colspan="2"><small><font face="Arial" color="#400080"><small>)"
                R"(*E-Mail Note: )")
         << QStringLiteral(
                "    that a successful e-mail only means that the e-mail was sent. However there are many")
         << QStringLiteral("    circumstances that can cause the mail not to be delivered which are beyond "
                           "the control of")
         << QStringLiteral("    Sendora.</small></font></small>") << QStringLiteral(" ") << footerParagraph()
         << QStringLiteral("</td>") << trEnd;
    page << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    savePage(m_mainPagePath, page);
}
