// What the running-balance ledgers' benchmarks share: a screen opened and
// scrolled to the end of its first window, and a plain statement read whole.
#pragma once

#include "bench_fixture.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace Bench {

// Steps every row of `st`, reading every column, then finalizes it.
inline qint64 readAllRows(sqlite3_stmt* st)
{
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    return bytes;
}

// The register scrolled to its end: the milliseconds until the next window
// is read and painted.
inline double nextWindowMs(RegisterFrame* frame)
{
    QElapsedTimer next;
    next.start();
    const qsizetype shown = frame->rows().shownCount();
    frame->model()->fetchMore({});
    while (frame->rows().shownCount() == shown && frame->hasMoreRows() && next.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    paintTable(frame);
    return next.nsecsElapsed() / 1e6;
}

struct ScreenTimes {
    double firstRowsMs = 0;  // from the opening to the first rows painted
    double nextWindowMs = 0; // the table scrolled to its end: the next window read and painted
    double rssGrowthMb = 0;
};

// `sql` prepared and stepped to its first row, for the caller to read and finalize.
inline sqlite3_stmt* firstRow(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    check(sqlite3_step(st), db, sql);
    return st;
}

// Opens the screen `open` makes in a program-sized window, then scrolls its
// register, the frame `frameOf` gives, to the end of its first window; `more`
// runs on the screen before it closes.
template <typename Screen>
ScreenTimes openAndScroll(benchmark::State& state, const std::function<Screen*(QWidget*)>& open,
                          RegisterFrame* (*frameOf)(Screen*),
                          const std::function<void(Screen*, RegisterFrame*)>& more = {})
{
    ScreenTimes times;
    const double rssBefore = memoryMb().first;
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QElapsedTimer t;
    t.start();
    Screen* screen = open(&window);
    screen->resize(1280, 800);
    screen->show();
    RegisterFrame* frame = frameOf(screen);
    if (!waitLoaded(frame, 600000) || frame->rows().shownCount() == 0)
        state.SkipWithError("load did not finish");
    paintTable(frame);
    times.firstRowsMs = t.nsecsElapsed() / 1e6;

    times.nextWindowMs = nextWindowMs(frame);
    if (more)
        more(screen, frame);
    times.rssGrowthMb = memoryMb().first - rssBefore;
    delete screen;
    QApplication::processEvents();
    return times;
}

} // namespace Bench
