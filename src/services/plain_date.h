#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// The day written by a text whose first ten characters are yyyy-MM-dd
// digits, as the saves write dates (an invalid QDate for a day the calendar
// lacks); empty for a text of any other shape. A date read this way needs no
// pattern parsed per value.
inline std::optional<QDate> plainDateDigits(QStringView text)
{
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    constexpr int kFrom[3] = {0, 5, 8};
    constexpr int kCount[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = kFrom[k]; i < kFrom[k] + kCount[k]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            parts[k] = parts[k] * 10 + (c - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// The refusal of a date that is no day of the calendar, or no date at all.
inline QString invalidDateText()
{
    return QStringLiteral("Enter a valid date");
}
