// The keyboard on the shared widgets: pick-list, picker fields, the wheel,
// dialogs, added rows and registers.

#include "support/screen_stage.h"
#include "support/test_env.h"

#include "ui/keyboard_nav.h"
#include "ui/dialogs.h"
#include "widgets/bill_payment_dialog.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "widgets/register_frame.h"
#include "widgets/searchable_list_modal.h"
#include "views/accounting/voucher_form_screen.h"
#include "views/inventory/bom_form_screen.h"
#include "views/inventory/job_works_screen.h"
#include "views/inventory/manufacturing_processing_form_screen.h"
#include "views/inventory/transfer_form_screen.h"
#include "views/sales/document_register_kit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace {
Rows customers()
{
    return {{{"id", 101}, {"name", "Ramesh Traders"}},
            {{"id", 102}, {"name", "Gupta Kirana Store"}},
            {{"id", 103}, {"name", "Singh Agro Centre"}},
            {{"id", 104}, {"name", "Gupta Cloth House"}}};
}

QWidget* focused() { return QApplication::focusWidget(); }

// Keys go to the focus of the active window only.
bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QFuture<std::optional<Rows>> ready(const Rows& rows)
{
    QPromise<std::optional<Rows>> p;
    p.start();
    p.addResult(std::optional<Rows>(rows));
    p.finish();
    return p.future();
}

// A wheel turn (one notch towards the reader) over the middle of `w`, as the
// window system delivers it: to the window, spontaneous, and from there to
// the widget under the pointer and on to its parents. (Qt gives a widget the
// focus by the wheel on that road alone.)
void turnWheel(QWidget* w)
{
    QWidget* top = w->window();
    const QPointF at(w->mapTo(top, w->rect().center()));
    QWheelEvent e(at, top->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // sendEvent would clear the mark; notify keeps it, as QTest does for keys.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(top->windowHandle(), &e);
}

// The rows of a register read later, as the database thread answers.
QFuture<std::optional<Rows>> later(const Rows& rows)
{
    auto promise = std::make_shared<QPromise<std::optional<Rows>>>();
    promise->start();
    QTimer::singleShot(30, qApp, [promise, rows] {
        promise->addResult(std::optional<Rows>(rows));
        promise->finish();
    });
    return promise->future();
}

// A register screen as the bill registers build it: its "New" button, the
// rows (reloaded from `rows` after a pushed form closes) and a row action.
struct BillsScreen {
    QWidget* screen = new QWidget;
    RegisterFrame* frame = new RegisterFrame;
    QPushButton* newButton = nullptr;
    Rows rows{{{"id", 1}, {"name", "Apple"}, {"total_amount", 100.0}, {"amount_paid", 0.0}},
              {{"id", 2}, {"name", "Banana"}, {"total_amount", 200.0}, {"amount_paid", 0.0}},
              {{"id", 3}, {"name", "Cherry"}, {"total_amount", 300.0}, {"amount_paid", 0.0}}};

    // Where a new bill stands once the rows are read again: first (newest first) or last.
    bool newestFirst = true;

    explicit BillsScreen(std::function<void(const Row&)> pay)
    {
        auto* lay = new QVBoxLayout(screen);
        newButton = RegisterFrame::floatingButton(QStringLiteral("New Bill"), [this] { openForm(); });
        lay->addWidget(newButton);
        lay->addWidget(frame);
        frame->setColumns({{QStringLiteral("Name")}, {QStringLiteral("Actions")}},
                          [this, pay](const Row& r, int c) -> RegisterCell {
                              if (c == 0)
                                  return RegisterCell::plain(r.value("name").toString());
                              RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Bill"), Qt::red,
                                                 [this, id = r.value("id")] { deleteBill(id); }};
                              del.isDelete = true;
                              return RegisterCell::buttons(
                                  {{QStringLiteral("payments"), QStringLiteral("Record Payment"), Qt::green,
                                    [pay, r] { pay(r); }},
                                   del});
                          });
        frame->setLoader([this] { return later(rows); }, QStringLiteral("Error: "));
    }

    // The rows read a window at a time, compactly, as the long registers read theirs.
    void readByWindows()
    {
        frame->setLoader(
            [this](const QString&, const std::optional<Row>&, int) {
                RegisterFrame::Page page;
                page.rows = rows;
                return QtFuture::makeReadyFuture(page);
            },
            QStringLiteral("Error: "));
    }

    // A form saved as the screens save theirs (its button busy while the
    // database thread writes); the save moves the row saved to the end of
    // the list, or adds a new bill (none saved: from New) and names its id.
    void openForm(qint64 savedId = 0)
    {
        frame->pushForm(screen, [this, savedId] {
            auto* form = new FormFrame(QStringLiteral("Bill"));
            form->addWidget(new QLineEdit(form));
            form->addButtonRight(form->saveButton(QStringLiteral("Save"), [this, form, savedId] {
                if (!form->beginSave())
                    return;
                auto promise = std::make_shared<QPromise<Outcome>>();
                promise->start();
                QTimer::singleShot(20, form, [this, promise, savedId] {
                    moveToEnd(savedId);
                    promise->addResult(Outcome::done(savedId ? savedId : addBill()));
                    promise->finish();
                });
                form->finishSave(promise->future(), QStringLiteral("Saved"));
            }));
            form->setLoading(false);
            return form;
        });
    }

    void deleteBill(const QVariant& id)
    {
        frame->confirmDelete(
            QStringLiteral("Delete Bill?"), QStringLiteral("This deletes the bill."),
            [this, id] {
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    if (rows.at(i).value("id") == id)
                        rows.removeAt(i--);
                }
                return QtFuture::makeReadyFuture(Outcome::done(id.toLongLong()));
            },
            QStringLiteral("Bill deleted"));
    }

    qint64 addBill()
    {
        qint64 id = 0;
        for (const Row& r : std::as_const(rows))
            id = qMax(id, r.value("id").toLongLong());
        ++id;
        const Row bill{{"id", id}, {"name", "Damson"}, {"total_amount", 400.0}, {"amount_paid", 0.0}};
        rows.insert(newestFirst ? 0 : rows.size(), bill);
        return id;
    }

    void moveToEnd(qint64 id)
    {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).value("id").toLongLong() == id) {
                rows.append(rows.takeAt(i));
                return;
            }
        }
    }

    // Pushed over a blank screen, as a register opens from the menu, and its rows read.
    void showIn(Navigator* nav)
    {
        nav->push(new QWidget);
        nav->push(screen);
        frame->reload();
    }

    QString currentName() const
    {
        const QModelIndex at = frame->table()->currentIndex();
        return at.isValid() ? frame->model()->index(at.row(), 0).data(Qt::DisplayRole).toString() : QString();
    }
};

