/*
 * Drives the sign-in screen through its own widgets, as a user would, and checks both what is
 * shown and what is saved in the preferences. Each test makes its TestEnv before any screen. The
 * credentials are looked up on a database thread, so a test either polls with the QTRY macros for
 * the outcome or holds that thread with a DatabaseGate to look at the state in between. The last
 * notice is shared by the whole process and is cleared before each run, because many waits end
 * when its text appears.
 */
#include "build_settings.h"

#include "services/local_db_service.h"
#include "services/password_hash.h"
#include "services/preferences.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"
#include "widgets/spinner.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Both macros must expand to string literals, since QStringLiteral accepts nothing else. They have
// to name the user that signIn() expects to find in a plain TestEnv: "Admin", an Administrator of
// tenant 1.
const QString kAdminEmail = QStringLiteral(KESTRO_ADMIN_IDENTITY);
const QString kAdminPassword = QStringLiteral(KESTRO_ADMIN_PASSWORD);

// A window with a navigator whose only screen is the sign-in screen.
struct Harness : RootWindow {
    // Turns null when the screen is destroyed. The tests use this to see that a replaced screen is
    // really gone, where a plain pointer would dangle.
    QPointer<LoginScreen> screen;

    Harness() : RootWindow(QSize(1280, 720))
    {
        screen = new LoginScreen;
        nav->push(screen);
    }

