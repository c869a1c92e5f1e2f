/*
 * Checks how a branch is listed, chosen and stored, first through CloudClient alone and then
 * through the drawer and its switcher, with real HTTP requests to a local server. A typical test
 * creates its TestEnv, sets the server's answers, points CloudClient at the server and only then
 * builds the window, because opening the switcher sends the listing request. The base URL and the
 * last notice are shared by all tests, so they are reset around each one. Results are read from
 * the stored preferences, the notice, the navigator's stack and the requests the server recorded.
 */
#include "platform/cloud_client.h"
#include "services/preferences.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/core/main_layout.h"
#include "views/shell/shell_fixture.h"
#include "widgets/app_drawer.h"
#include "widgets/branch_switcher.h"
#include "widgets/responsive_layout.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

namespace {
QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// The two rows differ on purpose: one id is a number and the other is text, and only the first has
// a branch code. Both forms of id must work, and a row without a code must show no subtitle.
const QByteArray kTwoBranches =
    R"({"data":[{"id":3,"name":"Azadpur Mandi Yard","branch_code":"AZP-01"},{"id":"7","name":"Karnal Warehouse"}]})";

// Turns the asynchronous listing into a plain call by running events until the callback has come.
// After 20 seconds without one it returns a single placeholder row, so its size of 1 matches
// neither the 0 nor the 2 that the callers expect, and silence cannot pass for an empty list.
QVariantList fetch()
{
    QObject context;
    std::optional<QVariantList> result;
    CloudClient::fetchBranches(&context, [&](const QVariantList& rows) { result = rows; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        return {QStringLiteral("no answer")};
    return *result;
}

std::optional<CloudClient::SetBranchResult> setBranch(qint64 id)
{
    QObject context;
    std::optional<CloudClient::SetBranchResult> result;
    CloudClient::setBranch(id, &context, [&](CloudClient::SetBranchResult r) { result = r; });
    // An empty result fails the caller's check when no answer came.
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 20000);
    return result;
}

BranchSwitcher* openSwitcher(QWidget* w)
{
    return w->window()->findChild<BranchSwitcher*>();
}

// Sorted by vertical position, so that an index means the place the user sees and not the order in
// which the widgets were created.
QList<QWidget*> rowsOf(BranchSwitcher* s)
{
    QList<QWidget*> rows = s->findChildren<QWidget*>(QStringLiteral("branchRow"));
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return rows;
}

QString titleOf(QWidget* row)
{
    return row->findChild<QLabel*>(QStringLiteral("branchTitle"))->text();
}

// A framed page whose sidebar drawer opens the switcher; the stack below it
// stands for screens opened earlier.
AppDrawer* deepPage(RootWindow& root)
{
    // Together with the page below, these two make a stack of three. Tests count on that number: 3
    // means nothing moved, 2 that the page was popped, 1 that the shell was restarted.
    root.nav->push(new QWidget);
    root.nav->push(new QWidget);
    auto* page =
        new ResponsiveLayout(new QWidget, QStringLiteral("Payable"), new CustomAppBar(QStringLiteral("Payable")));
    root.nav->push(page);
    // Asked after the push, when the page is already in the window: a page with a sidebar shows
    // its drawer there, any other uses the overlay drawer.
    return page->hasSidebar() ? page->sidebar() : page->overlayDrawer();
}
} // namespace

// Qt Test runs each slot once per row of its _data partner, with init() before and cleanup() after
// every row, so no row may lean on what an earlier one left behind.
class TestBranchSwitcher : public QObject {
    Q_OBJECT
private slots:
    // Without this, a notice from an earlier row could satisfy a wait on Notice::last(), or break
    // the check that no notice was shown.
    void init() { Notice::resetLast(); }
    // Runs after a failed row too. The server was a local of the test and is gone by now, so its
    // address must not stay set for the next row.
    void cleanup()
    {
        CloudClient::setBaseUrl({});
        settle();
    }

