#pragma once

#include "services/database_handle.h"

#include <QList>
#include <QString>

// The time stamps a schema default would take from SQLite's own clock
// ('now'). The program writes them itself from Clock::now(), in the text the
// default makes, so that a test that fixes the clock knows every stamp; the
// defaults fill only rows the program does not write.
namespace ClockStamps {

struct Column {
    QString table;
    QString column;
    QString format; // QDateTime::toString format of the default's text, local time
};

// Every column whose schema default reads the clock.
const QList<Column>& columns();

// The stamp of `table`.`column` at Clock::now(); empty when the column takes none.
QString valueFor(const QString& table, const QString& column);

// `row`, to be inserted into `table`, with each stamp of that table it does
// not give filled in from Clock::now().
Row filled(const QString& table, const Row& row);

} // namespace ClockStamps