    // Finds a child by its object name, so the names in the accessors below must match those the
    // screen sets. A gone screen or an unknown name gives null, which callers such as fill()
    // dereference unchecked.
    template <typename T>
    T* find(const char* name) const
    {
        return screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    QLineEdit* identity() const { return find<QLineEdit>("identityController"); }
    QLineEdit* password() const { return find<QLineEdit>("passwordController"); }
    QPushButton* button() const { return find<QPushButton>("secureLogin"); }
    QLabel* identityError() const { return find<QLabel>("identityControllerError"); }
    QLabel* passwordError() const { return find<QLabel>("passwordControllerError"); }
    // Found by type alone, so it must stay a child of the button.
    Spinner* spinner() const { return button() ? button()->findChild<Spinner*>() : nullptr; }

    // setText() emits textChanged but not textEdited. A message refreshed on textEdited alone
    // would not react to this helper.
    void fill(const QString& id, const QString& pw)
    {
        identity()->setText(id);
        password()->setText(pw);
    }
};

// Holds the database thread until released, so a sign-in stays in flight.
// The semaphores outlive the gate: the database thread may still be waking
// in them after the gate has gone.
struct DatabaseGate {
    // Starts with no permits; the database thread adds one when the job has begun, which tells the
    // constructor that the thread is held.
    std::shared_ptr<QSemaphore> entered = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    // Lets release() be called early and again by the destructor without adding a second permit.
    bool released = false;
    DatabaseGate()
    {
        // The job captures copies of the shared pointers and not the gate itself, so the
        // semaphores live until both sides have let go of them.
        LocalDatabaseService::instance().run([entered = entered, gate = gate](DatabaseHandle&) {
            entered->release();
            gate->acquire();
        });
        // Returns only once the job is running. From then on a lookup started by the test cannot
        // be answered before release(). There is no time limit, so the job must be able to start.
        entered->acquire();
    }
    void release()
    {
        if (!released)
            gate->release();
        released = true;
    }
    // A failed QVERIFY returns from the test at once; releasing here keeps the database thread
    // from staying blocked for the tests after it.
    ~DatabaseGate() { release(); }
};

// A missing key reads "<absent>", so a comparison tells it apart from a stored empty string.
QString pref(const char* key)
{
    return Preferences::getString(QString::fromLatin1(key)).value_or(QStringLiteral("<absent>"));
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too. In signIn() two rows in a row expect "User not found in
    // offline database"; with the first row's notice left over, the second row's wait would end at
    // once and prove nothing.
    void init() { Notice::resetLast(); }

    // An empty expected message also means that its label must be hidden. Blanks and tabs alone
    // count as no identity and give the same message as an empty field.
    void validatorsStopTheSignIn_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("identityError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << "" << "" << "Please enter your credentials" << "Please enter your password";
        QTest::newRow("blank-only identity") << "   \t " << "123456" << "Please enter your credentials" << "";
        QTest::newRow("empty password") << kAdminEmail << "" << "" << "Please enter your password";
        QTest::newRow("blank identity, empty password")
            << "  " << "" << "Please enter your credentials" << "Please enter your password";
    }
    void validatorsStopTheSignIn()
    {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(QString, identityError);
        QFETCH(QString, passwordError);
        TestEnv env;
        Harness h;
        // Nothing shows before a sign-in is asked for.
        QVERIFY(h.identityError()->isHidden());
        // isHidden() reports the label's own state; !isVisible() would also hold if just the
        // window were not shown.
        QVERIFY(h.passwordError()->isHidden());
        h.fill(identity, password);
        // Bad values alone bring up no message before the first attempt to sign in.
        QVERIFY(h.identityError()->isHidden());

        h.button()->click();
        // Can be asked without waiting, because a sign-in that does start sets the loading state
        // within the click, as signIn() checks.
        QVERIFY2(!h.screen->state()->isLoading(), "a lookup started despite a failed validator");
        QCOMPARE(h.identityError()->text(), identityError);
        QCOMPARE(h.identityError()->isHidden(), identityError.isEmpty());
        QCOMPARE(h.passwordError()->text(), passwordError);
        QCOMPARE(h.passwordError()->isHidden(), passwordError.isEmpty());
        // The checks for no notice and no change of screen come after this, since asking straight
        // after the click could miss a late one.
        settle();
        QCOMPARE(Notice::last().text, QString());
        QCOMPARE(h.nav->top(), h.screen.data());

        // Mended, a message goes at once; emptied again, it comes back.
        h.fill(kAdminEmail, kAdminPassword);
        QVERIFY(h.identityError()->isHidden());
        QVERIFY(h.passwordError()->isHidden());
        // No button is pressed here. After the first attempt the messages follow each edit, so the
        // same texts as after the click must return.
        h.fill(identity, password);
        QCOMPARE(h.identityError()->text(), identityError);
        QCOMPARE(h.identityError()->isHidden(), identityError.isEmpty());
        QCOMPARE(h.passwordError()->text(), passwordError);
        QCOMPARE(h.passwordError()->isHidden(), passwordError.isEmpty());
        QVERIFY(!h.screen->state()->isLoading());
    }

    // The identity is matched without its surrounding blanks, the password exactly as typed: "
    // 0000000000   " signs in, while the right password with one blank after it is refused.
    void signIn_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QString>("failure"); // empty: signed in
        QTest::newRow("e-mail") << kAdminEmail << kAdminPassword << false << "";
        QTest::newRow("e-mail with blanks, Enter") << "  " + kAdminEmail + "\t" << kAdminPassword << true << "";
        QTest::newRow("phone with blanks") << "   0000000000   " << kAdminPassword << false << "";
        QTest::newRow("wrong password") << kAdminEmail << "654321" << false << "Invalid password";
        QTest::newRow("password with trailing blank")
            << "0000000000" << kAdminPassword + " " << true << "Invalid password";
        QTest::newRow("unknown identity") << "nobody@example.com" << kAdminPassword << false
                                          << "User not found in offline database";
        // "0000" is the start of a phone number that does sign in, so a prefix or substring match
        // would wrongly find the user.
        QTest::newRow("identity is matched whole") << "0000" << kAdminPassword << false
                                                   << "User not found in offline database";
    }
    void signIn()
    {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(bool, byKeyboard);
        QFETCH(QString, failure);
        TestEnv env;
        Harness h;
        h.fill(identity, password);
        {
            // The answer can be ready before the screen looks at it; hold it back.
            DatabaseGate gate;
            if (byKeyboard)
                QTest::keyClick(h.password(), Qt::Key_Return);
            else
                h.button()->click();
            // Must be asked inside this block: its end destroys the gate, which lets the lookup go
            // on.
            QVERIFY(h.screen->state()->isLoading());
        }

        if (failure.isEmpty()) {
            // Polls while running the event loop. The cast gives null for any top screen other
            // than the main layout, so the wait goes on until that one is in place.
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainLayout*>(h.nav->top()), 20000);
            // One screen and nothing to pop: the main layout took the place of the sign-in screen
            // instead of lying on top of it, so there is no way back to it.
            QCOMPARE(h.nav->count(), 1);
            QVERIFY(!h.nav->canPop());
            QVERIFY(!h.nav->pop());
            // The old screen may be destroyed later than it is replaced, so this is waited for.
            QTRY_VERIFY(h.screen.isNull());
            QCOMPARE(pref(PrefKeys::token), QStringLiteral("standalone_mode_sign_in_tag"));
            QCOMPARE(pref(PrefKeys::name), QStringLiteral("Admin"));
            QCOMPARE(pref(PrefKeys::role), QStringLiteral("Administrator"));
            QCOMPARE(pref(PrefKeys::tenantId), QStringLiteral("1"));
            QCOMPARE(Notice::last().text, QString());
        } else {
            // The notice is the sign that the answer has arrived, so the checks below, such as the
            // end of loading, must follow it.
            QTRY_COMPARE_WITH_TIMEOUT(Notice::last().text, failure, 20000);
            QCOMPARE(Notice::last().kind, NoticeKind::Error);
            QCOMPARE(h.nav->top(), h.screen.data());
            QVERIFY(!h.screen->state()->isLoading());
            QVERIFY(h.button()->isEnabled());
            // The entries keep what was typed.
            QCOMPARE(h.identity()->text(), identity);
            QCOMPARE(h.password()->text(), password);
            // The token is written on success, so its absence shows that a refused sign-in left no
            // session behind.
            QVERIFY(!Preferences::contains(QString::fromLatin1(PrefKeys::token)));
        }
    }

    // Role and tenant come from the user's row (a role id without its row
    // reads "Staff"); a disabled user is refused.
    void otherUsers_data()
    {
        // The two rows differ only in status, so a refusal can have no other cause.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("active clerk of tenant 2") << 1 << "";
        QTest::newRow("disabled clerk") << 0 << "This user account is disabled";
    }
    void otherUsers()
    {
        QFETCH(int, status);
        QFETCH(QString, failure);
        TestEnv env;
        // Inserted before the sign-in that looks it up. No role is added for id 7, which leads to
        // "Staff", and tenant 2 differs from the admin's 1, so a fixed tenant would fail. The
        // password is stored as a hash and typed in plain below.
        env.insert(QStringLiteral("users"), {{"tenant_id", 2},
                                             {"role_id", 7},
                                             {"name", QStringLiteral("Clerk")},
                                             {"email", QStringLiteral("clerk@shop.in")},
                                             {"phone", QStringLiteral("9876543210")},
                                             {"password_hash", PasswordHash::hash(QStringLiteral("s3cret"))},
                                             {"status", status}});
        Harness h;
        h.fill(QStringLiteral("9876543210"), QStringLiteral("s3cret"));
        h.button()->click();
        if (failure.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainLayout*>(h.nav->top()), 20000);
            QCOMPARE(pref(PrefKeys::name), QStringLiteral("Clerk"));
            QCOMPARE(pref(PrefKeys::role), QStringLiteral("Staff"));
            QCOMPARE(pref(PrefKeys::tenantId), QStringLiteral("2"));
        } else {
            // The service may add a hint after its message.
            QTRY_VERIFY_WITH_TIMEOUT(Notice::last().text.startsWith(failure), 20000);
            QCOMPARE(Notice::last().kind, NoticeKind::Error);
            QCOMPARE(h.nav->top(), h.screen.data());
            QVERIFY(h.button()->isEnabled());
            QVERIFY(!Preferences::contains(QString::fromLatin1(PrefKeys::token)));
        }
    }

    void databaseFailureShowsNotice()
    {
        // With false there is no database file yet, so the service needs its asset to make one.
        // The path set next names a file that is not there, and so the sign-in must end in an
        // error.
        TestEnv env(false);
        LocalDatabaseService::instance().setAssetPath(env.dir() + QStringLiteral("/missing.db"));
        Harness h;
        h.fill(kAdminEmail, kAdminPassword);
        h.button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notice::last().text, QStringLiteral("Database error occurred"), 20000);
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QVERIFY(h.button()->isEnabled());
        QCOMPARE(h.nav->top(), h.screen.data());
    }

    // A refusal is all that says why sign-in did nothing: here a log beside
    // a missing book, which names the files to restore or move. It stays past
    // a notice's usual time, and goes at once when the clerk dismisses it
    // (its close button, Escape from the field being typed in) or signs in
    // again.
    void refusalStaysUntilDismissed_data()
    {
        // An empty value takes the branch that only waits and returns early; a value other than
        // "close" or "escape" ends up in the branch that signs in again.
        QTest::addColumn<QString>("how");
        QTest::newRow("left alone") << "";
        QTest::newRow("close button") << "close";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("signing in again") << "again";
    }
    void refusalStaysUntilDismissed()
    {
        QFETCH(QString, how);
        TestEnv env(false);
        // SQLite looks for the write-ahead log under the database's path with "-wal" added, so the
        // name has to be exactly this.
        const QString wal = env.dbPath() + QStringLiteral("-wal");
        {
            QFile log(wal);
            // The file is flushed and closed when the enclosing block ends, before the sign-in
            // looks at it.
            QVERIFY(log.open(QIODevice::WriteOnly));
            // SQLite's write-ahead log header: magic, format 3007000, 4096-byte pages, the rest zero.
            log.write(QByteArray::fromHex("377f0682002de21800001000") + QByteArray(20, '\0'));
        }
        Harness h;
        // A widget has keyboard focus only in an active window, and the Escape row depends on the
        // password field having it.
        QApplication::setActiveWindow(&h.window);
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        h.fill(kAdminEmail, kAdminPassword);
        h.password()->setFocus();
        h.button()->click();
        // Only a part of the message is compared, because it also names files whose paths depend
        // on the test's folder.
        QTRY_VERIFY_WITH_TIMEOUT(Notice::last().text.contains(QStringLiteral("may hold the whole book")), 20000);
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QVERIFY(Notice::shownGeometry(&h.window));

        // qWait() keeps the event loop running, so a timer that hides the notice would get to
        // fire; a plain sleep would not let it. The extra 500 ms are a margin past the usual time.
        if (how.isEmpty()) {
            // Time is what is tested: well past the time a notice usually shows.
            QTest::qWait(Notice::kShownMs + 500);
            QVERIFY2(Notice::shownGeometry(&h.window), "the refusal went by itself");
            QCOMPARE(h.nav->top(), h.screen.data());
            return;
        }
        if (how == QLatin1String("close")) {
            // Searched from the window and not from the screen. findChild() returns hidden widgets
            // too, hence the check for visibility.
            auto* close = h.window.findChild<QToolButton*>(QStringLiteral("dismissNotice"));
            QVERIFY(close && close->isVisible());
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            // Also shows that neither the click nor the notice took the focus from the field.
            QVERIFY(h.password()->hasFocus());
            QTest::keyClick(h.password(), Qt::Key_Escape);
        } else {
            QVERIFY(QFile::remove(wal)); // moved out of the folder: a first launch
            h.button()->click();
        }
        // Asked without waiting: in each of the three ways the notice must go within the event
        // itself, and when signing in again even before the new answer.
        QVERIFY(!Notice::shownGeometry(&h.window));
        if (how == QLatin1String("again")) {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainLayout*>(h.nav->top()), 20000);
            settle();
            // After settle(), so that a notice raised by the successful sign-in would be seen as
            // well.
            QVERIFY(!Notice::shownGeometry(&h.window));
        } else {
            // Dismissed, it leaves the typed values and the screen as they were.
            QCOMPARE(h.nav->top(), h.screen.data());
            QCOMPARE(h.password()->text(), kAdminPassword);
            // Dismissing the notice must not touch the log, which may hold the user's data.
            QVERIFY(QFile::exists(wal));
        }
    }

    // While a sign-in runs the button is disabled with a spinner, and no
    // second sign-in starts, from the keyboard either.
    void busyWhileSigningIn()
    {
        TestEnv env;
        Harness h;
        QVERIFY(h.spinner()->isHidden());
        QCOMPARE(h.button()->text(), QStringLiteral("Secure Login"));
        DatabaseGate gate;
        // Wrong on purpose. The field gets the right password while this attempt is held, so the
        // outcome tells which attempt ran: "Invalid password" for this one, the main layout for a
        // second.
        h.fill(kAdminEmail, QStringLiteral("111111"));
        h.button()->click();
        QVERIFY(h.screen->state()->isLoading());
        QVERIFY(!h.button()->isEnabled());
        QVERIFY(h.spinner()->isVisible());
        QCOMPARE(h.button()->text(), QString());

        // Had a second sign-in started with the right password, it would
        // succeed and replace the screen.
        h.password()->setText(kAdminPassword);
        QTest::keyClick(h.password(), Qt::Key_Return);
        h.button()->click();
        // click() does nothing on a disabled button, so this direct call is needed to show that
        // the state object itself refuses a second attempt.
        h.screen->state()->handleLogin();

        // Released by hand, since the answer is awaited while the gate is still in scope.
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(Notice::last().text, QStringLiteral("Invalid password"), 20000);
        QVERIFY(h.button()->isEnabled());
        QVERIFY(h.spinner()->isHidden());
        QCOMPARE(h.button()->text(), QStringLiteral("Secure Login"));
        settle();
        QCOMPARE(h.nav->top(), h.screen.data());
        QVERIFY(!Preferences::contains(QString::fromLatin1(PrefKeys::token)));
    }

    // The first sign-in with a file of an earlier version upgrades it: the
    // card says so once, under it each step as it begins, in order, and the
    // note is gone once the sign-in ends.
    void upgradeShowsItsSteps()
    {
        TestEnv env;
        // The order matters: the service must let go of the file before it is swapped, and
        // QFile::copy() does not overwrite, so the old file has to be removed first.
        LocalDatabaseService::instance().close();
        QFile::remove(env.dbPath());
        QVERIFY(QFile::copy(QString::fromUtf8(KESTRO_FIXTURE_DIR) + QStringLiteral("/schema/v5.db"), env.dbPath()));
        // The copy takes over the fixture's permissions; from a read-only source tree the database
        // could not be upgraded.
        QFile::setPermissions(env.dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        Harness h;
        QLabel* note = h.find<QLabel>("upgradeProgress");
        QVERIFY(note && note->isHidden());
        QStringList steps, notes;
        // The signal can come more than once for a step, so only a change is recorded: step 1,
        // step 1, step 2 gives two entries. Both lists grow together, which lets one index pair
        // them below. The label is read inside the slot, so it must already show the step by then.
        connect(h.screen->state(), &LoginScreenState::changed, h.screen, [&] {
            const QString step = h.screen->state()->upgradeStep();
            if (!step.isEmpty() && (steps.isEmpty() || steps.last() != step)) {
                steps << step;
                notes << note->text();
            }
        });
        h.fill(QStringLiteral("admin@kestro.local"), QStringLiteral("123456"));
        h.button()->click();
        // Ends on success or on any notice, so a failed upgrade shows its message in the next
        // comparison instead of running out the 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(h.nav->top() != h.screen.data() || !Notice::last().text.isEmpty(), 60000);
        QCOMPARE(Notice::last().text, QString());
        // A change in the number of upgrade steps alters this count, the "of 10" in each text and
        // perhaps the steps named below.
        QCOMPARE(steps.size(), 10);
        for (int i = 0; i < steps.size(); ++i) {
            QVERIFY2(steps.at(i).startsWith(QStringLiteral("Step %1 of 10: ").arg(i + 1)), qPrintable(steps.at(i)));
            // The heading stands once in the note however many steps have passed, and the current
            // step is its last part.
            QCOMPARE(notes.at(i).count(QStringLiteral("Upgrading your data")), 1);
            QVERIFY(notes.at(i).endsWith(steps.at(i)));
        }
        QCOMPARE(steps.first(), QStringLiteral("Step 1 of 10: Bringing the tables up to date"));
        QCOMPARE(steps.at(2), QStringLiteral("Step 3 of 10: Writing the statement lines of stored bills and vouchers"));
        QCOMPARE(steps.last(), QStringLiteral("Step 10 of 10: Making the indexes and checking the file"));
    }

    // A file of today's version signs in without a word of upgrading.
    void currentFileSaysNothingOfUpgrading()
    {
        TestEnv env;
        Harness h;
        // Remembers any step seen on the way; a look at the end alone would miss one that had been
        // shown and cleared.
        bool said = false;
        connect(h.screen->state(), &LoginScreenState::changed, h.screen,
                [&] { said = said || !h.screen->state()->upgradeStep().isEmpty(); });
        h.fill(kAdminEmail, kAdminPassword);
        h.button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.nav->top() != h.screen.data(), 20000);
        QVERIFY(!said);
    }

    // An answer arriving after the screen has gone does nothing.
    void answerAfterScreenGone()
    {
        TestEnv env;
        Harness h;
        DatabaseGate gate;
        h.fill(kAdminEmail, kAdminPassword);
        h.button()->click();
        auto* other = new QWidget;
        h.nav->replace(other);
        // The screen must be destroyed before the gate opens, or the answer would find it still
        // alive.
        QTRY_VERIFY(h.screen.isNull());
        gate.release();
        settle();
        // An answer that still acted would put the main layout in place of this widget, add to the
        // count or raise a notice.
        QCOMPARE(h.nav->top(), other);
        QCOMPARE(h.nav->count(), 1);
        QCOMPARE(Notice::last().text, QString());
    }

    void enterMovesToPasswordAndEyeToggles()
    {
        TestEnv env;
        Harness h;
        QApplication::setActiveWindow(&h.window);
        h.identity()->setFocus();
        QTRY_VERIFY(h.identity()->hasFocus());
        QTest::keyClick(h.identity(), Qt::Key_Return);
        QTRY_VERIFY(h.password()->hasFocus());
        // Enter in the identity field only moves on. The field is empty here, and yet no sign-in
        // starts and no message appears.
        QVERIFY(!h.screen->state()->isLoading());
        QCOMPARE(h.identityError()->text(), QString());

        auto* eye = h.find<QToolButton>("obscurePasswordToggle");
        QVERIFY(eye);
        // The state and the field's echo mode are checked together, so that the two cannot drift
        // apart unnoticed.
        QVERIFY(h.screen->state()->obscurePassword());
        QCOMPARE(h.password()->echoMode(), QLineEdit::Password);
        eye->click();
        QVERIFY(!h.screen->state()->obscurePassword());
        QCOMPARE(h.password()->echoMode(), QLineEdit::Normal);
        eye->click();
        QCOMPARE(h.password()->echoMode(), QLineEdit::Password);
    }

    void brandingOnlyAbove800_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("branding");
        // 800 and 801 lie on either side of the limit: the pane is still hidden at exactly 800.
        QTest::newRow("800") << 800 << false;
        QTest::newRow("801") << 801 << true;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("480") << 480 << false;
    }
    void brandingOnlyAbove800()
    {
        QFETCH(int, width);
        QFETCH(bool, branding);
        TestEnv env;
        // Stands alone without a navigator, so that the width given is the screen's own.
        LoginScreen screen;
        screen.resize(width, 720);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Guards the row's meaning: had the window system or a minimum size changed the width, the
        // checks below would test another case.
        QCOMPARE(screen.width(), width);
        auto* pane = screen.findChild<QWidget*>(QStringLiteral("brandingPane"));
        QVERIFY(pane);
        QCOMPARE(pane->isVisible(), branding);
        auto* card = screen.findChild<QWidget*>(QStringLiteral("loginCard"));
        QVERIFY(card->width() <= 420);
        // The full width is asked for only where there is ample room. At 1280 the branding pane
        // takes about 581 and leaves 699; at 801 it takes about 364 and leaves 437 before any
        // margins.
        if (width >= 1280)
            QCOMPARE(card->width(), 420);
        // Multiplying first matters in whole numbers: 1280 * 5 / 11 is 581, while 5 / 11 alone
        // would be 0. Two pixels are allowed for rounding in the layout.
        if (branding) {
            // Five parts of eleven for the branding pane.
            QVERIFY2(qAbs(pane->width() - width * 5 / 11) <= 2, qPrintable(QString::number(pane->width())));
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