    void listingRequest_data()
    {
        QTest::addColumn<QVariant>("token"); // null: absent
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("signed in") << QVariant("tok-123") << QByteArray("Bearer tok-123");
        QTest::newRow("no token") << QVariant() << QByteArray("Bearer ");
    }
    void listingRequest()
    {
        QFETCH(QVariant, token);
        QFETCH(QByteArray, authorization);
        TestEnv env;
        // A null QVariant is not valid, so the "no token" row leaves the preference unset instead
        // of storing an empty text.
        if (token.isValid())
            Preferences::setString(key(PrefKeys::token), token.toString());
        StandInServer server;
        server.answer(200, kTwoBranches);
        CloudClient::setBaseUrl(server.baseUrl());
        QCOMPARE(fetch().size(), 2);
        QCOMPARE(server.requests().size(), 1);
        const auto& r = server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        // The doubled slash is part of the path the client sends, and the server's routes and
        // requestsTo() need it in the same form.
        QCOMPARE(r.path, QByteArray("/api//get-branch"));
        QCOMPARE(r.headers.value("authorization"), authorization);
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
        QVERIFY(r.body.isEmpty());
    }

    void listingOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::newRow("success") << 200 << kTwoBranches << 2;
        QTest::newRow("data null") << 200 << QByteArray(R"({"data":null})") << 0;
        QTest::newRow("data absent") << 200 << QByteArray(R"({"ok":true})") << 0;
        QTest::newRow("empty list") << 200 << QByteArray(R"({"data":[]})") << 0;
        // The body holds a well-formed branch, so getting 0 rows shows that the status alone
        // rejects the answer.
        QTest::newRow("refused") << 403 << QByteArray(R"({"data":[{"id":1,"name":"X"}]})") << 0;
        QTest::newRow("server error") << 500 << QByteArray("oops") << 0;
        QTest::newRow("malformed") << 200 << QByteArray("{\"data\": [") << 0;
        QTest::newRow("not json") << 200 << QByteArray("<html></html>") << 0;
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"data":{"id":1}})") << 0;
        QTest::newRow("list body") << 200 << QByteArray(R"([{"id":1,"name":"X"}])") << 0;
    }
    void listingOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        TestEnv env;
        StandInServer server;
        server.answer(status, body);
        CloudClient::setBaseUrl(server.baseUrl());
        QCOMPARE(fetch().size(), rows);
    }

    void listingWithNoServer()
    {
        TestEnv env;
        CloudClient::setBaseUrl(StandInServer::closedPortUrl());
        // Zero rows means that the callback did come, with an empty list; a callback that never
        // came would give 1.
        QCOMPARE(fetch().size(), 0);
    }

    void setBranchOutcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: no server
        // The enum travels as an int, which a test column can hold without registering a new type.
        QTest::addColumn<int>("result");
        QTest::newRow("success") << 200 << int(CloudClient::SetBranchResult::Switched);
        QTest::newRow("refused") << 403 << int(CloudClient::SetBranchResult::Refused);
        // Any 2xx code might look like success; this row pins down that 201 does not count as a
        // switch.
        QTest::newRow("created is not success") << 201 << int(CloudClient::SetBranchResult::Refused);
        QTest::newRow("server error") << 500 << int(CloudClient::SetBranchResult::Refused);
        QTest::newRow("no server") << 0 << int(CloudClient::SetBranchResult::Failed);
    }
    void setBranchOutcomes()
    {
        QFETCH(int, status);
        QFETCH(int, result);
        TestEnv env;
        Preferences::setString(key(PrefKeys::token), QStringLiteral("tok-9"));
        StandInServer server;
        server.answer(status, "{}");
        CloudClient::setBaseUrl(status ? server.baseUrl() : StandInServer::closedPortUrl());
        const auto r = setBranch(7);
        QVERIFY(r.has_value());
        QCOMPARE(int(*r), result);
        // With no server there is no recorded request, and first() on an empty list would be
        // invalid.
        if (status) {
            const auto& req = server.requests().first();
            QCOMPARE(req.path, QByteArray("/api//set-branch"));
            QCOMPARE(req.headers.value("authorization"), QByteArray("Bearer tok-9"));
            QCOMPARE(req.headers.value("content-type"), QByteArray("application/json"));
            const QJsonObject body = QJsonDocument::fromJson(req.body).object();
            QCOMPARE(body.keys(), QStringList{QStringLiteral("branch_id")});
            // Checked apart from the value, so that the id has to go out as a JSON number and not
            // as text.
            QVERIFY(body.value(QStringLiteral("branch_id")).isDouble());
            QCOMPARE(body.value(QStringLiteral("branch_id")).toInt(), 7);
        }
    }

    void branchId_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QVariant(7) << qint64(7);
        QTest::newRow("json number") << QVariant(7.0) << qint64(7);
        QTest::newRow("text") << QVariant("7") << qint64(7);
        // A fraction gives 0 and is not cut down to 7, which would name another branch.
        QTest::newRow("fraction") << QVariant(7.5) << qint64(0);
        QTest::newRow("word") << QVariant("seven") << qint64(0);
        QTest::newRow("absent") << QVariant() << qint64(0);
    }
    void branchId()
    {
        QFETCH(QVariant, id);
        QFETCH(qint64, expected);
        QCOMPARE(CloudClient::branchId(id), expected);
    }

    void dialogOrSheetByWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dialog");
        // The two widths sit on either side of the limit: 850 is the first that gives a dialog,
        // 849 the last that gives a sheet.
        QTest::newRow("850 dialog") << 850 << true;
        QTest::newRow("849 sheet") << 849 << false;
    }
    void dialogOrSheetByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, dialog);
        TestEnv env;
        StandInServer server;
        server.answer(200, kTwoBranches);
        CloudClient::setBaseUrl(server.baseUrl());
        RootWindow root(QSize(width, 700));
        AppDrawer* drawer = deepPage(root);
        drawer->showBranchSwitcher();
        BranchSwitcher* s = openSwitcher(drawer);
        QVERIFY(s);
        QCOMPARE(s->isDialog(), dialog);
        QTRY_VERIFY(!s->isLoading());
        const QRect panel = s->panel()->geometry();
        if (dialog) {
            QVERIFY(panel.width() <= 400);
            QVERIFY(panel.bottom() < 699);
        } else {
            QCOMPARE(panel.width(), width);
            // QRect::bottom() is top + height - 1, so a sheet that touches the lower edge of a
            // 700-pixel window ends at 699. The dialog has to end above that.
            QCOMPARE(panel.bottom(), 699);
        }
    }

    void rowsTicksAndCodes_data()
    {
        QTest::addColumn<QVariant>("activeId"); // null: absent
        QTest::addColumn<QString>("ticked");
        QTest::newRow("absent") << QVariant() << "All Branches (Head Office)";
        QTest::newRow("head office") << QVariant(0) << "All Branches (Head Office)";
        QTest::newRow("id given as text") << QVariant(7) << "Karnal Warehouse";
        QTest::newRow("id given as number") << QVariant(3) << "Azadpur Mandi Yard";
        // An id that is not in the list ticks no row at all, not even the head office; the empty
        // text stands for that.
        QTest::newRow("unknown branch") << QVariant(42) << "";
    }
    void rowsTicksAndCodes()
    {
        QFETCH(QVariant, activeId);
        QFETCH(QString, ticked);
        TestEnv env;
        if (activeId.isValid())
            Preferences::setInt(key(PrefKeys::activeBranchId), activeId.toLongLong());
        StandInServer server;
        server.answer(200, kTwoBranches);
        CloudClient::setBaseUrl(server.baseUrl());
        RootWindow root;
        AppDrawer* drawer = deepPage(root);
        QTest::mouseClick(drawer->findChild<QWidget*>(QStringLiteral("branchChip")), Qt::LeftButton);
        BranchSwitcher* s = openSwitcher(drawer);
        QVERIFY(s);
        // Read before the wait below runs the event loop, since the listing's answer arrives only
        // while events are processed.
        QVERIFY(s->isLoading());
        QTRY_VERIFY(!s->isLoading());
        QCOMPARE(s->findChild<QLabel*>(QStringLiteral("switchActiveBranch"))->text(),
                 QStringLiteral("Switch Active Branch"));
        const auto rows = rowsOf(s);
        // The head office row comes from the switcher itself, so two listed branches give three
        // rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(titleOf(rows.at(0)), QStringLiteral("All Branches (Head Office)"));
        QCOMPARE(titleOf(rows.at(1)), QStringLiteral("Azadpur Mandi Yard"));
        QCOMPARE(titleOf(rows.at(2)), QStringLiteral("Karnal Warehouse"));
        QCOMPARE(rows.at(1)->findChild<QLabel*>(QStringLiteral("branchSubtitle"))->text(), QStringLiteral("Code: AZP-01"));
        QVERIFY(!rows.at(2)->findChild<QLabel*>(QStringLiteral("branchSubtitle")));
        QStringList tickedTitles;
        for (QWidget* r : rows) {
            if (r->findChild<QLabel*>(QStringLiteral("activeTick")))
                tickedTitles << titleOf(r);
        }
        QCOMPARE(tickedTitles, ticked.isEmpty() ? QStringList() : QStringList{ticked});
    }

    void failedListingShowsHeadOfficeAlone()
    {
        TestEnv env;
        CloudClient::setBaseUrl(StandInServer::closedPortUrl());
        RootWindow root;
        AppDrawer* drawer = deepPage(root);
        drawer->showBranchSwitcher();
        BranchSwitcher* s = openSwitcher(drawer);
        QTRY_VERIFY(!s->isLoading());
        const auto rows = rowsOf(s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(titleOf(rows.first()), QStringLiteral("All Branches (Head Office)"));
        // A failed listing is silent: the head office can still be chosen and no error is shown.
        QVERIFY(Notice::last().text.isEmpty());
    }

    void eachOpeningAsksAgainAndDismissingStoresNothing()
    {
        TestEnv env;
        StandInServer server;
        server.answer(200, kTwoBranches);
        CloudClient::setBaseUrl(server.baseUrl());
        RootWindow root;
        AppDrawer* drawer = deepPage(root);
        drawer->showBranchSwitcher();
        // A QPointer turns null when its object is deleted, which is how the waits below see that
        // the switcher is really gone and not just hidden.
        QPointer<BranchSwitcher> first = openSwitcher(drawer);
        QTRY_VERIFY(!first->isLoading());
        // A tap outside the card closes it.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!first);
        drawer->showBranchSwitcher();
        QPointer<BranchSwitcher> second = openSwitcher(drawer);
        QTRY_VERIFY(!second->isLoading());
        QTest::keyClick(second, Qt::Key_Escape);
        QTRY_VERIFY(!second);
        // Two openings gave two listing requests, so the rows are not kept from one opening to the
        // next.
        QCOMPARE(server.requestsTo("/api//get-branch").size(), 2);
        QVERIFY(server.requestsTo("/api//set-branch").isEmpty());
        QVERIFY(!Preferences::contains(key(PrefKeys::activeBranchId)));
        QCOMPARE(root.nav->count(), 3);
    }

    void successRestartsTheShellAlone_data()
    {
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<qint64>("storedId");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QByteArray>("sentId");
        QTest::newRow("a branch") << 2 << qint64(7) << "Karnal Warehouse" << QByteArray("7");
        // The name stored for the head office, "All Branches (HO)", is not the title on its row,
        // "All Branches (Head Office)". Its id is stored as 0.
        QTest::newRow("head office") << 0 << qint64(0) << "All Branches (HO)" << QByteArray("0");
    }
    void successRestartsTheShellAlone()
    {
        QFETCH(int, rowIndex);
        QFETCH(qint64, storedId);
        QFETCH(QString, storedName);
        QFETCH(QByteArray, sentId);
        TestEnv env;
        // Starts from branch 3, so that a stored 7 or 0 can only come from the switch.
        Preferences::setInt(key(PrefKeys::activeBranchId), 3);
        StandInServer server;
        server.answer(200, kTwoBranches);
        // Only this path gets its own answer; the listing still receives the default one with the
        // two branches.
        server.answerPath("/api//set-branch", 200, "{}");
        CloudClient::setBaseUrl(server.baseUrl());
        RootWindow root;
        AppDrawer* drawer = deepPage(root);
        drawer->showBranchSwitcher();
        QPointer<BranchSwitcher> s = openSwitcher(drawer);
        QTRY_VERIFY(!s->isLoading());
        QTest::mouseClick(rowsOf(s).at(rowIndex), Qt::LeftButton);
        QTRY_VERIFY(!s);
        // The old drawer is read here, before the wait for the restart, because its page leaves
        // the stack then.
        QVERIFY(drawer->state().isSwitchingBranch);
        QVERIFY(drawer->findChild<QWidget*>(QStringLiteral("switchingBranchLayer"))->isVisible());
        // The whole stack of three is replaced by one fresh shell, so no screen opened under the
        // old branch can be returned to.
        QTRY_COMPARE(root.nav->count(), 1);
        QCOMPARE(QString::fromLatin1(root.nav->top()->metaObject()->className()), QStringLiteral("MainLayout"));
        QCOMPARE(Preferences::getInt(key(PrefKeys::activeBranchId)), std::optional<qint64>(storedId));
        QCOMPARE(Preferences::getString(key(PrefKeys::activeBranchName)), std::optional<QString>(storedName));
        QCOMPARE(server.requestsTo("/api//set-branch").first().body, "{\"branch_id\":" + sentId + "}");
        // The fresh shell's drawer shows the new branch.
        auto* shell = static_cast<MainLayout*>(root.nav->top());
        // The cast holds because the class name was compared above, and a failed comparison would
        // have left the test.
        QCOMPARE(shell->sidebar()->state().activeBranchName, storedName);
    }

    void failedSwitchKeepsTheOldBranch_data()
    {
        QTest::addColumn<int>("status"); // 0: no server
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << 403 << "Failed to switch branch. Check permissions.";
        QTest::newRow("no server") << 0 << "Network error. Could not switch branch.";
    }
    void failedSwitchKeepsTheOldBranch()
    {
        QFETCH(int, status);
        QFETCH(QString, notice);
        TestEnv env;
        StandInServer server;
        server.answer(status, "{}");
        CloudClient::setBaseUrl(status ? server.baseUrl() : StandInServer::closedPortUrl());
        RootWindow root;
        AppDrawer* drawer = deepPage(root);
        // Called directly, without the switcher, so the one request is the switch itself. The flag
        // must be set before the call returns; the failure comes later, once events run.
        drawer->changeBranch(7, QStringLiteral("Karnal Warehouse"));
        QVERIFY(drawer->state().isSwitchingBranch);
        QTRY_COMPARE(Notice::last().text, notice);
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QCOMPARE(Notice::last().ms, 4000);
        // After a failure the drawer has to be usable again: flag down, layer hidden, and neither
        // the id nor the name written.
        QVERIFY(!drawer->state().isSwitchingBranch);
        QVERIFY(!drawer->findChild<QWidget*>(QStringLiteral("switchingBranchLayer"))->isVisible());
        QVERIFY(!Preferences::contains(key(PrefKeys::activeBranchId)));
        QVERIFY(!Preferences::contains(key(PrefKeys::activeBranchName)));
        QCOMPARE(root.nav->count(), 3);
    }

    void successAfterTheDrawerIsGoneStillStores()
    {
        TestEnv env;
        StandInServer server;
        server.answer(200, "{}");
        CloudClient::setBaseUrl(server.baseUrl());
        RootWindow root;
        QPointer<AppDrawer> drawer = deepPage(root);
        drawer->changeBranch(5, QStringLiteral("Rohtak Depot"));
        // No events have run since changeBranch(), so the answer is still to come when the page is
        // popped.
        root.nav->pop();
        QTRY_VERIFY(!drawer || !drawer->isVisible());
        // The choice is stored although its drawer has left the screen, so storing must not depend
        // on the drawer.
        QTRY_COMPARE(Preferences::getInt(key(PrefKeys::activeBranchId)), std::optional<qint64>(5));
        QCOMPARE(Preferences::getString(key(PrefKeys::activeBranchName)), std::optional<QString>("Rohtak Depot"));
        settle();
        // Popping one of three pages leaves two. Had the restart still taken place, there would be
        // a single MainLayout here and the user would lose the screen they went back to.
        QCOMPARE(root.nav->count(), 2);
        QVERIFY(QString::fromLatin1(root.nav->top()->metaObject()->className()) != QLatin1String("MainLayout"));
    }
};

QTEST_MAIN(TestBranchSwitcher)
#include "tst_branch_switcher.moc"
