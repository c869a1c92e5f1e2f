#pragma once

// Reaching a register's painted cells as a person would: reading what a
// cell shows and clicking a row or one of its action buttons.

#include "ui/dialogs.h"
#include "widgets/register_frame.h"

#include <QStringList>
#include <QTableView>
#include <QTest>

// What cell (row, column) shows, its parts joined by "|" (badge letter, text, second line, tag).
inline QString cellText(RegisterFrame* frame, int row, int column)
{
    return frame->model()->cell(row, column).readable();
}

// The first shown row whose cell in `column` shows a text containing `text`; -1 when none.
inline int rowShowing(RegisterFrame* frame, const QString& text, int column = 0)
{
    for (int r = 0; r < frame->model()->rowCount(); ++r) {
        if (cellText(frame, r, column).contains(text))
            return r;
    }
    return -1;
}

// Clicks the painted action button named `name` ("deleteBrand") in `row`; false when the row has none.
inline bool clickAction(RegisterFrame* frame, int row, const QString& name)
{
    RegisterModel* model = frame->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        const RegisterCell cell = model->cell(row, c);
        for (int a = 0; a < cell.actions.size(); ++a) {
            if (Dialogs::objectNameFor(cell.actions.at(a).tooltip) != name)
                continue;
            frame->table()->scrollTo(model->index(row, c));
            QTest::mouseClick(frame->table()->viewport(), Qt::LeftButton, {}, frame->actionRect(row, c, a).center());
            return true;
        }
    }
    return false;
}

// Clicks cell (row, column) away from any action button.
inline void clickCell(RegisterFrame* frame, int row, int column)
{
    const QModelIndex index = frame->model()->index(row, column);
    frame->table()->scrollTo(index);
    const QRect r = frame->table()->visualRect(index);
    QTest::mouseClick(frame->table()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
}

// The index among a register screen's shown rows of the row whose id is `id`; -1 when it is not shown.
template <typename Screen>
int rowOf(Screen* screen, qint64 id)
{
    const Rows& shown = screen->frame()->rows().shown();
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).value("id").toLongLong() == id)
            return i;
    }
    return -1;
}

// The tooltips of the action buttons in cell (row, column), in order.
inline QStringList actionsOf(RegisterFrame* frame, int row, int column)
{
    QStringList tips;
    for (const RegisterAction& a : frame->model()->cell(row, column).actions) {
        if (!a.isVacant())
            tips << a.tooltip;
    }
    return tips;
}
