// A date typed into each kind of date entry, in the form the entry shows:
// all at once with the key that opens it, key by key, after Home and over
// the whole text selected. A text that is no date is refused with a notice,
// and Enter then applies nothing.
#include "services/clock.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "views/accounting/statement_page.h"
#include "views/accounting/trial_balance_screen.h"
#include "widgets/date_range_picker.h"
#include "widgets/document_widgets.h"
#include "widgets/typed_date_edit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

const QDate kShown(2026, 12, 17);

// The kinds of date entry the program has.
enum class Kind {
    AsOfDialog,     // one date in a dialog (trial balance, balance sheet, day book)
    RangeStart,     // the first date of a range dialog (profit and loss, ledgers)
    RangeEnd,       // its second date, reached by Tab
    DateField,      // a form's date button, d/M/yyyy, opening an entry over a calendar
    MonthNameField, // the same showing dd MMM yyyy
    IsoField,       // the same showing yyyy-MM-dd
    FormEntry,      // a date entry of its own in a form or bar (dd/MM/yyyy)
};

// How the date is typed.
enum class Way {
    AtOnce,    // the opening key and every key after it in one turn of the event loop
    Slowly,    // once open, a key at a time, the loop running between
    AfterHome, // once open, Home first
    OverAll,   // once open, Ctrl+A first
    OnField,   // typed on the closed date button itself: its first digit opens it
};

QString formatOf(Kind kind)
{
    switch (kind) {
    case Kind::MonthNameField:
        return QStringLiteral("dd MMM yyyy");
    case Kind::IsoField:
        return QStringLiteral("yyyy-MM-dd");
    case Kind::FormEntry:
        return QStringLiteral("dd/MM/yyyy");
    default:
        return QStringLiteral("d/M/yyyy");
    }
}

bool isDateField(Kind kind)
{
    return kind == Kind::DateField || kind == Kind::MonthNameField || kind == Kind::IsoField;
}

struct Key {
    int code;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
};

Key charKey(QChar c)
{
    if (c.isLetter())
        return {Qt::Key_A + (c.toUpper().unicode() - u'A'), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)};
    if (c == u' ')
        return {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
    return {c.unicode(), Qt::NoModifier, QString(c)};
}

const Key kEnter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
const Key kSpace{Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
const Key kTab{Qt::Key_Tab, Qt::NoModifier, QString()};
const Key kHome{Qt::Key_Home, Qt::NoModifier, QString()};
const Key kSelectAll{Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")};

QList<Key> keysOf(const QString& typed)
{
    QList<Key> out;
    for (const QChar c : typed)
        out.append(charKey(c));
    return out;
}

// Posts keys to the window as the window system hands them over: each goes
// to whatever holds the focus when it is read.
void post(QWidget* window, const QList<Key>& keys)
{
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    for (const Key& k : keys) {
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, k.code, k.mods, k.text));
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, k.code, k.mods, k.text));
    }
}

// One kind of entry in a window of its own: what opens it (a button, the
// date button itself, the field before the entry) and where its date is read.
struct Desk {
    Kind kind;
    QWidget window;
    QPushButton* opener = nullptr;
    DateField* field = nullptr;
    QLineEdit* before = nullptr;
    TypedDateEdit* entry = nullptr;
    QPointer<QDialog> dialog;
    QDate picked;
    QDate pickedEnd;
    int applied = 0;

