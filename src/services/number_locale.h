#pragma once

#include <QLocale>

// The locale that entered and stored numbers are read and written in: C, and
// never a group separator ("1,000" is unreadable).
inline const QLocale& numberLocale()
{
    static const QLocale locale = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return locale;
}
