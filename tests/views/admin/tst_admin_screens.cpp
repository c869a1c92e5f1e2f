/*
 * Exercises the administration screens against a test database: financial years, audit log, users,
 * firm profile, communications settings, top-up and backup. Each test creates a TestEnv, signs in
 * an administrator or a clerk without rights, pushes the screen onto a ScreenStage and works its
 * named widgets. It then checks both what is shown and what was stored. Saves finish later, so
 * tests wait for the notice before they query the database, and call settle() before claiming that
 * nothing was written. The clock, share presenter, image chooser and last notice are global to the
 * process, and cleanup() resets them after each test.
 */
#include "ui/theme.h"
#include "platform/image_picker.h"
#include "platform/secret_store.h"
#include "platform/share.h"
#include "services/admin/admin_access.h"
#include "services/admin/audit_log.h"
#include "services/admin/backup.h"
#include "services/admin/topup.h"
#include "services/clock.h"
#include "services/preferences.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/admin/audit_logs_screen.h"
#include "views/admin/backup_screen.h"
#include "views/admin/communications_screen.h"
#include "views/admin/company_profile_screen.h"
#include "views/admin/financial_years_screen.h"
#include "views/admin/user_form_screen.h"
#include "views/core/home_screen.h"
#include "views/admin/users_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Takes the user with the lowest id, so it finds the seeded administrator whatever users a test
// has added since.
qint64 seededAdministrator(TestEnv& env)
{
    return env.query("SELECT id FROM users ORDER BY id LIMIT 1").first().value("id").toLongLong();
}

// Signs in the seeded administrator, or a clerk whose role holds no rights.
void signIn(TestEnv& env, bool administrator)
{
    // Signing in means writing the user id and name to the preferences; no login screen is
    // involved. Call it after the TestEnv exists and before a screen is pushed, since the screen
    // looks up the rights of whoever is signed in.
    qint64 id = seededAdministrator(env);
    if (!administrator) {
        // The empty JSON object grants nothing, which makes the clerk the plain case of a user who
        // must be refused.
        const qint64 role = env.insert("user_roles", {{"tenant_id", 1}, {"name", "Clerk"}, {"permissions", "{}"}});
        id = env.insert("users", {{"tenant_id", 1}, {"role_id", role}, {"name", "Clerk"}, {"email", "clerk@shop.in"},
                                  {"status", 1}});
    }
    Preferences::setString(PrefKeys::userId, QString::number(id));
    Preferences::setString(PrefKeys::name, administrator ? "Admin" : "Clerk");
}

// Returned as a list in id order and not as a single name, so a second active year would show up
// in a comparison.
QStringList activeYears(TestEnv& env)
{
    QStringList names;
    for (const Row& r : env.query("SELECT name FROM financial_years WHERE is_active = 1 ORDER BY id"))
        names << r.value("name").toString();
    return names;
}

// The card of the year named `name`, or null.
QFrame* cardOf(FinancialYearsScreen* screen, const QString& name)
{
    // Relies on each card having a yearName label. After a reload the tests look the card up again
    // and do not reuse an earlier pointer.
    for (QFrame* card : screen->cards())
        if (card->findChild<QLabel*>("yearName")->text() == name)
            return card;
    return nullptr;
}

// True when the notice is on display with exactly the agreed text. isVisible() also needs the
// screen itself to be showing, so ask while that screen is on top.
bool refused(QWidget* screen)
{
    auto* text = screen->findChild<QLabel*>(QStringLiteral("adminOnlyText"));
    return text && text->isVisible() && text->text() == AdminAccess::kAdminOnly;
}

} // namespace

