#include "KeyFilters.h"

namespace KeyFilters {

Verdict check(KeyFilter filter, QChar typed)
{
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
    return Verdict::Accept;
}

} // namespace KeyFilters
