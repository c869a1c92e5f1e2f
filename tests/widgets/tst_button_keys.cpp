// Every button presses with Enter as with Space, a painted one of a screen's
// own too; a check box or radio button keeps Enter for the dialog around it.

#include "services/clock.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/overlay_host.h"
#include "views/accounting/balance_sheet_screen.h"
#include "views/hr/attendance_screen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A button drawn by hand, deriving from QAbstractButton alone.
class PaintedButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // A bare QAbstractButton has no size hint of its own, so without this one the layout would
    // have no preferred size to give it.
    QSize sizeHint() const override { return {120, 32}; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawText(rect(), Qt::AlignCenter, text()); }
};

// QApplication::focusWidget() names a widget only while its window is active, so both tests call
// this before they set the focus. Returns false if the window has not become active within the
// wait.
bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void press(QWidget* w, int key)
{
    // The keypad's Enter arrives with KeypadModifier set, as from a real keyboard; Return and
    // Space carry no modifier.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    // Sends the press and the release together: Qt's own handling of Space clicks a button on the
    // release, so a press alone would not do.
    QTest::keyClick(w, Qt::Key(key), mods);
}

// Adds three rows for one kind of button. The text serves as row label and as the value
// plainButtonPresses() branches on, so it must match the strings compared there; one that matches
// neither falls through to the balance sheet.
void addKeys(const char* where)
{
    QTest::addRow("%s, Return", where) << QString(where) << int(Qt::Key_Return);
    QTest::addRow("%s, keypad Enter", where) << QString(where) << int(Qt::Key_Enter);
    QTest::addRow("%s, Space", where) << QString(where) << int(Qt::Key_Space);
}

} // namespace

class TestButtonKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    // Runs before each data row, so a screen that reads this clock sees the same day whenever the
    // test is run.
    void init() { Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(15, 30))); }
    void cleanup() { Clock::setFixed({}); }

    void plainButtonPresses_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("key");
        addKeys("painted button");
        addKeys("attendance chip");
        addKeys("balance sheet group");
    }
    // Each branch supplies a button and a `pressed` check that reads the effect of a press; the
    // shared end expects that check to be false before the key and true after it.
    void plainButtonPresses()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        // Declared before the stage, so it is destroyed after it and outlives the screens the
        // stage holds.
        TestEnv env;
        ScreenStage stage;
        QAbstractButton* button = nullptr;
        std::function<bool()> pressed;
        if (where == QLatin1String("painted button")) {
            auto* screen = new QWidget;
            auto* lay = new QVBoxLayout(screen);
            button = new PaintedButton(screen);
            button->setText(QStringLiteral("Open"));
            button->setFocusPolicy(Qt::StrongFocus);
            lay->addWidget(button);
            stage.pushScreen(screen);
            auto* spy = new QSignalSpy(button, &QAbstractButton::clicked);
            // The lambda below keeps a bare pointer to the spy, so the spy must outlive this
            // block; as a child of the screen it is deleted along with it.
            spy->setParent(screen);
            // Exactly one click: a key handled twice would count 2 and fail.
            pressed = [spy] { return spy->size() == 1; };
        } else if (where == QLatin1String("attendance chip")) {
            env.insert("employees", {{"name", "Ravi"}, {"status", "Active"}});
            auto* s = stage.push<AttendanceScreen>();
            QTRY_VERIFY(s->findChild<AttendanceChip*>(QStringLiteral("absent")));
            auto* card = s->findChild<AttendanceCard*>();
            QVERIFY(card);
            QCOMPARE(card->chosenStatus(), QStringLiteral("Present"));
            // Looked up again inside the card, so that the chip pressed belongs to the card whose
            // status is read.
            button = card->findChild<AttendanceChip*>(QStringLiteral("absent"));
            pressed = [card] { return card->chosenStatus() == QLatin1String("Absent"); };
        } else {
            env.insert("accounts", Row{{"name", "Cash"}, {"type", "Both"}, {"account_group_id", 13},
                                       {"current_balance", 100}, {"current_balance_type", "Dr"}});
            auto* s = stage.push<BalanceSheetScreen>();
            QTRY_VERIFY(!s->isLoading());
            QTRY_VERIFY(s->findChild<QAbstractButton*>(QStringLiteral("groupTile")));
            button = s->findChild<QAbstractButton*>(QStringLiteral("groupTile"));
            // Searched from the tile's parent, not from the whole screen, to stay with the
            // accounts beside this tile.
            auto* lines = button->parentWidget()->findChild<QWidget*>(QStringLiteral("groupAccounts"));
            QVERIFY(lines);
            QVERIFY(lines->isHidden());
            pressed = [lines] { return !lines->isHidden(); };
        }
        QVERIFY(button);
        // Without this check, a row whose effect was already there would pass with no key having
        // worked.
        QVERIFY(!pressed());
        QVERIFY(activate(stage.window));
        QTRY_VERIFY(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), button);
        press(button, key);
        QVERIFY(pressed());
    }

    // A tick is a choice: Enter never flips it. In a dialog, Enter is the
    // dialog's default action, as from an entry; Space still ticks.
    void ticksKeepEnterForTheDialog_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("actions");
        // Two kinds of tick, two places and three keys make 12 rows.
        for (bool radio : {false, true}) {
            for (bool inDialog : {false, true}) {
                const QByteArray name = QByteArray(radio ? "radio button" : "check box") + (inDialog ? " in a dialog" : " on a screen");
                // int(inDialog) is the number of Save clicks expected: 1 in a dialog, 0 on a
                // screen, where Enter does nothing to the tick or to Save.
                QTest::addRow("%s, Return", name.constData()) << radio << inDialog << int(Qt::Key_Return) << false << int(inDialog);
                QTest::addRow("%s, keypad Enter", name.constData())
                    << radio << inDialog << int(Qt::Key_Enter) << false << int(inDialog);
                // Space ticks in both places and must not reach Save, even in a dialog.
                QTest::addRow("%s, Space", name.constData()) << radio << inDialog << int(Qt::Key_Space) << true << 0;
            }
        }
    }
    void ticksKeepEnterForTheDialog()
    {
        QFETCH(bool, radio);
        QFETCH(bool, inDialog);
        QFETCH(int, key);
        QFETCH(bool, checked);
        QFETCH(int, actions);
        ScreenStage stage;
        auto* screen = new QWidget;
        stage.pushScreen(screen);
        QWidget* holder = screen;
        OverlayHost* host = nullptr;
        if (inDialog) {
            host = new OverlayHost(stage.nav, {});
            holder = host->panel();
        }
        auto* lay = new QVBoxLayout(holder);
        // QRadioButton* and QCheckBox* have no common type for the conditional operator, so one
        // side is cast to the base they share.
        QAbstractButton* tick = radio ? static_cast<QAbstractButton*>(new QRadioButton(QStringLiteral("Cash"), holder))
                                      : new QCheckBox(QStringLiteral("Active"), holder);
        lay->addWidget(tick);
        auto* save = new QPushButton(QStringLiteral("Save"), holder);
        lay->addWidget(save);
        QSignalSpy saves(save, &QPushButton::clicked);
        if (host) {
            // Opened only after its controls are in place, so that the dialog already has them
            // when it is shown.
            host->open();
            // Confirms that Save is what Enter should trigger; otherwise a wrong click count below
            // could come from the set-up and not from the key.
            QCOMPARE(KeyboardNav::defaultAction(host), save);
        }
        QVERIFY(activate(stage.window));
        QTRY_VERIFY(tick->isVisible());
        tick->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), tick);
        press(tick, key);
        QCOMPARE(tick->isChecked(), checked);
        QCOMPARE(saves.size(), actions);
    }
};

QTEST_MAIN(TestButtonKeys)
#include "tst_button_keys.moc"
