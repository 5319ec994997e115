#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QObject>
#include <QString>

struct CompanyProfile;
class Workspace;

/// One account of the BHS account list: the name shown and its ID.
struct BhsAccount
{
    QString name;
    QString id;
    bool operator==(const BhsAccount &) const = default;
};

/// The new-account form of BHS, filled from the company shown.
struct BhsNewAccount
{
    QString companyName;
    QString address1;
    QString address2;
    QString city;
    QString stateCountry;
    QString zipCode;
    QString phone;
    QString email;
    QString ftpSite;
    QString webSite;

    /// The fields as the dialog opens: from the company's name, address,
    /// city, state "/" country, zip code, phone, company e-mail and home page.
    static BhsNewAccount fromCompany(const CompanyProfile &company);
    /// Company name, Address1, City, State/Country, Zip Code, Phone# and Email are given.
    bool CheckRequiredFields() const;
    /// What is sent for empty optional fields: Address2 one blank, FTP and
    /// web site "none". The dialog shows the values as sent.
    void fillEmptyFields();
    /// The form body in its fixed order, ended by "add= Submit". Every value
    /// is form-encoded (in the program's 8-bit code page), so "&", "=", "+"
    /// and "%" in a company's data stay inside their field; the blank of
    /// Address2 and of " Submit" go as "+".
    QByteArray formBody() const;
};

/// The BHS account lookup: the account list from "/additem1.asp" and a new
/// account from "/additem2.asp", over the program's HTTP client (with the
/// proxy of the settings). The dialogs (`BhsDialog`, `BhsNewAccountDialog`) show
/// the status lines it reports and ask the user's questions.
class BhsLookup : public QObject
{
    Q_OBJECT

public:
    /// `baseUrl` is the BHS server's address (BHSURL).
    explicit BhsLookup(const QString &baseUrl, QObject *parent = nullptr);

    HttpClient &httpClient() { return m_http; }

    /// Starts GETting the account list; finished() tells whether the exchange
    /// succeeded.
    void GetAccountList();
    /// Starts POSTing the new-account form; finished() tells whether the
    /// exchange succeeded.
    void RequestAccount(const BhsNewAccount &form);
    /// The body of the last answer, as text (the status is not looked at).
    const QString &response() const { return m_response; }
    /// Ends the exchange in progress.
    void cancel() { m_http.cancel(); }

    /// The account rows of a list page: every line that starts with
    /// "<option value=" and holds no "value=\"0\"". The ID is what stands
    /// between the first two double quotes; the name is the rest of the line
    /// after the first ">" (a closing tag included).
    static QList<BhsAccount> ParseAccountList(const QString &response);
    /// The number behind the first "value=\"" of the answer, up to the next
    /// double quote; empty when there is none.
    static QString ParseNewAccountId(const QString &response);
    /// Stores `id` as the current company's BHS ID and marks the company changed.
    static void AssignBhsId(Workspace &workspace, const QString &id);

signals:
    void statusChanged(const QString &text);
    /// The exchange started ended; false when it failed.
    void finished(bool ok);

private:
    void exchange(bool post);

    QString m_baseUrl;
    HttpClient m_http;
    QString m_response;
    bool m_posting = false;
};
