// What the BHS account server sends (the account list and the new-account
// answer) and what a company's data puts into the new-account form. Whatever
// the answer holds, every account comes from one option line and its ID holds
// no double quote; whatever the fields hold, the form has exactly its eleven
// fields in their order, each value reading back as typed.

#include "FuzzSupport.h"
#include "services/BhsAccounts.h"

#include <QList>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Fuzz::text(data, size);

    for (const BhsAccount &account : BhsLookup::ParseAccountList(text)) {
        Fuzz::require(!account.id.contains(QLatin1Char('"')), "an ID ends at its closing quote", account.id);
        Fuzz::require(!account.name.contains(QLatin1Char('\n')) && !account.name.contains(QLatin1Char('\r')),
                      "an account is one line", account.name);
    }
    const QString id = BhsLookup::ParseNewAccountId(text);
    Fuzz::require(!id.contains(QLatin1Char('"')) && !id.contains(QLatin1Char('\n')),
                  "a new ID is one quoted value", id);

    // The input split at NUL into the ten fields of the form.
    QStringList parts = text.split(QChar(0));
    while (parts.size() < 10)
        parts.append(QString());
    BhsNewAccount form{parts[0], parts[1], parts[2], parts[3], parts[4],
                       parts[5], parts[6], parts[7], parts[8], parts[9]};
    const QByteArray body = form.formBody();
    const QList<QByteArray> pairs = body.split('&');
    static const char *const keys[] = {"name",  "Address1", "Address2", "City",    "State", "Zipcode",
                                       "phone", "email",    "FTPSite",  "WebSite", "add"};
    Fuzz::require(pairs.size() == 11, "eleven fields", QString::fromLatin1(body));
    const QString *values[] = {&form.companyName,  &form.address1, &form.address2, &form.city,
                               &form.stateCountry, &form.zipCode,  &form.phone,    &form.email,
                               &form.ftpSite,      &form.webSite};
    for (int i = 0; i < 11; ++i) {
        const QByteArray &pair = pairs.at(i);
        const qsizetype equals = pair.indexOf('=');
        Fuzz::require(equals >= 0 && pair.left(equals) == keys[i], "the fields keep their order",
                      QString::fromLatin1(pair));
        QByteArray value = pair.mid(equals + 1);
        value.replace('+', ' ');
        const QByteArray decoded = QByteArray::fromPercentEncoding(value);
        const QByteArray expected = i < 10 ? AnsiText::encode(*values[i]) : QByteArrayLiteral(" Submit");
        Fuzz::require(decoded == expected, "a value reads back as typed", AnsiText::decode(decoded),
                      AnsiText::decode(expected));
    }
    return 0;
}
