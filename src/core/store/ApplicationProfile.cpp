/*
 * Builds the table that ties each key of the APPINFO section to its profile field. The store reads
 * and writes every field with one loop over this table rather than naming each field.
 */
#include "ApplicationProfile.h"

const std::array<ApplicationProfile::Key, 36> &ApplicationProfile::appInfoKeys()
{
    using A = ApplicationProfile;
    // A function-local static, built on the first call. Its order is the order in which the store
    // writes the keys. The count 36 is part of the array type here and in the declaration, so
    // adding a field changes both. "8CHAR" maps to CHAR8 because an identifier cannot begin with a
    // digit.
    static const std::array<Key, 36> table = {{
        {"FILENAME", &A::FILENAME},     {"8CHAR", &A::CHAR8},           {"VERSION", &A::VERSION},
        {"DAY", &A::DAY},               {"MONTH", &A::MONTH},           {"YEAR", &A::YEAR},
        {"PLATFORM", &A::PLATFORM},     {"DSTATUS", &A::DSTATUS},       {"SIZE32", &A::SIZE32},
        {"INSTSIZE32", &A::INSTSIZE32}, {"SIZE16", &A::SIZE16},         {"INSTSIZE16", &A::INSTSIZE16},
        {"PRICE", &A::PRICE},           {"STATUS", &A::STATUS},         {"EVAL", &A::EVAL},
        {"XDATE", &A::XDATE},           {"XDAYS", &A::XDAYS},           {"installer", &A::installer},
        {"APPURL", &A::APPURL},         {"DL1_32", &A::DL1_32},         {"DL2_32", &A::DL2_32},
        {"DL3_32", &A::DL3_32},         {"DL4_32", &A::DL4_32},         {"DL1_16", &A::DL1_16},
        {"DL2_16", &A::DL2_16},         {"DL3_16", &A::DL3_16},         {"DL4_16", &A::DL4_16},
        {"SHOT", &A::SHOT},             {"GIF", &A::GIF},               {"ICO", &A::ICO},
        {"PATH", &A::PATH},             {"ICOPATH", &A::ICOPATH},       {"GIFPATH", &A::GIFPATH},
        {"SCREENPATH", &A::SCREENPATH}, {"OTHERPATH", &A::OTHERPATH},   {"SHORTDESC", &A::SHORTDESC},
    }};
    return table;
}
