// The search indexes fold text as Qt lowers it, and a search they cannot
// promise to answer is read through.
#include "services/register_page.h"
#include "support/test_env.h"

#include <QtTest>

#include <sqlite3.h>

class TestSearchFolding : public QObject {
    Q_OBJECT

private slots:
    // Whatever Qt lowers into characters the index is trusted with, the index
    // folds alike: a search it answers never misses a row the full read
    // finds. Every code point that lowers, searched as lowered.
    void indexFoldsAsQtLowers()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        const auto closer = qScopeGuard([db] { sqlite3_close(db); });
        QCOMPARE(sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(x, tokenize = 'trigram')", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t (rowid, x) VALUES (?, ?)", -1, &insert, nullptr);
        QList<std::pair<char32_t, QByteArray>> searches;
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const QString text = QStringLiteral("qq") + QString::fromUcs4(&c, 1);
            const QString lowered = text.toLower();
            if (lowered == text)
                continue;
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_int64(insert, 1, c);
            sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
            // The whole lowered text and each start of it.
            for (qsizetype n = 3; n <= lowered.size(); ++n) {
                const QByteArray match = RegisterPage::matchQuery(lowered.left(n));
                if (!match.isEmpty())
                    searches.append({c, match});
            }
        }
        sqlite3_finalize(insert);
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE t MATCH ? AND rowid = ?", -1, &find, nullptr);
        QStringList missed;
        bool sawCapitalE = false;
        for (const auto& [c, match] : searches) {
            sqlite3_bind_text(find, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(find, 2, c);
            QCOMPARE(sqlite3_step(find), SQLITE_ROW);
            if (sqlite3_column_int(find, 0) != 1)
                missed << QString::number(uint(c), 16);
            sqlite3_reset(find);
            sawCapitalE = sawCapitalE || c == 0xC9;
        }
        sqlite3_finalize(find);
        QVERIFY(sawCapitalE);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(' ')));
    }

    // The walk above holds for a search index only if it folds as the walked
    // one: the plain trigram tokenizer, no options that fold more or less.
    void everySearchIndexIsThePlainTrigram()
    {
        TestEnv env;
        const Rows indexes = env.query("SELECT name, sql FROM sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%'");
        QVERIFY(!indexes.isEmpty());
        for (const Row& index : indexes) {
            const QString sql = index.value("sql").toString();
            QVERIFY2(sql.contains("USING fts5(") && sql.endsWith("tokenize = 'trigram')"), qPrintable(sql));
        }
    }

    // The index's query for a search, none when it cannot promise to answer
    // it as Qt lowers.
    void matchQueries_data()
    {
        QTest::addColumn<QString>("lowered");
        QTest::addColumn<QByteArray>("match");
        QTest::newRow("three letters") << "rav" << QByteArray("(\"rav\")");
        QTest::newRow("quotes doubled") << "a\"b" << QByteArray("(\"a\"\"b\")");
        QTest::newRow("ends in i") << "kavi" << QByteArray("(\"kavi\" OR \"kavİ\")");
        QTest::newRow("two letters") << "ra" << QByteArray();
        QTest::newRow("Devanagari") << "राम" << QByteArray("(\"राम\")");
        QTest::newRow("combining dot") << "i\u0307x" << QByteArray();
        QTest::newRow("Georgian") << "აბგ" << QByteArray();
        QTest::newRow("emoji") << "ab😀" << QByteArray();
    }
    void matchQueries()
    {
        QFETCH(QString, lowered);
        QFETCH(QByteArray, match);
        QCOMPARE(RegisterPage::matchQuery(lowered), match);
    }
};

QTEST_MAIN(TestSearchFolding)
#include "tst_search_folding.moc"
