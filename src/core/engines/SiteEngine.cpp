/*
 * Reads and writes a site engine's settings file through one table of keys, so both directions
 * visit the same keys in the same order. Each row names an integer, boolean or text field of
 * SiteEngine, or stands for the whole block of translation keys. Reading checks each integer
 * against a range with a fallback, and lets a set added-text key clear the other two. Writing maps
 * integers back to their numbers and derives the three added-text keys from addedText(). The
 * CategoryLine helpers split a category line at its first `">`.
 */
#include "SiteEngine.h"

#include "FieldTranslations.h"
#include "platform/IniFile.h"

#include <QVarLengthArray>

namespace {

// The keys of the settings file in the order saving writes them. The row of
// kind Translations stands for the eighteen "MUF_" keys.
struct SettingKey
{
    // Kind decides which of the three member pointers a row uses; the other two stay null, and a
    // Translations row has all three null.
    enum Kind
    {
        Integer,
        Boolean,
        Text,
        Translations
    };
    const char *name;
    Kind kind;
    int SiteEngine::*integer = nullptr;
    bool SiteEngine::*boolean = nullptr;
    QString SiteEngine::*text = nullptr;
};

// Each helper fills only the pointer that matches its kind, so the switches in readKeys and
// writeSettings can dereference that pointer without a check.
SettingKey integerKey(const char *name, int SiteEngine::*field)
{
    return {name, SettingKey::Integer, field, nullptr, nullptr};
}
SettingKey boolKey(const char *name, bool SiteEngine::*field)
{
    return {name, SettingKey::Boolean, nullptr, field, nullptr};
}
SettingKey textKey(const char *name, QString SiteEngine::*field)
{
    return {name, SettingKey::Text, nullptr, nullptr, field};
}

// 33 keys and the place of the eighteen translations.
const std::array<SettingKey, 34> &settingKeys()
{
    using S = SiteEngine;
    // Built once, on the first call. Row order is the write order. A new Integer row also needs an
    // entry in integerRules, because ruleFor has no answer for a field without one.
    static const std::array<SettingKey, 34> table = {{
        integerKey("BYTE_FORMAT", &S::BYTE_FORMAT),
        textKey("SITES_WEB_URL", &S::SITES_WEB_URL),
        boolKey("USE_CAT1", &S::USE_CAT1),
        boolKey("USE_CAT2", &S::USE_CAT2),
        integerKey("SITE_TYPE", &S::SITE_TYPE),
        integerKey("SITE_SYSTEM", &S::SITE_SYSTEM),
        boolKey("USE_HTTP_POST", &S::USE_HTTP_POST),
        integerKey("HTTP_POST_TYPE", &S::HTTP_POST_TYPE),
        textKey("HTTP_NEW_SCRIPT_URL", &S::HTTP_NEW_SCRIPT_URL),
        textKey("HTTP_UPDATE_SCRIPT_URL", &S::HTTP_UPDATE_SCRIPT_URL),
        {"MUF_", SettingKey::Translations},
        boolKey("USE_FTP_UPLOAD", &S::USE_FTP_UPLOAD),
        boolKey("USE_ZIP_FILE", &S::USE_ZIP_FILE),
        boolKey("USE_8X3_FILENAME", &S::USE_8X3_FILENAME),
        textKey("FTP_SERVER", &S::FTP_SERVER),
        textKey("LOGIN_NAME", &S::LOGIN_NAME),
        textKey("REMOTE_PATH", &S::REMOTE_PATH),
        textKey("LOGIN_PASSWORD", &S::LOGIN_PASSWORD),
        boolKey("ADD_FILE_TO_ZIP", &S::ADD_FILE_TO_ZIP),
        boolKey("INCLUDE_IN_ZIP", &S::INCLUDE_IN_ZIP),
        boolKey("ADDED_TEXT_BOTH", &S::ADDED_TEXT_BOTH),
        textKey("FTP_FILENAME", &S::FTP_FILENAME),
        boolKey("USE_EMAIL", &S::USE_EMAIL),
        boolKey("EMAIL_SEND_COPY", &S::EMAIL_SEND_COPY),
        boolKey("EMAIL_ATTACH_GIF", &S::EMAIL_ATTACH_GIF),
        boolKey("EMAIL_ATTACH_ICO", &S::EMAIL_ATTACH_ICO),
        boolKey("EMAIL_ATTACH_SCREEN", &S::EMAIL_ATTACH_SCREEN),
        boolKey("EMAIL_ATTACH_OTHER", &S::EMAIL_ATTACH_OTHER),
        boolKey("EMAIL_ATTACH_SCRIPT", &S::EMAIL_ATTACH_SCRIPT),
        boolKey("EMAIL_ATTACH_APPLICATION", &S::EMAIL_ATTACH_APPLICATION),
        textKey("EMAIL_TONAME", &S::EMAIL_TONAME),
        textKey("EMAIL_SUBJECT", &S::EMAIL_SUBJECT),
        textKey("EMAIL_TONAME_UPDATE", &S::EMAIL_TONAME_UPDATE),
        textKey("EMAIL_SUBJECT_UPDATE", &S::EMAIL_SUBJECT_UPDATE),
    }};
    return table;
}

// Each integer key reads as its choice by value, any other value falling back
// to one choice; the fallback is also the value of an absent key.
struct IntegerRule
{
    int SiteEngine::*field;
    int lowest;
    int highest;
    int fallback;
};
// Example: BYTE_FORMAT=5 lies outside 1..3, so reading stores Bytes (1); BYTE_FORMAT=3 is kept as
// Megabytes.
constexpr IntegerRule integerRules[] = {
    {&SiteEngine::BYTE_FORMAT, 1, 3, SiteEngine::Bytes},
    {&SiteEngine::SITE_TYPE, 1, 2, SiteEngine::FreewareAndShareware},
    {&SiteEngine::SITE_SYSTEM, 1, 3, SiteEngine::Both16And32Bit},
    {&SiteEngine::HTTP_POST_TYPE, 1, 2, SiteEngine::Post},
};

const IntegerRule &ruleFor(int SiteEngine::*field)
{
    for (const IntegerRule &rule : integerRules) {
        if (rule.field == field)
            return rule;
    }
    Q_UNREACHABLE();
}

// The value written for an integer key: the chosen value, and for anything
// else the first choice of the key's write rule.
int writtenValue(int SiteEngine::*field, int value)
{
    // Valid enum values equal their written numbers and pass through unchanged; any other value
    // maps to one fixed number. For example, BYTE_FORMAT 7 is written as 1 and SITE_TYPE 0 as 2.
    if (field == &SiteEngine::BYTE_FORMAT)
        return value == SiteEngine::Megabytes ? 3 : value == SiteEngine::Kilobytes ? 2 : 1;
    if (field == &SiteEngine::SITE_TYPE)
        return value == SiteEngine::FreewareOnly ? 1 : 2;
    if (field == &SiteEngine::SITE_SYSTEM)
        return value == SiteEngine::Both16And32Bit ? 3 : value == SiteEngine::Only16Bit ? 2 : 1;
    return value == SiteEngine::Get ? 2 : 1;
}

bool isAddedTextKey(bool SiteEngine::*field)
{
    return field == &SiteEngine::ADD_FILE_TO_ZIP || field == &SiteEngine::INCLUDE_IN_ZIP ||
           field == &SiteEngine::ADDED_TEXT_BOTH;
}

// A key name of the tables above, widened on the stack: look-ups take UTF-16
// text, and reading a thousand engines should not allocate a name per key.
class KeyName
{
public:
    // Widens each byte on its own as a Latin-1 character; the longest name in settingKeys has 24
    // characters, which fits the 32 inline ones.
    explicit KeyName(const char *name)
    {
        for (; *name; ++name)
            m_text.append(char16_t(static_cast<unsigned char>(*name)));
    }
    operator QStringView() const { return QStringView(m_text.constData(), m_text.size()); }

private:
    QVarLengthArray<char16_t, 32> m_text;
};

// A null `translations` skips the MUF_ keys and leaves every translation untouched.
void readKeys(const IniFile &ini, SiteEngine &engine, FieldTranslations *translations)
{
    const QString section = SiteEngine::settingsSection();
    for (const SettingKey &key : settingKeys()) {
        const KeyName name(key.name);
        switch (key.kind) {
        case SettingKey::Integer: {
            // An absent key and a value that is no number both give the fallback.
            const IntegerRule &rule = ruleFor(key.integer);
            const int value = ini.readInteger(section, name, rule.fallback);
            engine.*key.integer = value >= rule.lowest && value <= rule.highest ? value : rule.fallback;
            break;
        }
        case SettingKey::Boolean: {
            // An absent boolean reads as false, not as the field's default, so a file without
            // ADD_FILE_TO_ZIP leaves it false although a new engine starts with it true.
            const bool value = ini.readBool(section, name, false);
            // Keys are read in table order, so the last added-text key set to 1 wins. Example:
            // ADD_FILE_TO_ZIP=1, INCLUDE_IN_ZIP=1, ADDED_TEXT_BOTH=0 sets ADD, then INCLUDE clears
            // all three and sets itself, then BOTH writes false to itself, leaving IncludeInZip.
            if (isAddedTextKey(key.boolean) && value) {
                // A 1 makes this the choice; a 0 clears only its own key.
                engine.ADD_FILE_TO_ZIP = engine.INCLUDE_IN_ZIP = engine.ADDED_TEXT_BOTH = false;
            }
            engine.*key.boolean = value;
            break;
        }
        case SettingKey::Text:
            engine.*key.text = ini.readString(section, name);
            break;
        case SettingKey::Translations:
            if (translations) {
                // The one table row expands into every key of FieldTranslations::keys(), each
                // falling back to its own default text.
                for (const FieldTranslations::Key &muf : FieldTranslations::keys()) {
                    (*translations).*muf.field =
                        ini.readString(section, KeyName(muf.name), QString::fromLatin1(muf.defaultText));
                }
            }
            break;
        }
    }
}

} // namespace

