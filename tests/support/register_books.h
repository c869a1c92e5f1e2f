#pragma once

#include "services/register_page.h"
#include "support/test_env.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The registers read a window at a time, each with a few rows of the texts
// searches meet, its rows read whole (its whole load, or plain SQL where the
// service reads it only by windows) and in-memory search as the screen had
// them, and its window reader: the window and search tests compare the two.
namespace RegisterBooks {
using Page = std::function<RegisterPage::RowsWindow(DatabaseHandle&, const QString&, std::optional<qint64>, int)>;

// One register: its rows seeded, its rows read whole and in-memory search as
// the screen had them, and its window reader.
struct Register {
    std::function<void(TestEnv&, const QList<QVariant>& parties)> seed;
    std::function<Rows(DatabaseHandle&)> whole;
    std::function<bool(const Row&, const QString& query)> matches;
    Page page;
};

QMap<QString, Register> registers();
// One party per text.
QList<QVariant> seedParties(TestEnv& env);
// The ids the whole register gives, filtered by the screen's former in-memory search.
QList<qint64> wholeSearched(TestEnv& env, const Register& reg, const QString& query);
QList<qint64> idsOf(const QList<Row>& rows);
// Every row of `query`, read one window after another.
void readWindows(TestEnv& env, const Register& reg, const QString& query, int window, QList<Row>& rows);

// Windows read one after another give the rows the whole register gave, in
// its order, filtered by the screen's former in-memory search (the rows of
// windowsSearched, one per register of `names` and query).
void addWindowsSearchedRows(const QStringList& names);
void windowsSearched();

} // namespace RegisterBooks
