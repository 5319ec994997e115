#pragma once

#include "platform/HttpClient.h"

#include <QObject>
#include <QString>

class TGWide;

/// The data file update: downloads the maker's engine archive, unpacks it
/// into the update directory and copies its files over the engine data
/// ("Sites.dat" first, ".cat" files into `cat`, the rest into `sites`). The
/// dialog (`Tgeteng`) and `sendora-cli update-data` show what it reports.
///
/// Nothing of the engine data is touched until the whole archive is known to
/// be good: the download must end with a 2xx answer and all its bytes, the
/// archive must open, and every member must read back with its checksum. A
/// failure at any of these steps leaves the engine data as it was and the
/// update directory empty. Members are unpacked without their folders and by
/// plain names only (ZipReader), so the archive writes nowhere but the update
/// directory.
class DataFileUpdate : public QObject
{
    Q_OBJECT

public:
    explicit DataFileUpdate(const TGWide &global, QObject *parent = nullptr);

    /// The user agent of the download.
    static QString userAgent() { return QStringLiteral("Linkvane"); }

    /// The address of the archive (UPDATEURL).
    void setAddress(const QString &url) { m_address = url; }
    const QString &address() const { return m_address; }
    /// The proxy of the settings (`PROXY`, `PORT`): used when the host has at
    /// least 4 characters. A port that is not a whole number from 0 to 65535
    /// leaves the download without the proxy and returns the message to show.
    QString setProxy(const QString &proxy, const QString &port);
    /// The client of the download (tests lead it to loopback).
    HttpClient &httpClient() { return m_http; }
    /// The largest archive downloaded (UPDATEMAXBYTES): a longer download
    /// fails when it passes this size, or at once when announced longer.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }

    /// Deletes every file directly in the update directory.
    void ClearUpdateDir();
    /// The update directory's "snsites.zip".
    QString archiveFile() const;

    enum class Outcome
    {
        Installed,
        Failed,
        Cancelled,
    };
    /// "Start Update": download, unpack, copy, clean up.
    Outcome Run();
    /// Ends the download in progress (Run then returns Cancelled).
    void cancel();
    /// Set when the copy step has finished.
    bool updateDone() const { return m_updateDone; }
    /// Why Run failed, in plain words.
    const QString &errorMessage() const { return m_error; }

    /// The copy step: the update directory's files over the engine data.
    /// Throws FileError when a file cannot be read or written.
    void CopyUpdateFiles();

    /// The expected size while it is not known.
    static constexpr qint64 UnknownSize = 2147483647;

signals:
    void statusChanged(const QString &text);
    /// The progress bar: its range, then its position.
    void progressRangeChanged(int minimum, int maximum);
    void progressChanged(int position);
    /// The "% Complete" figure.
    void percentChanged(int percent);

private:
    bool download();
    bool unzip();
    void status(const QString &text);
    void resetBar(int minimum, int maximum, int position);
    void stepBar();
    Outcome fail(const QString &message);

    const TGWide &m_global;
    HttpClient m_http;
    QString m_address;
    qint64 m_maxBytes = 64 * 1024 * 1024;
    qint64 m_expectedSize = UnknownSize;
    bool m_cancelled = false;
    bool m_updateDone = false;
    QString m_error;
    int m_barMinimum = 0;
    int m_barMaximum = 100;
    int m_barPosition = 0;
};
