/*
 * Tests how account data is read from server replies and how a new-account form is built and
 * encoded. The parse tests feed fixed page or reply text to BhsLookup's static parsers and compare
 * the whole result. The form tests fill a BhsNewAccount from a CompanyProfile, check its
 * truncation and required-field rules, then run fillEmptyFields before formBody to pin the exact
 * encoded body. Each test builds its own objects, so none depends on another's state.
 */
#include "QtPrinters.h"
#include "services/BhsAccounts.h"
#include "store/CompanyProfile.h"
#include "store/Workspace.h"

#include <gtest/gtest.h>

namespace {

// Builds each QString from a UTF-8 literal, so text such as "Zürich" reaches the code under test
// exactly as written.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(BhsParse, AccountListTakesOptionLinesAsTheyStand)
{
    // The page mixes CRLF and bare LF endings, an indented line, an upper-case tag, a line without
    // a closing tag and a value without a closing quote, so the expected list pins how each
    // variant is treated.
    const QString page = q("<html><select name=\"id\">\r\n"
                           "<option value=\"0\">-- choose --</option>\r\n"
                           "<option value=\"1234\">Acme Software</option>\r\n"
                           "  <option value=\"99\">Indented Inc</option>\r\n"
                           "<OPTION value=\"98\">Upper Case Tag</option>\r\n"
                           "<option value=\"77\">Smith & Sons\r\n"
                           "<option value=\"55>No Closing Quote\n"
                           "<option value=\"12\" selected>Second \"Quoted\" Name</option>\r\n"
                           "</select></html>\r\n");
    // Read against the page: the value-0 placeholder, the indented line and the upper-case tag
    // give no entry. A trailing "</option>" stays in the text, the line ending does not, and a
    // value whose quote never closes gives an empty second string.
    const QList<BhsAccount> expected = {
        {q("Acme Software</option>"), q("1234")},
        {q("Smith & Sons"), q("77")},
        {q("No Closing Quote"), q("")},
        {q("Second \"Quoted\" Name</option>"), q("12")},
    };
    EXPECT_EQ(BhsLookup::ParseAccountList(page), expected);
    // An empty page gives an empty list, and so does a page whose only option has value 0, so that
    // placeholder is dropped rather than listed.
    EXPECT_TRUE(BhsLookup::ParseAccountList(q("")).isEmpty());
    EXPECT_TRUE(BhsLookup::ParseAccountList(q("<option value=\"0\">none</option>")).isEmpty());
}

TEST(BhsParse, NewAccountIdIsTheFirstQuotedValue)
{
    struct Case
    {
        const char *response;
        const char *id;
    };
    // The first case has a second value="1" later in the reply, so only the first quoted value
    // counts. An empty quoted value, an unterminated quote, an unquoted value and an empty reply
    // all give an empty id.
    for (const Case &c : {
             Case{"<html>\r\n<input type=hidden name=id value=\"4711\">\r\n<b value=\"1\">\r\n", "4711"},
             Case{"<p>Thanks</p>\n<input value=\"\">", ""},
             Case{"<input value=\"88 unterminated", ""},
             Case{"<input value=88>", ""},
             Case{"", ""},
         }) {
        // All cases share one assertion, so the trace names the response that failed.
        SCOPED_TRACE(c.response);
        EXPECT_EQ(BhsLookup::ParseNewAccountId(q(c.response)), q(c.id));
    }
}

TEST(BhsNewAccountForm, FilledFromTheCompanyWithinTheFieldLimits)
{
    // The state is 28 characters and is expected cut to its first 25 ("Oregon Territory Of The
    // W"). The zip is 11 characters and is expected cut to its first 10 ("97477-1234").
    CompanyProfile company;
    company.CONAME = q("Smith & Sons");
    company.CADDR = q("1 Main St");
    company.CCITY = q("Springfield");
    company.CSTATE = q("Oregon Territory Of The West");
    company.CCOUNTRY = q("US");
    company.CZIP = q("97477-12345");
    company.CPHONE = q("555-0100");
    company.CEMAIL = q("contact@smith.example");
    company.CCMAIL = q("sales@smith.example");
    company.CURL = q("http://smith.example/");
    const BhsNewAccount form = BhsNewAccount::fromCompany(company);
    EXPECT_EQ(form.companyName, q("Smith & Sons"));
    EXPECT_EQ(form.address1, q("1 Main St"));
    EXPECT_TRUE(form.address2.isEmpty());
    EXPECT_EQ(form.stateCountry, q("Oregon Territory Of The W"));
    EXPECT_EQ(form.zipCode, q("97477-1234"));
    // CCMAIL is taken, not CEMAIL, even though both are set.
    EXPECT_EQ(form.email, q("sales@smith.example"));
    // fromCompany sets no placeholder here: an unfilled ftpSite stays empty until fillEmptyFields
    // runs.
    EXPECT_TRUE(form.ftpSite.isEmpty());
    EXPECT_EQ(form.webSite, q("http://smith.example/"));
    EXPECT_TRUE(form.CheckRequiredFields());

    // Each pass copies the complete form and clears one field through a member pointer, so each
    // failed check is caused by that field alone. address2, ftpSite and webSite are not in this
    // list.
    for (QString BhsNewAccount::*field :
         {&BhsNewAccount::companyName, &BhsNewAccount::address1, &BhsNewAccount::city,
          &BhsNewAccount::stateCountry, &BhsNewAccount::zipCode, &BhsNewAccount::phone,
          &BhsNewAccount::email}) {
        BhsNewAccount missing = form;
        (missing.*field).clear();
        EXPECT_FALSE(missing.CheckRequiredFields());
    }
    BhsNewAccount optional = form;
    optional.webSite.clear();
    EXPECT_TRUE(optional.CheckRequiredFields());
}

TEST(BhsNewAccountForm, ValuesAreFormEncodedSoTheyCannotAddFields)
{
    // The values hold characters that carry meaning in a form body (&, =, %, +, /, @) and one
    // non-ASCII letter, so the expected body shows each one escaped.
    BhsNewAccount form{q("Smith & Sons"), q("1 Main St"), q(""),       q("Zürich"), q("ZH/CH"),
                       q("8000"),         q("+41 1=2%"),  q("a@b.ch"), q(""),       q("")};
    form.fillEmptyFields();
    EXPECT_EQ(form.address2, q(" "));
    EXPECT_EQ(form.ftpSite, q("none"));
    EXPECT_EQ(form.webSite, q("none"));
    // Worked bytes: "&" becomes %26, a space becomes "+", "=" becomes %3D and "%" becomes %25. "ü"
    // becomes the single byte %FC, so non-ASCII text is encoded as Latin-1, not UTF-8. The field
    // names come in a fixed order and end with add=+Submit.
    EXPECT_EQ(form.formBody(), QByteArray("name=Smith+%26+Sons&Address1=1+Main+St&Address2=+&City=Z%FCrich&"
                                          "State=ZH%2FCH&Zipcode=8000&phone=%2B41+1%3D2%25&email=a%40b.ch&"
                                          "FTPSite=none&WebSite=none&add=+Submit"));
}

TEST(BhsAssign, MarksTheCompanyChanged)
{
    Workspace workspace;
    workspace.company.CONAME = q("Acme");
    // The mark set here is the one the close query asks about, so an assigned id is offered for
    // saving.
    BhsLookup::AssignBhsId(workspace, q("1234"));
    EXPECT_EQ(workspace.company.BHSID, q("1234"));
    EXPECT_TRUE(workspace.companyChanged);
}

} // namespace