// Checks run from Both down to AddToUpload, so when several keys are set, the one later in file
// order wins, as it does when reading.
SiteEngine::AddedText SiteEngine::addedText() const
{
    if (ADDED_TEXT_BOTH)
        return AddedText::Both;
    if (INCLUDE_IN_ZIP)
        return AddedText::IncludeInZip;
    if (ADD_FILE_TO_ZIP)
        return AddedText::AddToUpload;
    return AddedText::None;
}

void SiteEngine::setAddedText(AddedText choice)
{
    ADD_FILE_TO_ZIP = choice == AddedText::AddToUpload;
    INCLUDE_IN_ZIP = choice == AddedText::IncludeInZip;
    ADDED_TEXT_BOTH = choice == AddedText::Both;
}

// With USE_ZIP_FILE set, the current choice stays as it is, None included.
void SiteEngine::applyZipRule()
{
    if (!USE_ZIP_FILE)
        setAddedText(AddedText::AddToUpload);
}

void SiteEngine::readSettings(const IniFile &ini, SiteEngine &engine, FieldTranslations &translations)
{
    readKeys(ini, engine, &translations);
}

void SiteEngine::readSettings(const IniFile &ini, SiteEngine &engine)
{
    readKeys(ini, engine, nullptr);
}

void SiteEngine::writeSettings(IniFile &ini, const SiteEngine &engine, const FieldTranslations &translations)
{
    const QString section = settingsSection();
    // Taken once, so the three added-text keys are written from a single choice and at most one of
    // them is written true.
    const AddedText added = engine.addedText();
    for (const SettingKey &key : settingKeys()) {
        const KeyName name(key.name);
        switch (key.kind) {
        case SettingKey::Integer:
            ini.writeInteger(section, name, writtenValue(key.integer, engine.*key.integer));
            break;
        case SettingKey::Boolean:
            if (key.boolean == &SiteEngine::ADD_FILE_TO_ZIP)
                ini.writeBool(section, name, added == AddedText::AddToUpload);
            else if (key.boolean == &SiteEngine::INCLUDE_IN_ZIP)
                ini.writeBool(section, name, added == AddedText::IncludeInZip);
            else if (key.boolean == &SiteEngine::ADDED_TEXT_BOTH)
                ini.writeBool(section, name, added == AddedText::Both);
            else
                ini.writeBool(section, name, engine.*key.boolean);
            break;
        case SettingKey::Text:
            ini.writeString(section, name, engine.*key.text);
            break;
        case SettingKey::Translations:
            // Writing always emits the translation keys at the MUF_ row's place; only reading can
            // skip them.
            for (const FieldTranslations::Key &muf : FieldTranslations::keys())
                ini.writeString(section, KeyName(muf.name), translations.*muf.field);
            break;
        }
    }
}

namespace CategoryLine {

namespace {
const QString &pair()
{
    static const QString p = QStringLiteral("\">");
    return p;
}
} // namespace

QString shownText(const QString &line)
{
    const qsizetype at = line.indexOf(pair());
    // Example: `12">Games` has the pair at 2 and shows "Games"; `12">` has nothing after the pair
    // and shows the whole line.
    if (at >= 0 && at + 2 < line.size())
        return line.mid(at + 2);
    return line;
}

QString value(const QString &line)
{
    const qsizetype at = line.indexOf(pair());
    // A pair at the start is rejected: `">Games` gives the whole line, while `12">Games` gives
    // "12".
    if (at > 0)
        return line.left(at);
    return line;
}

} // namespace CategoryLine