// The temporary folder belongs to the test object, so all tests of one run share it, and it is
// removed at the end. Files with fixed names in it can therefore be left over from an earlier data
// row.
class TestAdminScreens : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;
private slots:
    void init()
    {
        // Backups and the key file are sent to the temporary folder and the system keychain is
        // switched off, so a run does not touch the user's own files or stored secrets.
        Backup::setPrivateFolderForTests(m_cache.filePath(QStringLiteral("backups")));
        SecretStore::setUseKeychain(false);
        SecretStore::setKeyFilePathForTests(m_cache.filePath(QStringLiteral("credentials.key")));
    }
    void cleanup()
    {
        // Comes first so that whatever it lets finish still meets the clock, presenter and chooser
        // the test had set.
        settle();
        Clock::setFixed({});
        // The presenter set by the backup test refers to that test's local variables, so it has to
        // be removed before another test can share something.
        Share::setPresenterForTests({});
        ImagePicker::setChooserForTests({});
        // Tests wait for a particular notice text. One left over from the previous test would
        // satisfy that wait at once, before the new save had done anything.
        Notice::resetLast();
    }

    // The add dialog proposes the year starting 1 April of the calendar year, whatever the month.
    void addDialogDefaults_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The month plays no part: 15 February 2027 proposes April 2027 to March 2028, and 31
        // December 2026 proposes the year that began in April 2026.
        QTest::newRow("February") << QDate(2027, 2, 15) << "2027-2028" << "2027-04-01" << "2028-03-31";
        QTest::newRow("1 April") << QDate(2026, 4, 1) << "2026-2027" << "2026-04-01" << "2027-03-31";
        QTest::newRow("31 March") << QDate(2026, 3, 31) << "2026-2027" << "2026-04-01" << "2027-03-31";
        QTest::newRow("December") << QDate(2026, 12, 31) << "2026-2027" << "2026-04-01" << "2027-03-31";
    }
    void addDialogDefaults()
    {
        QFETCH(QDate, today);
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, end);
        TestEnv env;
        signIn(env, true);
        // The clock is set before the dialog is opened, because the dialog takes its proposal from
        // today's date.
        Clock::setFixed(QDateTime(today, QTime(10, 0)));
        ScreenStage stage;
        auto* screen = stage.push<FinancialYearsScreen>();
        AddFinancialYearDialog* dialog = screen->showAddFYDialog();
        QCOMPARE(dialog->findChild<QLineEdit*>("nameController")->text(), name);
        QCOMPARE(dialog->findChild<QDateEdit*>("startDate")->date().toString("yyyy-MM-dd"), start);
        QCOMPARE(dialog->findChild<QDateEdit*>("endDate")->date().toString("yyyy-MM-dd"), end);

        // Saved inactive, trimmed, and listed.
        const QStringList before = activeYears(env);
        // Spaces are put around the name so that the query below, which asks for the bare name,
        // finds the row only if it was stored trimmed.
        dialog->findChild<QLineEdit*>("nameController")->setText("  " + name + "  ");
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        // The notice marks the end of the save; querying before it could miss the new row.
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Financial Year Added!"));
        const Rows added = env.query("SELECT * FROM financial_years WHERE name = ? ORDER BY id DESC", {name});
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().value("start_date").toString(), start);
        QCOMPARE(added.first().value("end_date").toString(), end);
        QCOMPARE(added.first().value("is_active").toInt(), 0);
        // Adding a year must leave the active one as it was, so the list is compared with the one
        // taken before the save.
        QCOMPARE(activeYears(env), before);
        QTRY_VERIFY(cardOf(screen, name));
    }

    void emptyNameIsRequired()
    {
        TestEnv env;
        signIn(env, true);
        ScreenStage stage;
        auto* screen = stage.push<FinancialYearsScreen>();
        const qint64 before = env.query("SELECT COUNT(*) AS n FROM financial_years").first().value("n").toLongLong();
        // The QPointer turns null if the dialog closes and is deleted, so the checks below can
        // tell that it stayed open without touching a dead object.
        QPointer<AddFinancialYearDialog> dialog = screen->showAddFYDialog();
        dialog->findChild<QLineEdit*>("nameController")->clear();
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(AddFinancialYearDialog::nameError(""), QStringLiteral("Required"));
        QCOMPARE(AddFinancialYearDialog::nameError(" "), QString()); // as typed, not trimmed
        // Gives a wrongly started save time to reach the database. Without it the count could
        // match simply because the write had not happened yet.
        settle();
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM financial_years").first().value("n").toLongLong(), before);
    }

    // One card per year, highest id first: the active one badged, framed 2 wide in green and without
    // a button; the others 1 wide in the neutral border with "ACTIVATE"; the period exactly as stored.
    void yearCards()
    {
        TestEnv env;
        signIn(env, true);
        // Years seeded with the database are removed first, so the empty text can be seen and the
        // card count below is exactly 2.
        env.exec("DELETE FROM financial_years");
        ScreenStage stage;
        auto* screen = stage.push<FinancialYearsScreen>();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->cards().isEmpty());
        QVERIFY(screen->findChild<QLabel*>("emptyText")->isVisible());
        QCOMPARE(screen->findChild<QLabel*>("emptyText")->text(),
                 QStringLiteral("No Financial Years found. Add one to start."));

        env.insert("financial_years", {{"name", "2030-2031"}, {"start_date", "2030-04-01"}, {"end_date", "2031-03-31"},
                                       {"is_active", 1}});
        // The start date is in an odd form on purpose: a screen that parsed and reformatted dates
        // could not show "1/4/31" unchanged. Inserted second, this year has the higher id and
        // becomes card 0.
        env.insert("financial_years", {{"name", "2031-2032"}, {"start_date", "1/4/31"}, {"end_date", "2032-03-31"},
                                       {"is_active", 0}});
        screen->fetchFYs();
        QTRY_COMPARE(screen->cards().size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        // Taken after the reload has ended, since the checks below keep using these card pointers.
        const QList<QFrame*> cards = screen->cards();
        QCOMPARE(cards.at(0)->findChild<QLabel*>("yearName")->text(), QStringLiteral("2031-2032"));
        QCOMPARE(cards.at(0)->findChild<QLabel*>("period")->text(), QStringLiteral("1/4/31  to  2032-03-31"));
        QCOMPARE(cards.at(1)->findChild<QLabel*>("yearName")->text(), QStringLiteral("2030-2031"));
        QCOMPARE(cards.at(1)->findChild<QLabel*>("currentBadge")->text(), QStringLiteral("CURRENT FY"));
        QVERIFY(!cards.at(0)->findChild<QLabel*>("currentBadge"));
        QCOMPARE(cards.at(0)->findChild<QPushButton*>("activateYear")->text(), QStringLiteral("ACTIVATE"));
        QVERIFY(!cards.at(1)->findChild<QPushButton*>("activateYear"));

        // The border as the program's sheet draws it: pixels at the middle of the left edge.
        Theme::apply();
        // A failing check returns from the test at once; the guard clears the application's style
        // sheet on that path too, so later tests do not run styled.
        const auto plainSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        // The card needs its final size before it is grabbed, as the sample is taken at half its
        // height.
        QTRY_VERIFY(cards.at(1)->isVisible() && cards.at(1)->height() > 20);
        const auto edge = [](QFrame* card, int x) {
            const QImage image = card->grab().toImage();
            return image.pixelColor(QPoint(x, image.height() / 2)).rgb();
        };
        // A frame 2 wide colours the pixels at x = 0 and x = 1. On the inactive card x = 1 already
        // shows the surface colour, which proves a frame 1 wide.
        QCOMPARE(edge(cards.at(1), 0), QColor(0x10, 0xB9, 0x81).rgb());
        QCOMPARE(edge(cards.at(1), 1), QColor(0x10, 0xB9, 0x81).rgb());
        QVERIFY(edge(cards.at(0), 0) != QColor(0x10, 0xB9, 0x81).rgb());
        QCOMPARE(edge(cards.at(0), 1), Theme::surface().rgb());
    }

    // A staff user sees the years, but neither "Add FY" nor ACTIVATE: the
    // screen does not offer what the service would refuse.
    void staffUserSeesYearsWithoutChanges_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << true;
        // The label says cashier, but what this row signs in is the clerk with empty permissions.
        QTest::newRow("cashier") << false;
    }
    void staffUserSeesYearsWithoutChanges()
    {
        QFETCH(bool, administrator);
        TestEnv env;
        signIn(env, administrator);
        env.insert("financial_years", {{"name", "2030-2031"}, {"start_date", "2030-04-01"}, {"end_date", "2031-03-31"},
                                       {"is_active", 1}});
        env.insert("financial_years", {{"name", "2031-2032"}, {"start_date", "2031-04-01"}, {"end_date", "2032-03-31"},
                                       {"is_active", 0}});
        ScreenStage stage;
        auto* screen = stage.push<FinancialYearsScreen>();
        QTRY_VERIFY(cardOf(screen, "2031-2032") && !screen->isLoading());
        QVERIFY(cardOf(screen, "2030-2031"));
        QCOMPARE(screen->offersChanges(), administrator);
        QPushButton* add = nullptr;
        // The button is found by its text, among hidden widgets too. It exists for both users and
        // differs only in visibility, whereas ACTIVATE is not created at all for staff.
        for (auto* b : screen->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Add FY"))
                add = b;
        QVERIFY(add);
        QCOMPARE(add->isVisible(), administrator);
        QCOMPARE(cardOf(screen, "2031-2032")->findChild<QPushButton*>("activateYear") != nullptr, administrator);
        // Only one of the listed years is inactive, so an administrator gets one button in total
        // and staff get none.
        QCOMPARE(screen->findChildren<QPushButton*>("activateYear").size(), administrator ? 1 : 0);
    }

    // Activation leaves exactly one active year.
    void activation()
    {
        TestEnv env;
        signIn(env, true);
        env.insert("financial_years", {{"name", "2030-2031"}, {"start_date", "2030-04-01"}, {"end_date", "2031-03-31"},
                                       {"is_active", "1"}});
        env.insert("financial_years", {{"name", "2031-2032"}, {"start_date", "2031-04-01"},
                                                             {"end_date", "2032-03-31"}, {"is_active", 0}});
        // Kept to show that activation really changed something: the list held 2030-2031 before
        // and must hold 2031-2032 alone afterwards.
        const QStringList before = activeYears(env);
        // The dashboard open beneath follows the activated year without a reload.
        HomeScreen dashboard;
        dashboard.show();
        // Returns an empty text while the label does not exist yet, so the waits below can poll
        // from the start without a null pointer.
        const auto chip = [&dashboard] {
            auto* l = dashboard.findChild<QLabel*>(QStringLiteral("financialYear"));
            return l ? l->text() : QString();
        };
        // The old year must be on the dashboard before the switch, or the last check of this test
        // would not prove that it changed.
        QTRY_COMPARE(chip(), QStringLiteral("2030-2031"));
        ScreenStage stage;
        auto* screen = stage.push<FinancialYearsScreen>();
        QTRY_VERIFY(cardOf(screen, "2031-2032"));
        QVERIFY(!cardOf(screen, "2031-2032")->findChild<QLabel*>("currentBadge"));
        auto* activate = cardOf(screen, "2031-2032")->findChild<QPushButton*>("activateYear");
        QVERIFY(activate);
        QTest::mouseClick(activate, Qt::LeftButton);
        // The card's button opens a confirmation, whose own button is named "activate". findChild
        // compares whole names, so it is not confused with "activateYear". The search starts from
        // the window because the confirmation is not part of the card.
        auto* yes = stage.window.findChild<QPushButton*>("activate");
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Financial Year Switched Successfully!"));
        QVERIFY(activeYears(env) != before);
        QCOMPARE(activeYears(env), QStringList{"2031-2032"});
        // The card is looked up anew on each try, so the wait follows the list as it is rebuilt
        // after the switch.
        QTRY_VERIFY(cardOf(screen, "2031-2032") && cardOf(screen, "2031-2032")->findChild<QLabel*>("currentBadge"));
        QVERIFY(!cardOf(screen, "2031-2032")->findChild<QPushButton*>("activateYear"));
        QVERIFY(cardOf(screen, "2030-2031")->findChild<QPushButton*>("activateYear"));
        // Nothing here tells the dashboard to reload; it has to learn of the new year by itself.
        QTRY_COMPARE(chip(), QStringLiteral("2031-2032"));
    }

    // The log shows the chosen day's lines only, with the viewer's fallbacks.
    void auditLogShowsOneDay()
    {
        TestEnv env;
        signIn(env, true);
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(15, 0)));
        env.insert("audit_logs", {{"user_name", "Admin"}, {"module", "Database"}, {"action", "Backup"},
                                  {"description", "Generated a backup"}, {"created_at", "2026-03-05T10:15:07.000"},
                                  {"ip_address", "localhost"}});
        // Names no user, module, description or address, so each of those columns must fall back
        // to its own text: System, General, "-" and Unknown.
        env.insert("audit_logs", {{"action", "Delete"}, {"created_at", "2026-03-05T11:00:00.000"}});
        // One second before midnight of the day before, to catch a day boundary that is off by a
        // little.
        env.insert("audit_logs", {{"user_name", "Admin"}, {"module", "Users"}, {"action", "Update"},
                                  {"description", "Yesterday"}, {"created_at", "2026-03-04T23:59:59.000"}});
        ScreenStage stage;
        auto* screen = stage.push<AuditLogsScreen>();
        RegisterFrame* frame = screen->frame();
        // Two of the three lines belong to 5 March. The newest is on top, so row 0 is the bare
        // Delete of 11:00 and row 1 the Backup of 10:15:07.
        QTRY_COMPARE(frame->model()->rowCount(), 2);
        QCOMPARE(cellText(frame, 0, 1), QStringLiteral("System"));
        // Stored as "Delete" and shown in capitals.
        QCOMPARE(cellText(frame, 0, 2), QStringLiteral("DELETE"));
        QCOMPARE(cellText(frame, 0, 3), QStringLiteral("General"));
        QCOMPARE(cellText(frame, 0, 4), QStringLiteral("-"));
        QCOMPARE(cellText(frame, 0, 5), QStringLiteral("Unknown"));
        QCOMPARE(frame->model()->cell(0, 2).chipColor, QColor(0xE5, 0x39, 0x35));
        QCOMPARE(cellText(frame, 1, 0), QStringLiteral("10:15:07"));
        QCOMPARE(frame->model()->cell(1, 2).chipColor, AuditLog::colorFor("Backup"));
        // The screen opens on today, and there is no later day to go to. One step back enables the
        // button again.
        QVERIFY(!screen->findChild<QToolButton*>("nextDay")->isEnabled());

        screen->changeDateBy(-1);
        QTRY_COMPARE(frame->model()->rowCount(), 1);
        QCOMPARE(cellText(frame, 0, 4), QStringLiteral("Yesterday"));
        QVERIFY(screen->findChild<QToolButton*>("nextDay")->isEnabled());
        // 3 March has no lines, so the table must empty and not keep those of the day before.
        screen->changeDateBy(-1);
        QTRY_COMPARE(frame->model()->rowCount(), 0);
    }

    // With the application's look applied, the day field shows the whole date.
    void auditDayShowsTheWholeDate()
    {
        TestEnv env;
        signIn(env, true);
        // A date with two digits for both day and month, so the text has its full ten characters.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(15, 0)));
        const QString before = qApp->styleSheet();
        // The style sheet's padding and fonts decide how much room the field has, so the check
        // would mean little in the default look.
        qApp->setStyleSheet(Theme::appStyleSheet());
        {
            ScreenStage stage;
            auto* screen = stage.push<AuditLogsScreen>();
            // Widths are final only once the window has been shown and laid out.
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            auto* day = screen->findChild<QDateEdit*>(QStringLiteral("selectedDay"));
            QVERIFY(day);
            QTRY_VERIFY(day->isVisible());
            // QDateEdit draws its text in an inner QLineEdit, and that is the widget whose room
            // has to be measured.
            auto* edit = day->findChild<QLineEdit*>();
            QVERIFY(edit);
            QCOMPARE(edit->text(), QStringLiteral("14/12/2026"));
            // QLineEdit keeps 2 px on each side of its text.
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->contentsRect().width() - 4,
                     qPrintable(QStringLiteral("text %1 px in %2 px")
                                    .arg(edit->fontMetrics().horizontalAdvance(edit->text()))
                                    .arg(edit->contentsRect().width())));
        }
        // Restored after the inner block has closed, so the screen is gone before the look changes
        // back.
        qApp->setStyleSheet(before);
    }

    // The list with its fallbacks; a user whose role is gone shows "None".
    void usersList()
    {
        TestEnv env;
        signIn(env, true);
        // No role has the id 999, the name is empty and the status is the text "0". The row must
        // still be listed, as U, "-", None and Inactive, and not be lost in the join with the
        // roles.
        env.insert("users", {{"tenant_id", 1}, {"role_id", 999}, {"name", ""}, {"status", "0"}});
        ScreenStage stage;
        auto* screen = stage.push<UsersScreen>();
        RegisterFrame* frame = screen->frame();
        QTRY_VERIFY(frame->model()->rowCount() >= 2);
        QCOMPARE(cellText(frame, 0, 0), QStringLiteral("U"));
        QCOMPARE(cellText(frame, 0, 1), QStringLiteral("-"));
        QCOMPARE(cellText(frame, 0, 2), QStringLiteral("None"));
        QCOMPARE(cellText(frame, 0, 3), QStringLiteral("Inactive"));
        // The newest user comes first, so the seeded administrator, the oldest, is in the last
        // row.
        const int admin = frame->model()->rowCount() - 1;
        QCOMPARE(cellText(frame, admin, 3), QStringLiteral("Active"));
        QVERIFY(!cellText(frame, admin, 2).isEmpty());
        // The roles arrive separately from the table's rows. They are awaited before editing,
        // because the form is built with the list of roles.
        QTRY_VERIFY(!screen->roles().isEmpty());
        QVERIFY(clickAction(frame, admin, "editUser"));
        QTRY_VERIFY(qobject_cast<UserFormScreen*>(stage.nav->top()));
        auto* form = qobject_cast<UserFormScreen*>(stage.nav->top());
        QVERIFY(form->isEdit());
        // An edit starts with an empty password field; leaving it empty means keeping the stored
        // password, as the last row of userForm_data checks.
        QVERIFY(form->findChild<QLineEdit*>("passwordController")->text().isEmpty());
    }

    // What the user form sends, checked field by field and as stored.
    void userForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("fieldError"); // "field=message", or empty
        QTest::addColumn<QString>("notice");
        QTest::newRow("new user, new role typed") << false << "ravi@shop.in" << "515151" << "Cashier" << ""
                                                  << "User Profile Saved Successfully!";
        // "admin" must match the existing role regardless of case, so no role is added. "Cashier"
        // in the other saving rows is new and adds one.
        QTest::newRow("new user, existing role in other case") << false << "ravi@shop.in" << "515151" << "admin" << ""
                                                               << "User Profile Saved Successfully!";
        QTest::newRow("invalid e-mail") << false << "ravi.shop.in" << "515151" << "Cashier"
                                        << "emailController=Invalid Email" << "";
        QTest::newRow("new user without password") << false << "ravi@shop.in" << "" << "Cashier"
                                                   << "passwordController=Required for new users" << "";
        // Two spaces count as no role. The refusal comes as a notice and not as a label under a
        // field, so fieldError stays empty.
        QTest::newRow("blank role") << false << "ravi@shop.in" << "515151" << "  " << "" << Staff::kSelectRole;
        // ADMIN-IDENTITY is a marker, replaced in the test by the administrator's own e-mail in
        // capitals. Together with the spaces around it, this shows that the duplicate check
        // ignores case and outer blanks.
        QTest::newRow("identity taken") << false << "  ADMIN-IDENTITY  " << "515151" << "Cashier" << ""
                                        << Staff::kDuplicateIdentity;
        QTest::newRow("edit keeps the password when blank") << true << "meena@shop.in" << "" << "Cashier" << ""
                                                            << "User Profile Saved Successfully!";
    }
    void userForm()
    {
        QFETCH(bool, edit);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, role);
        QFETCH(QString, fieldError);
        QFETCH(QString, notice);
        TestEnv env;
        signIn(env, true);
        const QString adminEmail =
            env.query("SELECT email FROM users ORDER BY id LIMIT 1").first().value("email").toString();
        // Changes the text in the one row that holds the marker; the other addresses pass through
        // as they are.
        email.replace("ADMIN-IDENTITY", adminEmail.toUpper());
        // The hash is a recognisable text and not a real one, so the edit case can tell whether it
        // was kept to the letter.
        const qint64 meena = env.insert("users", {{"tenant_id", 1}, {"role_id", 1}, {"name", "Meena"},
                                                  {"email", "meena@shop.in"}, {"password_hash", "$argon2id$kept"},
                                                  {"status", 1}});
        const Rows roles = env.query("SELECT * FROM user_roles ORDER BY name");
        const qint64 rolesBefore = roles.size();
        const qint64 usersBefore = env.query("SELECT * FROM users").size();
        ScreenStage stage;
        // Left empty, it makes the form create a user; with a row in it, the form edits that user.
        std::optional<Row> user;
        if (edit)
            user = env.query("SELECT u.*, r.name AS role_name FROM users u LEFT JOIN user_roles r ON r.id = u.role_id "
                             "WHERE u.id = ?", {meena}).first();
        auto* form = stage.push<UserFormScreen>(roles, user);
        form->findChild<QLineEdit*>("nameController")->setText(edit ? "Meena K" : "Ravi");
        form->findChild<QLineEdit*>("emailController")->setText(email);
        form->findChild<QLineEdit*>("passwordController")->setText(password);
        form->findChild<QLineEdit*>("roleController")->setText(role);
        Notice::resetLast();
        form->saveUser();
        // Field errors are there as soon as saveUser() returns, on a label named after the field
        // plus "Error". The user count after settle() shows that the save was not started.
        if (!fieldError.isEmpty()) {
            const QStringList parts = fieldError.split('=');
            auto* label = form->findChild<QLabel*>(parts[0] + "Error");
            QVERIFY(label);
            QCOMPARE(label->text(), parts[1]);
            settle();
            QCOMPARE(qint64(env.query("SELECT * FROM users").size()), usersBefore);
            return;
        }
        QTRY_COMPARE(Notice::last().text, notice);
        const bool saved = notice == QStringLiteral("User Profile Saved Successfully!");
        // The form closes itself after a successful save and stays open after a refusal, so that
        // the input is not lost.
        QCOMPARE(stage.returned, saved);
        const Rows stored = env.query("SELECT u.*, r.name AS role_name FROM users u LEFT JOIN user_roles r "
                                      "ON r.id = u.role_id WHERE u.email = ?", {email.trimmed()});
        if (!saved) {
            // Cashier does not exist yet in the duplicate case. The count shows that a refused
            // save leaves no newly made role behind.
            QCOMPARE(qint64(env.query("SELECT * FROM user_roles").size()), rolesBefore);
            QCOMPARE(qint64(env.query("SELECT * FROM users").size()), usersBefore);
            return;
        }
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("role_name").toString().toLower(), role.trimmed().toLower());
        // Saving with a typed role that is unknown creates it, so the count goes up by one unless
        // the row named the existing admin role.
        const bool existingRole = role.compare("admin", Qt::CaseInsensitive) == 0;
        QCOMPARE(qint64(env.query("SELECT * FROM user_roles").size()), rolesBefore + (existingRole ? 0 : 1));
        const QString hash = stored.first().value("password_hash").toString();
        // The stored hash must be unchanged after an edit with a blank password. For a new user it
        // must have the Argon2id prefix and must not contain the password as typed.
        if (edit)
            QCOMPARE(hash, QStringLiteral("$argon2id$kept"));
        else
            QVERIFY(hash.startsWith("$argon2id$") && !hash.contains(password));
    }

    // The profile saves, reloads, reaches the tenant row and keeps a picked logo.
    void firmProfileSavesAndReloads_data()
    {
        QTest::addColumn<bool>("pickLogo");
        QTest::newRow("texts only") << false;
        QTest::newRow("with a picked logo") << true;
    }
    void firmProfileSavesAndReloads()
    {
        QFETCH(bool, pickLogo);
        TestEnv env;
        signIn(env, true);
        const QString logo = m_cache.filePath("logo.png");
        // A real image is written to disk, so the picked path leads to something that can be
        // loaded.
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(logo));
        // Stands in for the file dialog, which would otherwise wait for a user. The path is
        // captured by value, so the chooser does not depend on the test's local variable.
        ImagePicker::setChooserForTests([logo] { return std::optional<QString>(logo); });
        ScreenStage stage;
        auto* screen = stage.push<CompanyProfileScreen>();
        auto* name = screen->findChild<QLineEdit*>("businessNameController");
        // Waits for the stored profile to fill the fields; text typed before that could be
        // overwritten by the load.
        QTRY_COMPARE(name->text(), QStringLiteral("My Local Enterprise"));
        QCOMPARE(screen->logoKind(), FirmProfile::LogoKind::AddPhoto);
        if (pickLogo) {
            QTest::mouseClick(screen->findChild<QPushButton*>("companyLogo"), Qt::LeftButton);
            // A picked logo is PickedFile until it is saved. After the save and reload it must be
            // File, which shows that it now comes from the stored profile.
            QTRY_COMPARE(screen->logoKind(), FirmProfile::LogoKind::PickedFile);
        }
        name->setText("  Sharma Traders  ");
        screen->findChild<QLineEdit*>("gstNoController")->setText("08ABCDE1234F1Z5");
        screen->findChild<QPlainTextEdit*>("addressController")->setPlainText("Mandi Road, Jaipur");
        screen->saveProfile();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Firm Profile Updated Successfully!"));
        // The field itself must change to the trimmed name, which shows that the profile was read
        // back after saving.
        QTRY_COMPARE(name->text(), QStringLiteral("Sharma Traders"));
        QCOMPARE(screen->logoKind(), pickLogo ? FirmProfile::LogoKind::File : FirmProfile::LogoKind::AddPhoto);
        // The firm's details are held in the tenant row as well as in company_profile, and one
        // save has to bring both up to date.
        const Row tenant = env.query("SELECT * FROM tenants WHERE id = ?", {Preferences::currentTenantId()}).first();
        QCOMPARE(tenant.value("business_name").toString(), QStringLiteral("Sharma Traders"));
        QCOMPARE(tenant.value("gst_no").toString(), QStringLiteral("08ABCDE1234F1Z5"));
        QCOMPARE(tenant.value("address").toString(), QStringLiteral("Mandi Road, Jaipur"));

        // An empty name is refused before anything is written.
        name->clear();
        Notice::resetLast();
        screen->saveProfile();
        QCOMPARE(screen->findChild<QLabel*>("businessNameControllerError")->text(), QStringLiteral("Required"));
        settle();
        // The earlier name must still be there, since the refused save comes before any write.
        QCOMPARE(env.query("SELECT business_name FROM company_profile WHERE id = 1").first().value("business_name").toString(),
                 QStringLiteral("Sharma Traders"));
    }

    // Settings save and read back; the credentials are sealed in the file.
    void communicationsSaveAndReload()
    {
        TestEnv env;
        signIn(env, true);
        // Long distinctive texts, so that finding them in the raw file could not be a coincidence.
        const QString token = QStringLiteral("EAAGm0PX4ZCpsBAKsecret-token-1234");
        const QString apiKey = QStringLiteral("instance-global-key-98765");
        {
            // The block destroys the first screen before the database is examined, so the second
            // one below has to read everything from storage.
            ScreenStage stage;
            auto* screen = stage.push<CommunicationsScreen>();
            QTRY_VERIFY(!screen->frame()->isLoading());
            auto* blocks = screen->findChild<QStackedWidget*>("providerBlocks");
            QCOMPARE(blocks->currentIndex(), 0); // managed by default
            QCOMPARE(screen->findChild<QLabel*>("walletBalance")->text(), QStringLiteral("₹0.00"));
            QTest::mouseClick(screen->findChild<QPushButton*>("wabaProvider"), Qt::LeftButton);
            QCOMPARE(blocks->currentIndex(), 1);
            // Only the chosen card carries the check mark.
            const auto checked = [screen](const char* card) {
                // The check mark exists on each card and differs in visibility, so looking for its
                // presence would prove nothing.
                return screen->findChild<QPushButton*>(card)->findChild<QLabel*>("providerCheck")->isVisible();
            };
            QVERIFY(checked("wabaProvider"));
            QVERIFY(!checked("instanceProvider"));
            screen->findChild<QLineEdit*>("wabaAccessToken")->setText(token);
            screen->findChild<QLineEdit*>("wabaPhoneNumberId")->setText("1029384756");
            // The provider is switched after the first one's token was typed. Both credentials
            // must be saved, not just those of the provider chosen last.
            QTest::mouseClick(screen->findChild<QPushButton*>("instanceProvider"), Qt::LeftButton);
            QCOMPARE(blocks->currentIndex(), 2);
            screen->findChild<QLineEdit*>("whatsappApiKey")->setText(apiKey);
            screen->findChild<QCheckBox*>("autoSendInvoice")->setChecked(true);
            screen->saveSettings();
            QTRY_COMPARE(Notice::last().text, QStringLiteral("Settings Saved Successfully!"));
        }
        const Rows rows = env.query("SELECT * FROM communications");
        QCOMPARE(rows.size(), 1);
        // Goes through the values of all columns, so a copy of a secret in an unexpected column is
        // found too.
        for (const QVariant& v : rows.first()) {
            QVERIFY(!v.toString().contains(token));
            QVERIFY(!v.toString().contains(apiKey));
        }
        // In WAL mode fresh writes sit in a separate file at first. The checkpoint moves them into
        // the main database file, so the raw bytes read below include what was just saved.
        env.db([](DatabaseHandle& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); return 0; });
        // SQLite itself names the file, so the test does not need to know where TestEnv keeps it.
        QFile file(env.query("PRAGMA database_list").first().value("file").toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains(token.toUtf8()));
        QVERIFY(!bytes.contains(apiKey.toUtf8()));

        ScreenStage stage;
        auto* again = stage.push<CommunicationsScreen>();
        // The credentials must come back in full although the stored row hides them, and the field
        // masks the token on screen.
        QTRY_COMPARE(again->findChild<QLineEdit*>("wabaAccessToken")->text(), token);
        QCOMPARE(again->findChild<QLineEdit*>("whatsappApiKey")->text(), apiKey);
        QCOMPARE(again->findChild<QLineEdit*>("wabaAccessToken")->echoMode(), QLineEdit::Password);
        QCOMPARE(again->findChild<QStackedWidget*>("providerBlocks")->currentIndex(), 2);
        QVERIFY(again->findChild<QCheckBox*>("autoSendInvoice")->isChecked());
    }

    // The sheet keeps amounts under ₹100; the top-up request ends with the facade's message.
    void topUp_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("proceeds");
        // The limit itself is allowed: 100 goes through and 99.99 does not. Letters and an empty
        // field are treated like an amount that is too small.
        QTest::newRow("exactly the minimum") << "100" << true;
        QTest::newRow("preset") << "500" << true;
        QTest::newRow("just under") << "99.99" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void topUp()
    {
        QFETCH(QString, amount);
        QFETCH(bool, proceeds);
        TestEnv env;
        signIn(env, true);
        // Stored as 150.5 and shown as ₹150.50; the same stored text is compared at the end to
        // show that the credit was left alone.
        env.insert("communications", {{"wa_credits", "150.5"}});
        ScreenStage stage;
        auto* screen = stage.push<CommunicationsScreen>();
        QTRY_COMPARE(screen->findChild<QLabel*>("walletBalance")->text(), QStringLiteral("₹150.50"));
        QCOMPARE(screen->findChild<QLabel*>("messagesLeft")->text(), QStringLiteral("Approx. 100 messages remaining"));
        QPointer<RechargeSheet> sheet = screen->openTopupSheet();
        // 500 is filled in beforehand, so an untouched sheet already holds a valid amount.
        QCOMPARE(sheet->amount()->text(), QStringLiteral("500"));
        sheet->amount()->setText(amount);
        Notice::resetLast();
        sheet->proceed();
        // The refusal comes at once and the sheet stays open, so the amount can be corrected.
        if (!proceeds) {
            QCOMPARE(Notice::last().text, TopUp::kBelowMinimum);
            QVERIFY(sheet && sheet->isVisible());
            return;
        }
        // Waits for the kind and not for any text, because a progress notice may come first. In
        // the test environment the request ends in an error, and its message must be a real one
        // and not that progress text.
        QTRY_VERIFY(Notice::last().kind == NoticeKind::Error);
        QVERIFY(!Notice::last().text.isEmpty());
        QVERIFY(Notice::last().text != QStringLiteral("Initializing Secure Gateway..."));
        // No money moved.
        QCOMPARE(env.query("SELECT wa_credits FROM communications").first().value("wa_credits").toString(),
                 QStringLiteral("150.5"));
    }

    // At 800 wide or more the recharge sheet is a dialog at most 450 wide with
    // a close button; below that a bottom sheet along the window's width.
    void rechargeSheetByWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("1280") << 1280 << true;
        // 800 still gives the dialog and 799 the bottom sheet, so these two rows pin the limit to
        // the pixel.
        QTest::newRow("800") << 800 << true;
        QTest::newRow("799") << 799 << false;
    }
    void rechargeSheetByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, dialog);
        TestEnv env;
        signIn(env, true);
        ScreenStage stage(ScreenStage::BlankBase, QSize(width, 760));
        auto* screen = stage.push<CommunicationsScreen>();
        // The sheet is held in a QPointer because closing it is expected to delete it, which the
        // dialog branch waits for.
        QPointer<RechargeSheet> sheet = screen->openTopupSheet();
        QTRY_VERIFY(sheet->isVisible());
        const QRect panel = sheet->panelGeometry();
        auto* close = sheet->findChild<QToolButton*>("close");
        if (dialog) {
            QVERIFY(panel.width() <= 450);
            // More than 24 pixels are left below the panel, so it floats and does not sit on the
            // bottom edge.
            QVERIFY(panel.bottom() < sheet->height() - 24);
            QVERIFY(close && close->isVisible());
            QTest::mouseClick(close, Qt::LeftButton);
            QTRY_VERIFY(sheet.isNull());
        } else {
            QCOMPARE(panel.width(), width);
            // QRect::bottom() is the last row inside, so a panel flush with the edge of a sheet
            // 760 high ends at 759.
            QCOMPARE(panel.bottom(), sheet->height() - 1);
            // Below 800 the button is not created at all, so the sheet is closed with reject().
            QVERIFY(!close);
            sheet->reject();
        }
    }

    // Every administration screen checks again, whatever the menu showed.
    void otherUsersAreRefused()
    {
        TestEnv env;
        signIn(env, false);
        ScreenStage stage;
        // The screens are stacked one on another, and each is checked before the next is pushed,
        // because refused() needs the screen to be visible.
        auto* logs = stage.push<AuditLogsScreen>();
        QTRY_VERIFY(refused(logs));
        QVERIFY(!logs->frame()->isVisible());
        auto* backup = stage.push<BackupScreen>();
        QTRY_VERIFY(refused(backup));
        // The button itself still exists, but it must be hidden, so the user cannot start a backup
        // from a refused screen.
        QVERIFY(!backup->findChild<QPushButton*>("generateSaveDatabase")->isVisible());
        auto* profile = stage.push<CompanyProfileScreen>();
        QTRY_VERIFY(refused(profile));
        auto* comms = stage.push<CommunicationsScreen>();
        QTRY_VERIFY(refused(comms));
        auto* users = stage.push<UsersScreen>();
        QTRY_VERIFY(refused(users));
        // Allows time for a load that should not have been started, so the empty table means that
        // no users were read and not that they were still on the way.
        settle();
        QCOMPARE(users->frame()->model()->rowCount(), 0);
    }

    // The copy is private while shared, and stays in its private folder once
    // the share closes, whatever the user did there.
    void backupStaysAfterTheShareCloses_data()
    {
        QTest::addColumn<bool>("savedACopy");
        QTest::newRow("share sheet closed without saving") << false;
        QTest::newRow("a copy saved elsewhere") << true;
    }
    void backupStaysAfterTheShareCloses()
    {
        QFETCH(bool, savedACopy);
        TestEnv env;
        signIn(env, true);
        // These variables are filled in by the presenter through references. They are declared
        // before the stage, so they outlive the screen that triggers it.
        QString shared;
        QFile::Permissions mode;
        bool existedWhileShared = false;
        QString text;
        // The milliseconds keep the name apart between data rows, which share one folder; a
        // leftover copy would upset the last check on this file.
        const QString elsewhere = m_cache.filePath(QStringLiteral("saved-%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        // Takes the place of the system's share sheet and notes the file's state at that very
        // moment. Existence and permissions are read here because they matter while the file is
        // being shared, not just afterwards.
        Share::setPresenterForTests([&](const QStringList& files, const QString& t) {
            shared = files.value(0);
            existedWhileShared = QFile::exists(shared);
            mode = QFile::permissions(shared);
            text = t;
            if (savedACopy)
                QFile::copy(shared, elsewhere);
        });
        ScreenStage stage;
        auto* screen = stage.push<BackupScreen>();
        auto* button = screen->findChild<QPushButton*>("generateSaveDatabase");
        // The button appears once the access check has passed, so it is awaited before the click.
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!shared.isEmpty());
        QVERIFY(existedWhileShared);
        QVERIFY(QFileInfo(shared).fileName().startsWith("Kestro_Offline_Backup_"));
        // None of the group and other bits may be set, so the mask must leave nothing over.
        QCOMPARE(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(text, Backup::kShareText);
        QCOMPARE(Notice::last().text, Backup::kReadyNotice);
        // The screen stays busy until the share has been dealt with. Looking for the file earlier
        // would not show that it survives the end of the share.
        QTRY_VERIFY(!screen->isBusy());
        settle();
        QVERIFY(QFile::exists(shared));
        // Both paths are made canonical, as the temporary folder may be reached through a symbolic
        // link and the same place could then be spelt in two ways.
        QCOMPARE(QFileInfo(shared).dir().canonicalPath(), QDir(m_cache.filePath("backups")).canonicalPath());
        // 0600 lets the owner read and write the file, and 0700 lets the owner alone enter the
        // folder.
        QCOMPARE(posixMode(shared), 0600);
        QCOMPARE(posixMode(m_cache.filePath("backups")), 0700);
        // The copy exists exactly when the presenter made one, so the two data rows really do
        // differ in what the user did.
        QCOMPARE(QFile::exists(elsewhere), savedACopy);
        // A single ampersand in a button's text marks a shortcut letter in Qt, so the visible "&"
        // is written twice. The text also shows that the button is back to its resting label after
        // the work.
        QCOMPARE(button->text(), QStringLiteral("GENERATE && SAVE DATABASE"));
        // One backup leaves exactly one line in the audit log.
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM audit_logs WHERE action = 'Backup'").first().value("n").toInt(), 1);
    }
};

// Provides main() and runs the private slots in the order they are declared, pairing each test
// with its _data slot.
QTEST_MAIN(TestAdminScreens)
#include "tst_admin_screens.moc"
