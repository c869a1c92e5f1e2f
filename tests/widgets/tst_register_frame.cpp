#include "services/database_handle.h"
#include "support/screen_stage.h"
#include "widgets/notice.h"
#include "widgets/register_frame.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

template <typename T>
QFuture<T> ready(const T& value)
{
    QPromise<T> p;
    p.start();
    p.addResult(value);
    p.finish();
    return p.future();
}

template <typename T>
QFuture<T> failing(const QString& error)
{
    QPromise<T> p;
    p.start();
    p.setException(DatabaseError(error));
    p.finish();
    return p.future();
}

const Rows kFruit = {{{"name", "Apple"}}, {{"name", "banana"}}, {{"name", "Cherry Apple"}}};

// A frame over one text column, with a loader the test steers.
struct Fixture {
    QWidget window;
    RegisterFrame* frame;
    std::function<QFuture<std::optional<Rows>>()> next;
    Fixture()
    {
        window.resize(900, 600);
        frame = new RegisterFrame(&window);
        frame->resize(900, 600);
        frame->setSearchedTexts([](const Row& r) { return QStringList{r.value("name").toString()}; });
        frame->setEmptyText(QStringLiteral("Nothing here."));
        frame->setColumns({{QStringLiteral("Name")}},
                          [](const Row& r, int) { return RegisterCell::plain(r.value("name").toString()); });
        frame->setLoader([this] { return next(); }, QStringLiteral("Error loading: "));
        window.show();
    }
    void load(QFuture<std::optional<Rows>> f)
    {
        next = [f] { return f; };
        frame->reload();
    }
    QStringList shown() const
    {
        QStringList out;
        for (const Row& r : frame->rows().shown())
            out << r.value("name").toString();
        return out;
    }
    QTableWidget* table() const { return frame->findChild<QTableWidget*>(QStringLiteral("dataTable")); }
    QLabel* empty() const { return frame->findChild<QLabel*>(QStringLiteral("emptyText")); }
    QDialog* dialog() const { return visibleIn<QDialog>(&window, QStringLiteral("confirmDialog")); }
};

} // namespace

class TestRegisterFrame : public QObject {
    Q_OBJECT
private slots:
    void init() { Notice::resetLast(); }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty keeps all") << "" << QStringList{"Apple", "banana", "Cherry Apple"};
        QTest::newRow("case ignored") << "APPLE" << QStringList{"Apple", "Cherry Apple"};
        QTest::newRow("untrimmed blank") << " apple" << QStringList{"Cherry Apple"};
        QTest::newRow("none") << "kiwi" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        RegisterRows rows([](const Row& r) { return QStringList{r.value("name").toString()}; });
        rows.setLoaded(kFruit);
        rows.filter(query);
        QStringList names;
        for (const Row& r : rows.shown())
            names << r.value("name").toString();
        QCOMPARE(names, found);
    }

    void loadShowsSpinnerThenTableThenEmptyText()
    {
        Fixture f;
        QVERIFY(f.frame->isLoading());
        QPromise<std::optional<Rows>> pending;
        pending.start();
        f.load(pending.future());
        QVERIFY(f.frame->isLoading());
        QVERIFY(!f.table()->isVisible());
        QVERIFY(!f.empty()->isVisible());
        pending.addResult(std::optional<Rows>(kFruit));
        pending.finish();
        QTRY_VERIFY(!f.frame->isLoading());
        QVERIFY(f.table()->isVisible());
        QCOMPARE(f.table()->rowCount(), 3);
        QCOMPARE(f.table()->item(1, 0)->text(), QStringLiteral("banana"));

        QTest::keyClicks(f.frame->findChild<QLineEdit*>(QStringLiteral("searchController")), QStringLiteral("kiwi"));
        QVERIFY(f.empty()->isVisible());
        QCOMPARE(f.empty()->text(), QStringLiteral("Nothing here."));
    }

    void reloadShowsEveryRowUntilTheSearchChanges()
    {
        Fixture f;
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        auto* search = f.frame->findChild<QLineEdit*>(QStringLiteral("searchController"));
        search->setText(QStringLiteral("cherry"));
        QCOMPARE(f.shown(), QStringList{"Cherry Apple"});
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.shown().size(), 3);
        QCOMPARE(f.table()->rowCount(), 3);
        search->setText(QStringLiteral("cherr"));
        QCOMPARE(f.shown(), QStringList{"Cherry Apple"});
    }

    void failedOrRefusedLoadKeepsTheLists_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("status other than 200") << false;
        QTest::newRow("database cannot open") << true;
    }
    void failedOrRefusedLoadKeepsTheLists()
    {
        QFETCH(bool, throws);
        Fixture f;
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        if (throws)
            QTest::ignoreMessage(QtDebugMsg, "Error loading: no database");
        f.load(throws ? failing<std::optional<Rows>>(QStringLiteral("no database")) : ready(std::optional<Rows>()));
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.shown().size(), 3);
        QVERIFY(f.table()->isVisible());
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<int>("kind"); // 0 ok, 1 refused with message, 2 refused without, 3 thrown
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("noticeKind");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("done") << 0 << "Thing deleted" << int(NoticeKind::Success) << true;
        QTest::newRow("refused with message") << 1 << "In use" << int(NoticeKind::Error) << false;
        QTest::newRow("refused without message") << 2 << "Delete failed" << int(NoticeKind::Error) << false;
        QTest::newRow("failure") << 3 << "Error: disk I/O error" << int(NoticeKind::Error) << false;
    }
    void deleteOutcomes()
    {
        QFETCH(int, kind);
        Fixture f;
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        int loads = 0;
        f.next = [&loads] {
            ++loads;
            return ready(std::optional<Rows>(Rows{{{"name", "Apple"}}}));
        };
        const auto call = [kind]() -> QFuture<QVariantMap> {
            switch (kind) {
            case 0: return ready(QVariantMap{{"status", 200}});
            case 1: return ready(QVariantMap{{"status", 500}, {"message", "In use"}});
            case 2: return ready(QVariantMap{{"status", 500}});
            default: return failing<QVariantMap>(QStringLiteral("disk I/O error"));
            }
        };
        f.frame->confirmDelete(QStringLiteral("Delete Thing?"), QStringLiteral("Sure?"), call, QStringLiteral("Thing deleted"));
        QDialog* d = f.dialog();
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Delete Thing?"));
        d->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        QTRY_VERIFY(!Notice::last().text.isEmpty());
        QTEST(Notice::last().text, "notice");
        QTEST(int(Notice::last().kind), "noticeKind");
        QTRY_VERIFY(!f.frame->isLoading());
        QFETCH(bool, reloads);
        QCOMPARE(loads, reloads ? 1 : 0);
        QCOMPARE(f.shown().size(), reloads ? 1 : 3);
    }

    void cancelledDeleteCallsNothing()
    {
        Fixture f;
        bool called = false;
        f.frame->confirmDelete(QStringLiteral("Delete?"), QStringLiteral("Sure?"), [&called] {
            called = true;
            return ready(QVariantMap{{"status", 200}});
        }, QStringLiteral("gone"));
        f.dialog()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QVERIFY(Notice::last().text.isEmpty());
    }

    void floatingButtonIsNamedAfterItsText()
    {
        int clicks = 0;
        QPushButton* b = RegisterFrame::floatingButton(QStringLiteral("New Party"), [&clicks] { ++clicks; });
        QCOMPARE(b->objectName(), QStringLiteral("newParty"));
        b->click();
        QCOMPARE(clicks, 1);
        delete b;
    }
};

QTEST_MAIN(TestRegisterFrame)
#include "tst_register_frame.moc"
