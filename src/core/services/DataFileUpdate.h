#pragma once

#include "platform/HttpClient.h"
#include "store/SettingsStore.h"

#include <QObject>
#include <QString>

#include <QSaveFile>

#include <functional>
#include <memory>

class DataTree;
struct ProgramSettings;

/// The data file update: downloads the maker's engine archive, unpacks it
/// into the update directory and copies its files over the engine data
/// ("Sites.dat" first, ".cat" files into `cat`, the rest into `sites`). The
/// dialog (`DataUpdateDialog`) and `sendora-cli update-data` show what it reports.
///
/// Nothing of the engine data is touched until the whole archive is known to
/// be good: the download must end with a 2xx answer and all its bytes, the
/// archive must carry the maker's signature ("snsites.zip.sig" beside it, an
/// Ed25519 signature checked against the update keys before anything is
/// unpacked), it must open, stay within the limits of an engine archive
/// (ZipReader::Limits, counted as it inflates) and every member must read
/// back with its checksum. Members are unpacked without their folders and by
/// plain names only (ZipReader) into a folder of their own in the update
/// directory. Then every place a file goes is checked, and the files are
/// moved into place one after the other, each old file put aside first; when
/// one cannot be moved, those already moved go back and the old ones return.
/// So a failure at any step leaves the engine data byte for byte as it was and
/// the update directory empty.
class DataFileUpdate : public QObject
{
    Q_OBJECT

public:
    explicit DataFileUpdate(const DataTree &tree, QObject *parent = nullptr);

    /// The user agent of the download.
    static QString userAgent() { return QStringLiteral("Linkvane"); }

    /// The address of the archive (UPDATEURL).
    void setAddress(const QString &url) { m_address = url; }
    const QString &address() const { return m_address; }
    /// The public keys of the signature (UPDATEKEY): raw 32-byte Ed25519
    /// keys in base64, separated by blanks. The keys the program was built
    /// with until it is called.
    void setUpdateKeys(const QString &keys) { m_keys = keys; }
    /// The address of the signature: the archive's with ".sig" after its path.
    QString signatureAddress() const;
    /// The proxy of the settings (`PROXY`, `PORT`): used when the host has at
    /// least 4 characters. A port that is not a whole number from 0 to 65535
    /// leaves the download without the proxy and returns the message to show.
    QString setProxy(const QString &proxy, const QString &port);
    /// The proxy of the settings with its login, as the form posts use it:
    /// setProxy(), then, when the proxy is used and has a user name, the
    /// password read from the credential store (only then). `portProblem`
    /// gets setProxy()'s message; the result tells what became of the password.
    PasswordNotice useProxyOf(ProgramSettings &settings, SettingsStore &store, QString *portProblem);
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
    Q_ENUM(Outcome)
    /// "Start Update": download, unpack, copy, clean up. Starts the download
    /// and returns; finished() tells the outcome from the event loop.
    void Run();
    bool running() const { return m_step != Step::Idle; }
    /// Ends the download in progress (finished() then tells Cancelled).
    void cancel();
    /// Set when the copy step has finished.
    bool updateDone() const { return m_updateDone; }
    /// Why Run failed, in plain words.
    const QString &errorMessage() const { return m_error; }

    /// Test seam: how a file is moved into or out of place (rename(2) as
    /// created); false when it could not be moved.
    using Rename = std::function<bool(const QString &from, const QString &to)>;
    void setRename(Rename rename) { m_rename = std::move(rename); }

    /// The expected size while it is not known.
    static constexpr qint64 UnknownSize = 2147483647;

signals:
    void statusChanged(const QString &text);
    /// The progress bar: its range, then its position.
    void progressRangeChanged(int minimum, int maximum);
    void progressChanged(int position);
    /// The "% Complete" figure.
    void percentChanged(int percent);
    /// The update started by Run() ended.
    void finished(DataFileUpdate::Outcome outcome);

private:
    enum class Step
    {
        Idle,
        Archive,
        Signature
    };
    void startDownload();
    bool downloaded(bool received);
    void startSignature();
    bool checkSignature(bool answered);
    void answered(bool ok);
    void end(Outcome outcome);
    bool unzip();
    /// The copy step: the unpacked files of `staging` over the engine data,
    /// all or none.
    bool CopyUpdateFiles(const QString &staging);
    /// Why the server's answer is not the file, in plain words.
    QString refusal() const;
    void status(const QString &text);
    void resetBar(int minimum, int maximum, int position);
    void stepBar();
    Outcome fail(const QString &message);

    const DataTree &m_tree;
    HttpClient m_http;
    Step m_step = Step::Idle;
    /// The archive as it downloads (a temporary beside it until it is whole).
    std::unique_ptr<QSaveFile> m_file;
    QString m_address;
    QString m_keys;
    Rename m_rename;
    /// Set while the signature is fetched: its answer is no part of the
    /// archive's progress.
    bool m_quiet = false;
    qint64 m_maxBytes = 64 * 1024 * 1024;
    qint64 m_expectedSize = UnknownSize;
    bool m_cancelled = false;
    bool m_updateDone = false;
    QString m_error;
    int m_barMinimum = 0;
    int m_barMaximum = 100;
    int m_barPosition = 0;
};