    explicit Desk(Kind k) : kind(k)
    {
        auto* lay = new QVBoxLayout(&window);
        switch (kind) {
        case Kind::AsOfDialog:
        case Kind::RangeStart:
        case Kind::RangeEnd:
            opener = new QPushButton(QStringLiteral("Date"), &window);
            lay->addWidget(opener);
            QObject::connect(opener, &QPushButton::clicked, &window, [this] { open(); });
            break;
        case Kind::DateField:
        case Kind::MonthNameField:
        case Kind::IsoField:
            field = new DateField(kShown, &window);
            if (kind != Kind::DateField)
                field->setDisplayFormat(formatOf(kind));
            lay->addWidget(field);
            QObject::connect(field, &DateField::dateChosen, &window, [this](const QDate& d) {
                picked = d;
                ++applied;
            });
            break;
        case Kind::FormEntry:
            before = new QLineEdit(&window);
            entry = new TypedDateEdit(kShown, &window);
            entry->setDisplayFormat(formatOf(kind));
            entry->setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
            lay->addWidget(before);
            lay->addWidget(entry);
            QObject::connect(entry, &QDateEdit::dateChanged, &window, [this](const QDate& d) {
                // Enter repeats the date it holds: only a change counts.
                if (d == (applied ? picked : kShown))
                    return;
                picked = d;
                ++applied;
            });
            break;
        }
        lay->addStretch();
        window.resize(900, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        starter()->setFocus(Qt::OtherFocusReason);
    }

    QWidget* starter() const
    {
        if (opener)
            return opener;
        if (field)
            return field;
        return before;
    }

    void open()
    {
        if (kind == Kind::AsOfDialog) {
            dialog = DateRangePicker::openSingle(&window, QStringLiteral("Select As Of Date"), kShown,
                                                 [this](const QDate& d) {
                                                     picked = d;
                                                     ++applied;
                                                 });
        } else {
            dialog = DateRangePicker::open(&window, QStringLiteral("Filter by Date Range"), QDate(2026, 12, 1), kShown,
                                           [this](const QDate& s, const QDate& e) {
                                               picked = s;
                                               pickedEnd = e;
                                               ++applied;
                                           });
        }
    }

    // The key that opens the entry (none for a form's own entry, whose
    // field before hands it on by Tab).
    QList<Key> opening() const
    {
        QList<Key> keys;
        keys.append(kind == Kind::FormEntry ? kTab : kSpace);
        if (kind == Kind::RangeEnd)
            keys.append(kTab);
        return keys;
    }

    // The date the entry applied: the dialog's answer, the field's date.
    QDate result() const
    {
        if (kind == Kind::RangeEnd)
            return applied ? pickedEnd : QDate();
        return applied ? picked : QDate();
    }

    // Whether the dialog or picker the entry lives in is still open.
    bool stillOpen() const
    {
        for (QDialog* d : window.findChildren<QDialog*>()) {
            if (d->isVisible())
                return true;
        }
        return false;
    }
};

// The date 16/12/2026 as each entry shows it.
QString typedIn(Kind kind)
{
    return QDate(2026, 12, 16).toString(formatOf(kind));
}

} // namespace

class TestTypedDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    void init() { Notice::resetLast(); }

    void typedDateIsTaken_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("typed");
        const QList<std::pair<Kind, const char*>> kinds = {
            {Kind::AsOfDialog, "as-of dialog"},   {Kind::RangeStart, "range start"},
            {Kind::RangeEnd, "range end"},        {Kind::DateField, "date field"},
            {Kind::MonthNameField, "date field, month name"}, {Kind::IsoField, "date field, year first"},
            {Kind::FormEntry, "form entry"},
        };
        const QList<std::pair<Way, const char*>> ways = {
            {Way::AtOnce, "at once"}, {Way::Slowly, "slowly"}, {Way::AfterHome, "after Home"},
            {Way::OverAll, "over all selected"}, {Way::OnField, "on the field"},
        };
        for (const auto& [kind, kindName] : kinds) {
            for (const auto& [way, wayName] : ways) {
                if (way == Way::OnField && !isDateField(kind))
                    continue;
                QTest::addRow("%s, %s", kindName, wayName) << int(kind) << int(way) << typedIn(kind);
            }
        }
        // Leading zeros are the clerk's choice where the entry shows none.
        QTest::addRow("as-of dialog, zeros typed") << int(Kind::AsOfDialog) << int(Way::AtOnce) << "05/03/2026";
        QTest::addRow("date field, month name in small letters")
            << int(Kind::MonthNameField) << int(Way::AtOnce) << "16 dec 2026";
    }
    void typedDateIsTaken()
    {
        QFETCH(int, kind);
        QFETCH(int, way);
        QFETCH(QString, typed);
        Desk desk(static_cast<Kind>(kind));
        const QDate expected = TypedDate::readDateTime(typed, formatOf(desk.kind), kShown).date();
        QVERIFY(expected.isValid());
        type(desk, static_cast<Way>(way), typed);
        QTRY_COMPARE(desk.result(), expected);
        QCOMPARE(desk.applied, 1);
        QVERIFY(!desk.stillOpen());
        QCOMPARE(Notice::last().text, QString());
        if (desk.field)
            QCOMPARE(desk.field->shownValue(), expected.toString(formatOf(desk.kind)));
        if (desk.entry)
            QCOMPARE(desk.entry->text(), expected.toString(formatOf(desk.kind)));
    }

    void noDateIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString notDate = QStringLiteral("is not a date");
        QTest::newRow("as-of dialog, 31 February") << int(Kind::AsOfDialog) << "31/02/2026" << notDate;
        QTest::newRow("as-of dialog, month 13") << int(Kind::AsOfDialog) << "16/13/2026" << notDate;
        QTest::newRow("as-of dialog, two-digit year") << int(Kind::AsOfDialog) << "16/12/26" << notDate;
        QTest::newRow("as-of dialog, past the range") << int(Kind::AsOfDialog) << "16/12/2035" << "outside the dates allowed";
        QTest::newRow("range start, 31 February") << int(Kind::RangeStart) << "31/02/2026" << notDate;
        QTest::newRow("range end, letters") << int(Kind::RangeEnd) << "tomorrow" << notDate;
        QTest::newRow("date field, month 13") << int(Kind::DateField) << "16/13/2026" << notDate;
        QTest::newRow("date field, month name misspelt") << int(Kind::MonthNameField) << "16 Dcm 2026" << notDate;
        QTest::newRow("date field, year first, 30 February") << int(Kind::IsoField) << "2026-02-30" << notDate;
        QTest::newRow("form entry, 31 February") << int(Kind::FormEntry) << "31/02/2026" << notDate;
    }
    void noDateIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Desk desk(static_cast<Kind>(kind));
        type(desk, Way::AtOnce, typed);
        QTRY_VERIFY2(Notice::last().text.contains(message), qPrintable(Notice::last().text));
        QVERIFY(Notice::last().text.contains(typed));
        // Enter applied nothing, and the text stays to be mended.
        QCOMPARE(desk.applied, 0);
        if (desk.kind != Kind::FormEntry)
            QVERIFY(desk.stillOpen());
        auto* entry = qobject_cast<TypedDateEdit*>(QApplication::focusWidget());
        QVERIFY(entry);
        QCOMPARE(entry->text(), typed);
        QCOMPARE(entry->date(), desk.kind == Kind::RangeStart ? QDate(2026, 12, 1) : kShown);

        // Mended, it is taken.
        const QString mended = typedIn(desk.kind);
        post(&desk.window, QList<Key>{kSelectAll} + keysOf(mended) + QList<Key>{kEnter});
        QTRY_COMPARE(desk.applied, 1);
        QCOMPARE(desk.result(), QDate(2026, 12, 16));
    }

    // Apply clicked while the typed text is no date keeps the dialog open.
    void applyJudgesTheTypedText()
    {
        Desk desk(Kind::AsOfDialog);
        post(&desk.window, QList<Key>{kSpace} + keysOf(QStringLiteral("31/02/2026")));
        QTRY_VERIFY(desk.dialog && qobject_cast<TypedDateEdit*>(QApplication::focusWidget()));
        QTRY_COMPARE(qobject_cast<TypedDateEdit*>(QApplication::focusWidget())->text(), QString("31/02/2026"));
        auto* apply = desk.dialog->findChild<QPushButton*>(QStringLiteral("apply"));
        QVERIFY(apply);
        apply->click();
        QVERIFY(Notice::last().text.contains(QStringLiteral("is not a date")));
        QVERIFY(desk.dialog->isVisible());
        QCOMPARE(desk.applied, 0);
    }

    // Leaving a form's entry takes the date typed there, or keeps a text that
    // is none with its notice.
    void leavingTheEntryJudgesIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << "5/1/2026" << QDate(2026, 1, 5) << "05/01/2026";
        QTest::newRow("no date") << "5/13/2026" << kShown << "5/13/2026";
    }
    void leavingTheEntryJudgesIt()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        Desk desk(Kind::FormEntry);
        post(&desk.window, QList<Key>{kTab} + keysOf(typed));
        QTRY_COMPARE(desk.entry->text(), typed);
        desk.before->setFocus(Qt::MouseFocusReason);
        QCOMPARE(desk.entry->date(), date);
        QCOMPARE(desk.entry->text(), shown);
        QCOMPARE(Notice::last().text.contains(QStringLiteral("is not a date")), date == kShown);
    }

    // A date typed without its year takes the year that puts it nearest to
    // the program's today, whatever year the entry showed: around the turn
    // of the year that is the other year. A 29 February takes the nearest
    // year that has one.
    void yearlessDateTakesTheNearestYear_data()
    {
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QString>("typed"); // the day; a date and time entry gets " 6:00 PM" after it
        QTest::addColumn<QDate>("taken");
        struct Row {
            const char* name;
            QDate today;
            QDate shown;
            const char* typed;
            QDate taken;
        };
        const Row rows[] = {
            {"late December typed on 1 January", QDate(2027, 1, 1), QDate(2027, 1, 1), "31/12", QDate(2026, 12, 31)},
            {"late December typed on 5 January", QDate(2027, 1, 5), QDate(2027, 1, 5), "28/12", QDate(2026, 12, 28)},
            {"early January typed on 30 December", QDate(2026, 12, 30), QDate(2026, 12, 30), "2/1", QDate(2027, 1, 2)},
            {"1 January typed on 31 December", QDate(2026, 12, 31), QDate(2026, 12, 31), "1/1", QDate(2027, 1, 1)},
            {"mid-year control", QDate(2026, 6, 15), QDate(2026, 6, 15), "20/6", QDate(2026, 6, 20)},
            {"mid-year typed on 1 January", QDate(2027, 1, 1), QDate(2027, 1, 1), "15/6", QDate(2027, 6, 15)},
            {"the year shown does not count", QDate(2027, 1, 1), QDate(2025, 3, 10), "31/12", QDate(2026, 12, 31)},
            {"today itself", QDate(2027, 1, 1), QDate(2025, 3, 10), "1/1", QDate(2027, 1, 1)},
            {"29 February in its own year", QDate(2028, 3, 1), QDate(2028, 3, 1), "29/2", QDate(2028, 2, 29)},
            {"29 February, the next one nearer", QDate(2027, 1, 1), QDate(2027, 1, 1), "29/2", QDate(2028, 2, 29)},
            {"29 February, the last one nearer", QDate(2025, 1, 10), QDate(2025, 1, 10), "29/2", QDate(2024, 2, 29)},
        };
        for (const bool withTime : {false, true}) {
            for (const Row& r : rows) {
                QTest::addRow("%s, %s", withTime ? "date and time" : "date", r.name)
                    << withTime << r.today << r.shown << QString::fromLatin1(r.typed) << r.taken;
            }
        }
    }
    void yearlessDateTakesTheNearestYear()
    {
        QFETCH(bool, withTime);
        QFETCH(QDate, today);
        QFETCH(QDate, shown);
        QFETCH(QString, typed);
        QFETCH(QDate, taken);
        Clock::setFixed(QDateTime(today, QTime(10, 0)));
        const auto restore = qScopeGuard([] { Clock::setFixed({}); });
        QWidget window;
        auto* lay = new QVBoxLayout(&window);
        QDateTimeEdit* entry = nullptr;
        if (withTime) {
            entry = new TypedDateTimeEdit(QDateTime(shown, QTime(10, 0)), &window);
            entry->setDisplayFormat(QStringLiteral("d/M h:mm AP"));
            typed += QStringLiteral(" 6:00 PM");
        } else {
            entry = new TypedDateEdit(shown, &window);
            entry->setDisplayFormat(QStringLiteral("d/M"));
        }
        entry->setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
        lay->addWidget(entry);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(entry, typed);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(Notice::last().text, QString());
        QCOMPARE(entry->date(), taken);
        if (withTime)
            QCOMPARE(entry->time(), QTime(18, 0));
    }

    // The trial balance's "Select As Of Date", from its chip.
    void trialBalanceAsOfDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chip");
        QTest::newRow("a date") << "16/12/2026" << "16/12/2026";
        QTest::newRow("no date") << "31/02/2026" << "17/12/2026";
    }
    void trialBalanceAsOfDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chip);
        TestEnv env;
        Clock::setFixed(QDateTime(kShown, QTime(10, 0)));
        ScreenStage stage;
        QApplication::setActiveWindow(&stage.window);
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        auto* screen = stage.push<TrialBalanceScreen>();
        DateChip* dateChip = screen->dateChip();
        QTRY_COMPARE(dateChip->text(), QString("17/12/2026"));
        dateChip->setFocus(Qt::TabFocusReason);
        post(&stage.window, QList<Key>{kEnter} + keysOf(typed) + QList<Key>{kEnter});
        if (chip == typed) {
            QTRY_COMPARE(dateChip->text(), chip);
            QTRY_VERIFY(!visibleIn<QDialog>(dateChip, "datePickerDialog"));
        } else {
            QTRY_VERIFY(Notice::last().text.contains(QStringLiteral("is not a date")));
            QVERIFY(visibleIn<QDialog>(dateChip, "datePickerDialog"));
            QCOMPARE(dateChip->text(), chip);
        }
        settle();
        Clock::setFixed(QDateTime());
    }

private:
    static void type(Desk& desk, Way way, const QString& typed)
    {
        const QList<Key> keys = keysOf(typed);
        switch (way) {
        case Way::AtOnce:
            post(&desk.window, desk.opening() + keys + QList<Key>{kEnter});
            return;
        case Way::OnField:
            post(&desk.window, keys + QList<Key>{kEnter});
            return;
        default:
            break;
        }
        post(&desk.window, desk.opening());
        QTRY_VERIFY(qobject_cast<TypedDateEdit*>(QApplication::focusWidget()));
        settle();
        if (way == Way::AfterHome)
            post(&desk.window, {kHome});
        if (way == Way::OverAll)
            post(&desk.window, {kHome, kSelectAll});
        if (way == Way::Slowly) {
            for (const Key& k : keys) {
                post(&desk.window, {k});
                settle(1);
            }
        } else {
            post(&desk.window, keys);
        }
        post(&desk.window, {kEnter});
    }
};

QTEST_MAIN(TestTypedDates)
#include "tst_typed_dates.moc"
