// What the program makes of text and bytes from outside before it keeps or
// shows them: control characters made visible, answers kept in part, form
// addresses encoded as a browser sends them, FTP names that climb out of
// their folder told apart.

#include "platform/AnswerBuffer.h"
#include "platform/FtpClient.h"
#include "platform/HttpClient.h"
#include "platform/VisibleText.h"
#include "platform/LineList.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(VisibleText, ControlCharactersShowAsHexAndNothingElseChanges)
{
    struct Case
    {
        QString text;
        const char *shown;
        const char *document; // the same kept as a document line
    };
    const Case cases[] = {
        {q("plain caf\u00e9 \u20ac \\x41"), "plain caf\u00e9 \u20ac \\x41", "plain caf\u00e9 \u20ac \\x41"},
        {q("\x1b]0;owned\x07 \x1b[2J"), "\\x1b]0;owned\\x07 \\x1b[2J", "\\x1b]0;owned\\x07 \\x1b[2J"},
        {q("a\tb\r\nc"), "a\\x09b\\x0d\\x0ac", "a\tb\\x0d\\x0ac"},
        {QString(QChar(0)) + q("\x7f") + QChar(0x9b) + QChar(0x80) + QChar(0x9f) + QChar(0xa0),
         "\\x00\\x7f\\x9b\\x80\\x9f\u00a0", "\\x00\\x7f\\x9b\\x80\\x9f\u00a0"},
        {QString(), "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(VisibleText::of(c.text), q(c.shown));
        EXPECT_EQ(VisibleText::ofDocumentLine(c.text), q(c.document));
        // Shown once more, shown text stays as it is.
        EXPECT_EQ(VisibleText::of(VisibleText::of(c.text)), q(c.shown));
    }
}

TEST(VisibleText, ListsKeepNoRawControlCharacter)
{
    LineList log;
    LineList document(LineList::Content::Document);
    for (LineList *list : {&log, &document})
        list->append(q("\x1b[2J\tx"));
    EXPECT_EQ(log.lines(), QStringList{q("\\x1b[2J\\x09x")});
    EXPECT_EQ(document.lines(), QStringList{q("\\x1b[2J\tx")});
}

TEST(AnswerBuffer, KeepsTheStartAndRefusesPastTheMaximum)
{
    AnswerBuffer buffer(10, 25);
    EXPECT_TRUE(buffer.append("0123456", 7));
    EXPECT_FALSE(buffer.cut());
    EXPECT_TRUE(buffer.append("789abcdef", 9));
    EXPECT_EQ(buffer.bytes(), QByteArray("0123456789"));
    EXPECT_TRUE(buffer.cut());
    EXPECT_TRUE(buffer.append("012345678", 9)); // 25: at the maximum
    EXPECT_FALSE(buffer.append("x", 1));
    EXPECT_EQ(buffer.received(), 26);
    EXPECT_EQ(buffer.bytes().size(), 10);
    EXPECT_TRUE(buffer.announced(25));
    EXPECT_FALSE(buffer.announced(26));
    buffer.clear();
    EXPECT_TRUE(buffer.bytes().isEmpty());
    EXPECT_FALSE(buffer.cut());
    EXPECT_TRUE(buffer.append("abc", 3));
    // Without a maximum any length is taken; nothing is kept past the start.
    AnswerBuffer unbounded(0, 0);
    EXPECT_TRUE(unbounded.announced(qint64(1) << 40));
    EXPECT_TRUE(unbounded.append("abc", 3));
    EXPECT_TRUE(unbounded.bytes().isEmpty());
}

TEST(HttpAddress, WhatCannotStandInARequestLineIsPercentEncoded)
{
    struct Case
    {
        QString address;
        const char *sent;
    };
    const Case cases[] = {
        {q("http://h/add?name=My Tool&v=1.0"), "http://h/add?name=My%20Tool&v=1.0"},
        {q("  http://h/a b/c\t\r\n"), "http://h/a%20b/c"},
        {q("http://h/x?q=\"<{`}>\""), "http://h/x?q=%22%3C%7B%60%7D%3E%22"},
        {q("http://h/caf\u00e9?a=\u20ac"), "http://h/caf%E9?a=%80"},
        {q("http://h/a?b=%20&c=#d"), "http://h/a?b=%20&c=#d"},
        // Inside, control characters stay: the client refuses the address.
        {q("http://h/li\nne\t\x7f?a"), "http://h/li\nne\t\x7f?a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(HttpClient::encodedAddress(c.address), q(c.sent));
    }
}

TEST(FtpRemoteName, ParentSegmentsAreToldApartFromNamesWithDots)
{
    for (const char *name : {"../x", "a/../b", "..", "a/..", "a\\..\\b", "/../etc/passwd"})
        EXPECT_TRUE(FtpClient::hasParentSegment(q(name))) << name;
    for (const char *name : {"incoming/tool.zip", "..x", "a/...", "x../y", "./a", ""})
        EXPECT_FALSE(FtpClient::hasParentSegment(q(name))) << name;
}