// Enter on `opener` opens a bill's form over the register shown in `nav`;
// Enter on the form's Save saves and closes it.
void saveTheFormOpenedBy(QWidget* opener, Navigator* nav)
{
    QTest::keyClick(opener, Qt::Key_Return);
    QCOMPARE(nav->count(), 3);
    auto* save = nav->top()->findChild<QPushButton*>(QStringLiteral("save"));
    QVERIFY(save);
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Return);
    QTRY_COMPARE(nav->count(), 2);
}
} // namespace

class KeyboardUseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }

    // In the pick-list, typing filters, Up and Down move, Enter picks, Escape closes.
    void pickListKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QVariant>("picked"); // invalid: nothing picked
        using K = QList<int>;
        QTest::newRow("typed, Enter picks the first match") << "gupta" << K{Qt::Key_Return} << QVariant(102);
        QTest::newRow("Down moves to the next match") << "gupta" << K{Qt::Key_Down, Qt::Key_Enter} << QVariant(104);
        QTest::newRow("Up moves back") << "gupta" << K{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << QVariant(102);
        QTest::newRow("Down stops at the last") << "gupta" << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
                                                << QVariant(104);
        QTest::newRow("nothing typed, Down then Enter") << "" << K{Qt::Key_Down, Qt::Key_Return} << QVariant(101);
        QTest::newRow("nothing typed, Enter picks nothing") << "" << K{Qt::Key_Return, Qt::Key_Escape} << QVariant();
        QTest::newRow("no match, Enter picks nothing") << "zzz" << K{Qt::Key_Return, Qt::Key_Escape} << QVariant();
        QTest::newRow("Escape closes") << "sin" << K{Qt::Key_Escape} << QVariant();
        QTest::newRow("Tab to the list, arrows, Enter") << "a" << K{Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}
                                                        << QVariant(102);
    }
    void pickListKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QVariant, picked);
        RootWindow root;
        QVERIFY(activate(root.window));
        QVariant chosen;
        int calls = 0;
        SearchableListModal::Options o;
        o.title = QStringLiteral("Select Customer");
        o.items = customers();
        o.onSelected = [&](const QVariant& id, const QString&, const Row&) {
            chosen = id;
            ++calls;
        };
        QPointer<QDialog> dialog = SearchableListModal::show(root.nav, o);
        auto* list = dialog->findChild<SearchableListModal*>();
        QCOMPARE(focused(), list->searchField());
        QTest::keyClicks(list->searchField(), typed);
        for (int key : keys) {
            if (!dialog || !dialog->isVisible())
                break;
            QTest::keyClick(focused(), Qt::Key(key));
        }
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(calls, picked.isValid() ? 1 : 0);
        QCOMPARE(chosen, picked);
    }

    // The shown filter follows typing, and the row Enter picks is marked.
    void pickListMarksTheRow()
    {
        RootWindow root;
        QVERIFY(activate(root.window));
        SearchableListModal::Options o;
        o.title = QStringLiteral("Select Customer");
        o.items = customers();
        QPointer<QDialog> dialog = SearchableListModal::show(root.nav, o);
        auto* list = dialog->findChild<SearchableListModal*>();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("itemsList"));
        auto currentRow = [view] { return view->currentIndex().isValid() ? view->currentIndex().row() : -1; };
        QCOMPARE(currentRow(), -1);
        const QImage before = view->grab().toImage();
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(currentRow(), 0);
        QVERIFY(view->grab().toImage() != before);
        QTest::keyClicks(focused(), QStringLiteral("agro"));
        QCOMPARE(list->filteredItems().size(), 1);
        QCOMPARE(currentRow(), 0);
        dialog->reject();
    }

    // A picker field opens with Enter, Space or F4, and by typing: the typed text is the search.
    void pickerFieldOpens_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "" << "";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "" << "";
        QTest::newRow("Space") << int(Qt::Key_Space) << " " << "";
        QTest::newRow("F4") << int(Qt::Key_F4) << "" << "";
        QTest::newRow("a letter") << int(Qt::Key_G) << "g" << "g";
        QTest::newRow("a capital") << int(Qt::Key_R) << "R" << "R";
        QTest::newRow("a digit") << int(Qt::Key_9) << "9" << "9";
    }
    void pickerFieldOpens()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, search);
        ScreenStage stage;
        QVERIFY(activate(stage.window));
        auto* form = new FormFrame(QStringLiteral("Form"));
        stage.pushScreen(form);
        FormField* field = form->pickBox(QStringLiteral("customer"), QStringLiteral("Customer"),
                                         QStringLiteral("Select Customer"), [form] {
                                             form->openPicker(QStringLiteral("Select Customer"), customers(),
                                                              [](const QVariant&, const QString&) {});
                                         });
        form->addWidget(field);
        form->setLoading(false);
        PickBox* box = FormFrame::pickBoxOf(field);
        QTRY_VERIFY(box->isVisible());
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
        // As the keyboard sends it: the key with its text, pressed and released.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        SearchableListModal* list = visibleIn<SearchableListModal>(form);
        QVERIFY(list);
        QCOMPARE(list->searchField()->text(), search);
        QCOMPARE(focused(), list->searchField());
        // Escape closes it and the focus goes back to the field.
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!visibleIn<SearchableListModal>(form));
        QCOMPARE(focused(), box);
    }

    // A date field is a picker for the keys: its opening keys open the
    // calendar as a click does, while a typed character, with no search to
    // start, leaves it shut.
    void dateFieldKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "" << true;
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << "" << true;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << "" << true;
        QTest::newRow("a letter") << int(Qt::Key_G) << int(Qt::NoModifier) << "g" << false;
        QTest::newRow("a digit") << int(Qt::Key_9) << int(Qt::NoModifier) << "9" << false;
    }
    void dateFieldKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, opens);
        ScreenStage stage;
        QVERIFY(activate(stage.window));
        auto* form = new FormFrame(QStringLiteral("Form"));
        stage.pushScreen(form);
        auto* date = new DateField(QDate(2026, 3, 5));
        form->addWidget(date);
        form->setLoading(false);
        QTRY_VERIFY(date->isVisible());
        date->setFocus(Qt::TabFocusReason);
        QVERIFY(date->hasFocus());
        QSignalSpy clicks(date, &QAbstractButton::clicked);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers::fromInt(modifiers), text);
        QApplication::sendEvent(date, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers::fromInt(modifiers), text);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        QCOMPARE(clicks.size(), opens ? 1 : 0);
        for (QDialog* d : stage.window.findChildren<QDialog*>())
            d->close();
    }

    // A closed drop-down, spin box or date field takes the wheel only while
    // focused; otherwise the page beneath scrolls and the value stays.
    void wheel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focus");
        for (const char* kind : {"combo", "spin", "date"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 unfocused").arg(kind))) << kind << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 focused").arg(kind))) << kind << true;
        }
    }
    void wheel()
    {
        QFETCH(QString, kind);
        QFETCH(bool, focus);
        RootWindow root(QSize(600, 400));
        QVERIFY(activate(root.window));
        auto* page = new QScrollArea(root.nav);
        page->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setMinimumHeight(2000);
        auto* col = new QVBoxLayout(content);
        auto* other = new QLineEdit(content);
        col->addWidget(other);
        QWidget* field = nullptr;
        std::function<QString()> value;
        if (kind == QLatin1String("combo")) {
            auto* c = new QComboBox(content);
            c->addItems({QStringLiteral("Cash"), QStringLiteral("Bank"), QStringLiteral("Credit (Udhar)")});
            value = [c] { return c->currentText(); };
            field = c;
        } else if (kind == QLatin1String("spin")) {
            auto* s = new QSpinBox(content);
            s->setValue(5);
            value = [s] { return QString::number(s->value()); };
            field = s;
        } else {
            auto* d = new QDateEdit(QDate(2026, 12, 15), content);
            value = [d] { return d->date().toString(Qt::ISODate); };
            field = d;
        }
        col->addWidget(field);
        col->addStretch();
        page->setWidget(content);
        root.nav->push(page);
        QTRY_VERIFY(field->isVisible());
        (focus ? field : static_cast<QWidget*>(other))->setFocus(Qt::TabFocusReason);
        const QString before = value();
        const int scrolled = page->verticalScrollBar()->value();
        turnWheel(field);
        if (focus) {
            QVERIFY(value() != before);
            QCOMPARE(page->verticalScrollBar()->value(), scrolled);
        } else {
            QCOMPARE(value(), before);
            QVERIFY(page->verticalScrollBar()->value() > scrolled);
            QVERIFY(!field->hasFocus());
        }
    }

    // The payment dialog as a clerk meets it: the focus in the amount, the
    // wheel passing over the method leaves both the method and the focus.
    void wheelOverPaymentMethod()
    {
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* page = new QWidget;
        root.nav->push(page);
        const Row bill{{"party_name", "Ramesh Traders"}, {"total_amount", 2730.0}, {"amount_paid", 0.0}};
        auto written = [](Money, const QString&) { return QtFuture::makeReadyFuture(Outcome::done()); };
        auto* dialog = new BillPaymentDialog(bill, {QStringLiteral("Record Payment"), QStringLiteral("Supplier: "),
                                                    QStringLiteral("Amount to Pay"), QStringLiteral("Pay Now")},
                                             written, page);
        dialog->open();
        QTRY_VERIFY(dialog->methodBox()->isVisible());
        dialog->amountEdit()->setFocus(Qt::TabFocusReason);
        dialog->amountEdit()->setText(QStringLiteral("1000"));
        turnWheel(dialog->methodBox());
        QCOMPARE(dialog->methodBox()->currentText(), QStringLiteral("Cash"));
        QCOMPARE(focused(), dialog->amountEdit());
        QCOMPARE(dialog->amountEdit()->text(), QStringLiteral("1000"));
        // Focused, the method takes the wheel.
        dialog->methodBox()->setFocus(Qt::TabFocusReason);
        turnWheel(dialog->methodBox());
        QCOMPARE(dialog->methodBox()->currentText(), QStringLiteral("Bank"));
    }

    // Enter is a dialog's default action (the safe one for a destructive question); Escape cancels.
    void confirmKeys_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter confirms") << false << int(Qt::Key_Return) << true;
        QTest::newRow("Enter keeps a destructive question") << true << int(Qt::Key_Return) << false;
        QTest::newRow("Escape cancels") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape cancels a destructive question") << true << int(Qt::Key_Escape) << false;
    }
    void confirmKeys()
    {
        QFETCH(bool, destructive);
        QFETCH(int, key);
        QFETCH(bool, answer);
        RootWindow root;
        QVERIFY(activate(root.window));
        std::optional<bool> got;
        QPointer<QDialog> dlg = Dialogs::confirm(root.nav, QStringLiteral("Delete"), QStringLiteral("Sure?"),
                                                 QStringLiteral("Delete"), destructive, [&](bool a) { got = a; });
        QTest::keyClick(focused(), Qt::Key(key));
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, answer);
    }

    // A destructive answer is taken by a click or by its own key, Alt and its
    // underlined letter; the keys that walk a dialog never land on it, so the
    // Enter that follows a reflex Shift+Tab still keeps the work. A question
    // whose answer throws nothing away walks both answers as ever.
    void destructiveAnswerTakesNoTab_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<QString>("confirmText");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("answer");
        const auto keys = [](const char* line) { return QString::fromLatin1(line).split(u' '); };
        QTest::newRow("Shift+Tab, Enter") << true << "Discard" << keys("Backtab Return") << false;
        QTest::newRow("Tab, Enter") << true << "Discard" << keys("Tab Return") << false;
        QTest::newRow("Tab, Tab, Shift+Tab, Enter") << true << "Delete" << keys("Tab Tab Backtab Return") << false;
        QTest::newRow("arrows, Enter") << true << "Delete" << keys("Right Left Right Return") << false;
        QTest::newRow("Alt and the first letter") << true << "Discard" << keys("Alt+D") << true;
        QTest::newRow("Alt and the letter the text marks") << true << "Yes, &Void It" << keys("Backtab Alt+V") << true;
        QTest::newRow("the letter without Alt") << true << "Discard" << keys("D Return") << false;
        QTest::newRow("Alt and another letter") << true << "Discard" << keys("Alt+K Return") << false;
        QTest::newRow("not destructive: Shift+Tab reaches Cancel") << false << "Activate" << keys("Backtab Return")
                                                                   << false;
        QTest::newRow("not destructive: Tab, Tab comes round") << false << "Activate" << keys("Tab Tab Return") << true;
    }
    void destructiveAnswerTakesNoTab()
    {
        QFETCH(bool, destructive);
        QFETCH(QString, confirmText);
        QFETCH(QStringList, keys);
        QFETCH(bool, answer);
        RootWindow root;
        QVERIFY(activate(root.window));
        std::optional<bool> got;
        QPointer<QDialog> dlg = Dialogs::confirm(root.nav, QStringLiteral("Sure?"), QStringLiteral("It goes for good."),
                                                 confirmText, destructive, [&](bool a) { got = a; });
        QTRY_VERIFY(dlg && dlg->isVisible());
        settle();
        const QString name = Dialogs::objectNameFor(confirmText);
        QPointer<QPushButton> confirm = dlg->findChild<QPushButton*>(name);
        QVERIFY(confirm);
        for (const QString& key : keys) {
            QVERIFY2(!got.has_value(), qPrintable(key));
            const QKeySequence sequence(key);
            QVERIFY2(sequence.count() == 1, qPrintable(key));
            const Qt::Key code = sequence[0].key();
            const Qt::KeyboardModifiers mods =
                sequence[0].keyboardModifiers() | (code == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY(focused());
            QTest::keyClick(focused(), code, mods);
            QCoreApplication::processEvents();
            if (destructive && confirm)
                QVERIFY2(focused() != confirm.data(), qPrintable(key + QStringLiteral(" put the focus on ") + name));
        }
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, answer);
    }

    // A dialog of our own: Enter in an entry runs the default action unless the entry acts on Enter itself.
    void overlayDefaultAction_data()
    {
        QTest::addColumn<bool>("entryActs");
        QTest::newRow("entry leaves Enter to the dialog") << false;
        QTest::newRow("entry acts on Enter") << true;
    }
    void overlayDefaultAction()
    {
        QFETCH(bool, entryActs);
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* host = new OverlayHost(root.nav, {});
        auto* lay = new QVBoxLayout(host->panel());
        auto* entry = new QLineEdit(host->panel());
        auto* next = new QLineEdit(host->panel());
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), host->panel());
        cancel->setObjectName(QStringLiteral("cancel"));
        auto* save = new QPushButton(QStringLiteral("Save"), host->panel());
        lay->addWidget(entry);
        lay->addWidget(next);
        lay->addWidget(cancel);
        lay->addWidget(save);
        int saves = 0;
        QObject::connect(save, &QPushButton::clicked, host, [&saves] { ++saves; });
        QObject::connect(cancel, &QPushButton::clicked, host, &QDialog::reject);
        if (entryActs)
            QObject::connect(entry, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
        host->open();
        entry->setFocus();
        QCOMPARE(KeyboardNav::defaultAction(host), save);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(saves, entryActs ? 0 : 1);
        QCOMPARE(focused(), entryActs ? static_cast<QWidget*>(next) : static_cast<QWidget*>(entry));
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!host->isVisible() || host->isHidden());
    }

    // A row added with "Add Item" or "Add Charge", by mouse or keyboard, takes the focus in its first field.
    void addedRowTakesFocus_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("item, mouse") << true << false;
        QTest::newRow("item, keyboard") << true << true;
        QTest::newRow("charge, mouse") << false << false;
        QTest::newRow("charge, keyboard") << false << true;
    }
    void addedRowTakesFocus()
    {
        QFETCH(bool, items);
        QFETCH(bool, keyboard);
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* page = new QWidget;
        auto* lay = new QVBoxLayout(page);
        auto* itemEditor = new ItemRowsEditor;
        auto* chargeEditor = new ChargesEditor;
        lay->addWidget(itemEditor);
        lay->addWidget(chargeEditor);
        QList<DocumentItemRow> itemRows{DocumentItemRow()};
        QList<DocumentChargeRow> chargeRows{DocumentChargeRow()};
        itemEditor->setRows(itemRows);
        chargeEditor->setRows(chargeRows);
        QObject::connect(itemEditor, &ItemRowsEditor::addClicked, page, [&] {
            itemRows.append(DocumentItemRow());
            itemEditor->setRows(itemRows);
        });
        QObject::connect(chargeEditor, &ChargesEditor::addClicked, page, [&] {
            chargeRows.append(DocumentChargeRow());
            chargeEditor->setRows(chargeRows);
        });
        root.nav->push(page);
        QTRY_VERIFY(page->isVisible());
        auto* add = page->findChild<QPushButton*>(items ? QStringLiteral("addItem") : QStringLiteral("addCharge"));
        if (keyboard) {
            add->setFocus(Qt::TabFocusReason);
            QTest::keyClick(add, Qt::Key_Return);
        } else {
            QTest::mouseClick(add, Qt::LeftButton);
        }
        QWidget* first = items ? static_cast<QWidget*>(itemEditor->productTile(1))
                               : static_cast<QWidget*>(chargeEditor->chargeTile(1));
        QVERIFY(first);
        QCOMPARE(focused(), first);
        // The focus stays in reading order: the next Tab goes to the new row's quantity or amount.
        QTest::keyClick(first, Qt::Key_Tab);
        QWidget* after = items ? static_cast<QWidget*>(itemEditor->qtyEdit(1))
                               : static_cast<QWidget*>(chargeEditor->amountEdit(1));
        QCOMPARE(focused(), after);
    }

    // Within an item row Tab reads the product, quantity and rate, and the
    // row's remove button only after them; then the next row.
    void itemRowTabOrder_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::newRow("cards") << false;
        QTest::newRow("lines") << true;
    }
    void itemRowTabOrder()
    {
        QFETCH(bool, lines);
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* page = new QWidget;
        auto* lay = new QVBoxLayout(page);
        auto* editor = new ItemRowsEditor;
        if (lines)
            editor->useLineLayout();
        lay->addWidget(editor);
        lay->addStretch();
        editor->setRows({DocumentItemRow(), DocumentItemRow()});
        root.nav->push(page);
        QTRY_VERIFY(editor->qtyEdit(1)->isVisible());
        const QList<QToolButton*> removes = editor->findChildren<QToolButton*>(QStringLiteral("removeItem"));
        QCOMPARE(removes.size(), 2);
        auto removeOf = [&](int row) {
            for (QToolButton* b : removes) {
                if (b->parentWidget()->isAncestorOf(editor->qtyEdit(row)))
                    return b;
            }
            return static_cast<QToolButton*>(nullptr);
        };
        const QList<QWidget*> expected{editor->productTile(0), editor->qtyEdit(0), editor->rateEdit(0), removeOf(0),
                                       editor->productTile(1), editor->qtyEdit(1), editor->rateEdit(1), removeOf(1),
                                       editor->addItemButton()};
        QVERIFY(!expected.contains(nullptr));
        editor->productTile(0)->setFocus(Qt::TabFocusReason);
        QList<QWidget*> walked{focused()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            walked << focused();
        }
        QCOMPARE(walked, expected);
        // Shift+Tab from the next row's product comes back to the remove button.
        editor->productTile(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Backtab);
        QCOMPARE(focused(), removeOf(0));
    }

    // The row editors of the screens take the same rule: the row an "Add"
    // button makes, by mouse or keyboard, takes the focus in its first field.
    void screenRowEditorsFocusTheAddedRow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QString>("addName");
        QTest::addColumn<QString>("firstField"); // of the row added
        for (const bool keyboard : {false, true}) {
            const char* how = keyboard ? "keyboard" : "mouse";
            QTest::addRow("voucher, %s", how) << "voucher" << keyboard << "addRow" << "ledgerAccount2";
            QTest::addRow("transfer, %s", how) << "transfer" << keyboard << "addItem" << "product_1";
            QTest::addRow("bill of materials, %s", how) << "bom" << keyboard << "addItem" << "rawMaterial1";
            QTest::addRow("job work, %s", how) << "jobWork" << keyboard << "addRow" << "product1";
            QTest::addRow("processing input, %s", how) << "processing" << keyboard << "addInput" << "inputProduct1";
            QTest::addRow("processing output, %s", how) << "processing" << keyboard << "addOutput" << "outputProduct1";
        }
    }
    void screenRowEditorsFocusTheAddedRow()
    {
        QFETCH(QString, screen);
        QFETCH(bool, keyboard);
        QFETCH(QString, addName);
        QFETCH(QString, firstField);
        TestEnv env;
        ScreenStage stage;
        QVERIFY(activate(stage.window));
        QWidget* shown = nullptr;
        if (screen == QLatin1String("voucher")) {
            auto* form = stage.push<VoucherFormScreen>();
            QTRY_VERIFY(!form->frame()->isLoading());
            shown = form;
        } else if (screen == QLatin1String("processing")) {
            auto* form = stage.push<ManufacturingProcessingFormScreen>();
            QTRY_VERIFY(!form->frame()->isLoading());
            shown = form;
        } else if (screen == QLatin1String("transfer")) {
            auto* form = stage.push<TransferFormScreen>();
            QTRY_VERIFY(!form->frame()->isLoading());
            QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("product_0")));
            shown = form;
        } else if (screen == QLatin1String("bom")) {
            auto* form = stage.push<BomFormScreen>();
            QTRY_VERIFY(!form->frame()->isLoading());
            shown = form;
        } else {
            auto* sheet = new SendGoodsSheet(stage.nav, true, {}, {}, [](const Manufacturing::SendEntry&) {});
            sheet->open();
            shown = sheet;
        }
        // Keys go to the active window (a loading screen may have passed the activation on).
        QVERIFY(activate(stage.window));
        auto* add = shown->findChild<QPushButton*>(addName);
        QVERIFY(add);
        // Placed by its layout, so that a click lands on it.
        QTRY_VERIFY(add->isVisible() && add->rect().contains(add->rect().center()) && add->width() > 1);
        // The rows on screen before the click keep their places: the focus moves to the new one only.
        QVERIFY(!shown->findChild<QWidget*>(firstField));
        if (keyboard) {
            add->setFocus(Qt::TabFocusReason);
            QTest::keyClick(add, Qt::Key_Return);
        } else {
            QTest::mouseClick(add, Qt::LeftButton);
        }
        auto* first = shown->findChild<QWidget*>(firstField);
        QVERIFY(first);
        QCOMPARE(focused(), first);
        QVERIFY(first->isVisible());
    }

    // A screen the navigator shows holds the focus as a page (so keys reach
    // it) and wears no ring; the ring comes back with the first Tab, on a field.
    void noRingAroundAPage()
    {
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* page = new QWidget;
        auto* lay = new QVBoxLayout(page);
        auto* entry = new QLineEdit(page);
        lay->addWidget(entry);
        lay->addStretch();
        root.nav->push(page);
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(focused(), page);
        auto ring = [&root] {
            for (QWidget* w : root.window.findChildren<QWidget*>(QStringLiteral("focusRing"))) {
                if (w->isVisible())
                    return w;
            }
            return static_cast<QWidget*>(nullptr);
        };
        QVERIFY(!ring());
        QTest::keyClick(page, Qt::Key_Tab);
        QCOMPARE(focused(), entry);
        QTRY_VERIFY(ring());
        QVERIFY(ring()->geometry().contains(entry->geometry()));
        QVERIFY(ring()->width() < page->width());
    }

    // In a register, arrows move the current row and Enter runs the row's first action (never its delete).
    void registerKeys_data()
    {
        QTest::addColumn<bool>("rowAction");
        QTest::newRow("first action") << false;
        QTest::newRow("row action") << true;
    }
    void registerKeys()
    {
        QFETCH(bool, rowAction);
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* frame = new RegisterFrame;
        QStringList ran;
        frame->setColumns({{QStringLiteral("Name")}, {QStringLiteral("Actions")}},
                          [&ran](const Row& r, int c) -> RegisterCell {
                              const QString name = r.value("name").toString();
                              if (c == 0)
                                  return RegisterCell::plain(name);
                              RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete"), Qt::red,
                                                 [&ran, name] { ran << QStringLiteral("delete ") + name; }};
                              del.isDelete = true;
                              return RegisterCell::buttons({del,
                                                            {QStringLiteral("edit"), QStringLiteral("Edit"), Qt::blue,
                                                             [&ran, name] { ran << QStringLiteral("edit ") + name; }}});
                          });
        if (rowAction)
            frame->setRowActivated([&ran](const Row& r) { ran << QStringLiteral("open ") + r.value("name").toString(); });
        const Rows rows{{{"name", "Apple"}}, {{"name", "Banana"}}, {{"name", "Cherry"}}};
        frame->setLoader([rows] { return ready(rows); },
                         QStringLiteral("Error: "));
        root.nav->push(frame);
        frame->reload();
        QTRY_COMPARE(frame->model()->rowCount(), 3);
        QTableView* table = frame->table();
        // Reached by Tab, the first row is the current one.
        table->setFocus(Qt::TabFocusReason);
        QCOMPARE(table->currentIndex().row(), 0);
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Up);
        QCOMPARE(table->currentIndex().row(), 1);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(ran, QStringList{rowAction ? QStringLiteral("open Banana") : QStringLiteral("edit Banana")});
    }

    // The Menu key and Shift+F10 list the current row's actions as a menu, in
    // the row's order and with its words (a row lacking one leaves it out);
    // the arrows and Enter run one. Enter on the row keeps its meaning.
    void rowActionsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("downs"); // arrows down before Enter
        QTest::addColumn<QString>("ran");
        const QStringList unpaid{"Record Payment", "Print Bill", "Edit Bill", "Delete Bill"};
        const QStringList paid{"Print Bill", "Edit Bill", "Delete Bill"};
        QTest::newRow("Menu key, unpaid, edit") << int(Qt::Key_Menu) << int(Qt::NoModifier) << 1 << unpaid << 2
                                                << "edit Banana";
        QTest::newRow("Shift+F10, unpaid, first") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 1 << unpaid << 0
                                                  << "pay Banana";
        QTest::newRow("Menu key, paid, print") << int(Qt::Key_Menu) << int(Qt::NoModifier) << 0 << paid << 0
                                               << "print Apple";
        QTest::newRow("Shift+F10, paid, delete") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 0 << paid << 2
                                                 << "delete Apple";
    }
    void rowActionsMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, row);
        QFETCH(QStringList, words);
        QFETCH(int, downs);
        QFETCH(QString, ran);
        RootWindow root;
        QVERIFY(activate(root.window));
        auto* frame = new RegisterFrame;
        QStringList done;
        frame->setColumns({{QStringLiteral("Name")}, {QStringLiteral("Actions")}},
                          [&done](const Row& r, int c) -> RegisterCell {
                              const QString name = r.value("name").toString();
                              if (c == 0)
                                  return RegisterCell::plain(name);
                              auto act = [&done, name](const char* what) {
                                  return [&done, name, what] { done << QString::fromLatin1(what) + u' ' + name; };
                              };
                              QList<RegisterAction> actions;
                              if (r.value("paid").toBool())
                                  actions << RegisterAction::vacant();
                              else
                                  actions << RegisterAction{QStringLiteral("payments"), QStringLiteral("Record Payment"),
                                                            Qt::green, act("pay")};
                              actions << RegisterAction{QStringLiteral("print"), QStringLiteral("Print Bill"), Qt::blue,
                                                        act("print")};
                              actions << RegisterAction::worded(QStringLiteral("edit"), QStringLiteral("Edit Bill"),
                                                                Qt::darkGreen, act("edit"));
                              RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Bill"), Qt::red,
                                                 act("delete")};
                              del.isDelete = true;
                              actions << del;
                              return RegisterCell::buttons(actions);
                          });
        const Rows rows{{{"name", "Apple"}, {"paid", true}}, {{"name", "Banana"}, {"paid", false}}};
        frame->setLoader([rows] { return ready(rows); }, QStringLiteral("Error: "));
        root.nav->push(frame);
        frame->reload();
        QTRY_COMPARE(frame->model()->rowCount(), 2);
        QTableView* table = frame->table();
        table->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << a->text();
        QCOMPARE(shown, words);
        QCOMPARE(menu->activeAction(), menu->actions().constFirst());
        QVERIFY(done.isEmpty());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(done, QStringList{ran});
        QVERIFY(!QApplication::activePopupWidget());
        // The window's focus is on the rows again (a headless menu keeps the activation it took).
        QCOMPARE(root.window.focusWidget(), static_cast<QWidget*>(table));
        QVERIFY(activate(root.window));
        QCOMPARE(focused(), static_cast<QWidget*>(table));
        // Enter on the row runs its first action, as before.
        done.clear();
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(done, QStringList{row == 0 ? QStringLiteral("print Apple") : QStringLiteral("pay Banana")});
    }

    // A form opened from a register and saved gives the focus back to what
    // opened it: the row (found again after the reload, wherever it stands
    // now) or the "New" button.
    void focusAfterForm_data()
    {
        QTest::addColumn<bool>("fromRow");
        QTest::newRow("from the row") << true;
        QTest::newRow("from New") << false;
    }
    void focusAfterForm()
    {
        QFETCH(bool, fromRow);
        RootWindow root;
        QVERIFY(activate(root.window));
        BillsScreen bills([](const Row&) {});
        bills.frame->setRowActivated([&bills](const Row& r) { bills.openForm(r.value("id").toLongLong()); });
        bills.showIn(root.nav);
        QTRY_COMPARE(bills.frame->model()->rowCount(), 3);
        QTableView* table = bills.frame->table();
        QWidget* opener = fromRow ? static_cast<QWidget*>(table) : bills.newButton;
        opener->setFocus(Qt::TabFocusReason);
        if (fromRow)
            QTest::keyClick(table, Qt::Key_Down);
        saveTheFormOpenedBy(opener, root.nav);
        if (QTest::currentTestFailed())
            return;
        // The register reads its rows again, and the focus waits for them.
        QTRY_COMPARE(focused(), opener);
        QTRY_VERIFY(table->isVisible());
        if (fromRow) {
            QCOMPARE(bills.currentName(), QStringLiteral("Banana"));
            QCOMPARE(table->currentIndex().row(), 2); // saved, it moved to the end
            QVERIFY(table->selectionModel()->isRowSelected(2));
        }
        QCOMPARE(focused(), opener);
    }

    // A bill paid from its row, then a new one saved from New: back on the
    // rows (Shift+Tab), the Menu key and Enter act on the new bill, never on
    // the one paid before it, wherever the new one stands and however the
    // register reads its rows.
    void newDocumentIsCurrent_data()
    {
        QTest::addColumn<bool>("newestFirst");
        QTest::addColumn<bool>("windows");
        QTest::newRow("newest first") << true << false;
        QTest::newRow("newest last") << false << false;
        QTest::newRow("newest first, read by windows") << true << true;
        QTest::newRow("newest last, read by windows") << false << true;
    }
    void newDocumentIsCurrent()
    {
        QFETCH(bool, newestFirst);
        QFETCH(bool, windows);
        RootWindow root;
        QVERIFY(activate(root.window));
        QStringList paid;
        BillsScreen bills([&paid](const Row& r) { paid << r.value("name").toString(); });
        bills.newestFirst = newestFirst;
        if (windows)
            bills.readByWindows();
        bills.showIn(root.nav);
        QTRY_COMPARE(bills.frame->model()->rowCount(), 3);
        QTableView* table = bills.frame->table();
        table->setFocus(Qt::TabFocusReason);
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return); // the row's first action: its payment
        QCOMPARE(paid, QStringList{"Banana"});
        bills.newButton->setFocus(Qt::TabFocusReason);
        saveTheFormOpenedBy(bills.newButton, root.nav);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(bills.frame->model()->rowCount(), 4);
        QTRY_COMPARE(focused(), static_cast<QWidget*>(bills.newButton));
        const int damson = newestFirst ? 0 : 3;
        QCOMPARE(bills.currentName(), QStringLiteral("Damson"));
        QTest::keyClick(bills.newButton, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), static_cast<QWidget*>(table));
        QCOMPARE(table->currentIndex().row(), damson);
        QCOMPARE(table->selectionModel()->selectedRows(), QModelIndexList{bills.frame->model()->index(damson, 0)});
        QTest::keyClick(table, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(paid, (QStringList{"Banana", "Damson"}));
    }

    // A row deleted by the keys (Delete, then the question's Delete): the
    // focus stays in the page, on the row that took its place (the last
    // where it was the last), or on New once no row is left, so Shift+Tab
    // never starts from nowhere.
    void focusAfterDelete_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("then"); // the current row's name after; empty: the focus on New
        QTest::newRow("first row") << 3 << 0 << "Banana";
        QTest::newRow("middle row") << 3 << 1 << "Cherry";
        QTest::newRow("last row") << 3 << 2 << "Banana";
        QTest::newRow("the only row") << 1 << 0 << "";
    }
    void focusAfterDelete()
    {
        QFETCH(int, count);
        QFETCH(int, deleted);
        QFETCH(QString, then);
        Notice::resetLast();
        RootWindow root;
        QVERIFY(activate(root.window));
        BillsScreen bills([](const Row&) {});
        bills.rows = bills.rows.mid(0, count);
        bills.showIn(root.nav);
        QTRY_COMPARE(bills.frame->model()->rowCount(), count);
        QTableView* table = bills.frame->table();
        table->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < deleted; ++i)
            QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Delete);
        auto* confirm = visibleIn<QDialog>(bills.screen);
        QVERIFY(confirm);
        auto* yes = confirm->findChild<QPushButton*>(QStringLiteral("delete"));
        QVERIFY(yes);
        yes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(yes, Qt::Key_Return);
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Bill deleted"));
        QTRY_VERIFY(!bills.frame->isLoading());
        QTRY_COMPARE(bills.frame->model()->rowCount(), count - 1);
        if (then.isEmpty()) {
            QTRY_COMPARE(focused(), static_cast<QWidget*>(bills.newButton));
        } else {
            QTRY_COMPARE(focused(), static_cast<QWidget*>(table));
            QCOMPARE(bills.currentName(), then);
            QCOMPARE(table->selectionModel()->selectedRows(),
                     QModelIndexList{bills.frame->model()->index(table->currentIndex().row(), 0)});
        }
    }

    // A payment made from a register's row by the keys: once written and
    // closed, the focus is on the paid row again, read afresh.
    void focusAfterPayment()
    {
        RootWindow root;
        QVERIFY(activate(root.window));
        std::unique_ptr<BillsScreen> bills;
        int writes = 0;
        bills = std::make_unique<BillsScreen>([&bills, &writes](const Row& bill) {
            const qint64 id = bill.value("id").toLongLong();
            auto* dialog = new BillPaymentDialog(
                bill,
                {QStringLiteral("Record Payment"), QStringLiteral("Supplier: "), QStringLiteral("Amount to Pay"),
                 QStringLiteral("Pay Now")},
                [&bills, &writes, id](Money, const QString&) {
                    ++writes;
                    bills->moveToEnd(id);
                    return QtFuture::makeReadyFuture(Outcome::done());
                },
                bills->screen);
            DocumentRegisterKit::openPayment(bills->screen, dialog, QStringLiteral("Payment recorded"),
                                             [&bills] { bills->frame->reload(); });
        });
        root.nav->push(bills->screen);
        bills->frame->reload();
        QTRY_COMPARE(bills->frame->model()->rowCount(), 3);
        QTableView* table = bills->frame->table();
        table->setFocus(Qt::TabFocusReason);
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
        auto* dialog = visibleIn<BillPaymentDialog>(bills->screen);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->amountEdit()->isVisible());
        dialog->amountEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->amountEdit(), Qt::Key_Return);
        QTRY_COMPARE(writes, 1);
        QTRY_VERIFY(!visibleIn<BillPaymentDialog>(bills->screen));
        QTRY_COMPARE(focused(), static_cast<QWidget*>(table));
        QCOMPARE(bills->currentName(), QStringLiteral("Banana"));
        QCOMPARE(table->currentIndex().row(), 2);
        QVERIFY(table->selectionModel()->isRowSelected(2));
    }
};

QTEST_MAIN(KeyboardUseTest)
#include "tst_keyboard_use.moc"
