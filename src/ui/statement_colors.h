#pragma once

#include <QColor>

// Colours of the financial statements only: the status banners (books that
// tally, books that do not) and the third ageing bucket. Kept apart from
// theme.h so that the few screens using them rebuild alone.
namespace Brand {
inline const QColor tallied{0x38, 0x8E, 0x3C};
inline const QColor mismatch{0xD3, 0x2F, 0x2F};
inline const QColor deepOrange{0xFF, 0x57, 0x22};
} // namespace Brand
