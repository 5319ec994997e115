/*
 * Decides for each typed character whether a profile field keeps it, drops it silently or drops it
 * with a beep. It also gives the notice text for silent drops, and dropNotice reuses check so the
 * two always agree.
 */
#include "KeyFilters.h"

namespace KeyFilters {

Verdict check(KeyFilter filter, QChar typed)
{
    // Control characters pass under every filter, NoKeyPress included, so backspace and shortcuts
    // keep working in selectors.
    if (typed.category() == QChar::Other_Control)
        return Verdict::Accept;
    switch (filter) {
    case KeyFilter::bytesize32KeyPress:
    case KeyFilter::monthKeyPress:
        return typed >= u'0' && typed <= u'9' ? Verdict::Accept : Verdict::DropWithBeep;
    case KeyFilter::priceKeyPress:
    case KeyFilter::NoDollarKeyPress:
        return typed == u'$' ? Verdict::Drop : Verdict::Accept;
    case KeyFilter::NoSpaceKeyPress:
        return typed == u' ' ? Verdict::Drop : Verdict::Accept;
    case KeyFilter::NoKeyPress:
        return Verdict::Drop;
    }
    // Reached only for a filter value outside the enumerators, which then accepts everything.
    return Verdict::Accept;
}

QString dropNotice(KeyFilter filter, QChar typed)
{
    // Accepted characters and beep drops get no notice: for example, "a" in a month field gives
    // DropWithBeep, so this returns empty.
    if (check(filter, typed) != Verdict::Drop)
        return {};
    switch (filter) {
    case KeyFilter::priceKeyPress:
        return QStringLiteral("The price is given without the \"$\": the \"$\" typed was left out.");
    case KeyFilter::NoDollarKeyPress:
        return QStringLiteral("This field cannot hold a \"$\": the \"$\" typed was left out.");
    case KeyFilter::NoSpaceKeyPress:
        return QStringLiteral("This field cannot hold blanks: the blank typed was left out.");
    // NoKeyPress drops every printable character but lands here, so selectors never show a notice.
    default:
        return {};
    }
}

} // namespace KeyFilters
