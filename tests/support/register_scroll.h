#pragma once

#include "widgets/register_frame.h"

#include <QtTest>

// Scrolls a register read a window at a time to its end, as the table does
// when it reaches its last row, until no window follows.
inline void scrollToEnd(RegisterFrame* frame)
{
    while (frame->hasMoreRows()) {
        const int shown = frame->model()->rowCount();
        frame->model()->fetchMore({});
        QTRY_VERIFY(frame->model()->rowCount() > shown || !frame->hasMoreRows());
    }
}
