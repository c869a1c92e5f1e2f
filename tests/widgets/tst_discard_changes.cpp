// Typed work is never thrown away without asking: every way out of a form
// (a drawer row by Enter or by click, the title bar's menu, the back arrow,
// signing out, closing the window) asks "Discard changes?" while the form's
// entries differ from what it opened with, "Keep editing" holding the focus;
// a form left unchanged goes at once. Shift+Tab undoes the Tab that left the
// form for the drawer.
#include "app/my_app.h"
#include "platform/image_picker.h"
#include "services/preferences.h"
#include "support/discard_question.h"
#include "support/test_env.h"
#include "support/test_shard.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "views/accounting/voucher_form_screen.h"
#include "views/admin/company_profile_screen.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"
#include "views/masters/product_form_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/sales/sale_form_screen.h"
#include "widgets/app_drawer.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/typed_entries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {
enum class Form { Voucher, Sale, Product };
enum class Way { DrawerEnter, DrawerClick, TitleBarMenu, BackArrow, SignOut, CloseWindow };
// The forms whose picture is a choice: a product's picture, the firm's logo.
enum class Pictured { Product, Firm };
} // namespace

Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Pictured)

namespace {
QWidget* focused()
{
    return QApplication::focusWidget();
}

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString title = w->property("menuTitle").toString();
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + (title.isEmpty() ? w->objectName() : title);
}

// Keys as a clerk's hands give them: one each pass of the event loop (a
// zero timer, never a posted call, which the focus moves flush first), or
// `gapMs` apart, each to whatever has the focus by then. The hands are gone
// once the last key is given.
QPointer<QTimer> typeKeys(const QList<QPair<Qt::Key, Qt::KeyboardModifiers>>& keys, int gapMs = 0)
{
    auto* hands = new QTimer(qApp);
    hands->setInterval(gapMs);
    auto left = std::make_shared<QList<QPair<Qt::Key, Qt::KeyboardModifiers>>>(keys);
    QObject::connect(hands, &QTimer::timeout, hands, [hands, left] {
        if (left->isEmpty()) {
            hands->deleteLater();
            return;
        }
        const auto [key, mods] = left->takeFirst();
        if (QWidget* at = QApplication::focusWidget())
            QTest::keyClick(at, key, mods);
    });
    hands->start();
    return hands;
}

// Keys written as a clerk names them: "Tab Enter Shift+Tab Alt+C".
QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keysOf(const QString& line)
{
    QList<QPair<Qt::Key, Qt::KeyboardModifiers>> out;
    for (const QString& name : line.split(u' ', Qt::SkipEmptyParts)) {
        if (name == QLatin1String("Shift+Tab"))
            out.append({Qt::Key_Backtab, Qt::ShiftModifier});
        else if (name == QLatin1String("Enter"))
            out.append({Qt::Key_Return, Qt::NoModifier});
        else {
            const QKeySequence sequence(name);
            out.append({sequence[0].key(), sequence[0].keyboardModifiers()});
        }
    }
    return out;
}

// The question of a way out while it shows.
OverlayHost* question(const QWidget* window)
{
    return discardQuestion(window);
}

QPushButton* drawerRow(const AppDrawer* drawer, const QString& title)
{
    for (QPushButton* b : drawer->findChildren<QPushButton*>()) {
        if (b->property("menuTitle").toString() == title)
            return b;
    }
    return nullptr;
}

AppDrawer* shownDrawer(const QWidget* window)
{
    for (auto* d : window->findChildren<AppDrawer*>()) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

// The program's window, signed in, with the shell and a form pushed over it.
struct Desk {
    MyApp app{true};
    Navigator* nav = app.navigator();
    QPointer<QWidget> form;
    QPointer<QLineEdit> entry;
    // The screens the back arrow leaves: the shell and the form's register.
    int below = 3;

    explicit Desk(QSize size = QSize(1366, 768))
    {
        Preferences::setString(QString::fromLatin1(PrefKeys::token), QStringLiteral("signed-in"));
        app.resize(size);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        nav->push(new MainLayout);
    }

    // The till pushed and loaded (the caller checks it loaded), its cart
    // holding one line of the first product when `filled`. Given `atLoad`,
    // the line goes in and `atLoad` runs as the catalogue is shown, well
    // before the till's own focus for the search lands.
    QPointer<PosTerminalScreen> openTerminal(bool filled, const std::function<void()>& atLoad = {})
    {
        QPointer<PosTerminalScreen> terminal = new PosTerminalScreen;
        form = terminal.data();
        if (atLoad) {
            QObject::connect(terminal, &PosTerminalScreen::ready, terminal, [t = terminal.data(), filled, atLoad] {
                if (filled)
                    t->addToCart(t->state().catalogue.products.row(0));
                atLoad();
            });
        }
        nav->push(terminal);
        if (!QTest::qWaitFor([&] { return !terminal || !terminal->state().isLoading; }, 10000) || !terminal)
            return terminal;
        if (atLoad)
            return terminal;
        settle();
        if (filled)
            terminal->addToCart(terminal->state().catalogue.products.row(0));
        settle();
        return terminal;
    }

    // The register each form is reached from, the row the drawer marks for it.
    static QString registerOf(Form kind)
    {
        switch (kind) {
        case Form::Voucher:
            return QStringLiteral("All Vouchers");
        case Form::Sale:
            return QStringLiteral("Sales (Bikri)");
        case Form::Product:
            return QStringLiteral("Items & Products");
        }
        return {};
    }

    // The form as a clerk reaches it: its register opened from the drawer,
    // then its New button, so the drawer marks the register's row. A voucher
    // opens with `voucherLines` lines.
    void open(Form kind, int voucherLines = 0)
    {
        nav->openTitle(registerOf(kind));
        settle();
        if (kind == Form::Voucher) {
            auto* voucher = new VoucherFormScreen;
            form = voucher;
            nav->push(voucher);
            QTRY_VERIFY_WITH_TIMEOUT(!voucher->findChild<FormFrame*>()->isLoading(), 10000);
            while (voucher->lines().size() < voucherLines)
                voucher->addEntryRow();
            settle();
            entry = voucher->findChild<QLineEdit*>(QStringLiteral("debit0"));
        } else if (kind == Form::Product) {
            auto* product = new ProductFormScreen;
            form = product;
            nav->push(product);
            QTRY_VERIFY_WITH_TIMEOUT(!product->state().loading, 10000);
            entry = product->findChild<QLineEdit*>(QStringLiteral("nameController"));
        } else {
            auto* sale = new SaleFormScreen;
            form = sale;
            nav->push(sale);
            QTRY_VERIFY_WITH_TIMEOUT(!sale->state().isLoading, 10000);
            entry = sale->findChild<QLineEdit*>(QStringLiteral("qtyCtrl"));
        }
        QVERIFY(entry);
        settle();
        // The voucher's drop-down leaves the offscreen window inactive once
        // loaded; a clerk's window stays the active one.
        if (QApplication::activeWindow() != &app) {
            app.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&app));
        }
    }

    // Typed after what the entry holds.
    void type(const QString& text)
    {
        entry->setFocus(Qt::MouseFocusReason);
        entry->end(false);
        QTest::keyClicks(entry, text);
    }

    // The form's last control in the order Tab walks it.
    QWidget* lastControl() const
    {
        QWidget* last = nullptr;
        for (QWidget* w : KeyboardNav::readingOrder(const_cast<MyApp*>(&app))) {
            if (form->isAncestorOf(w))
                last = w;
        }
        return last;
    }

    QString formRow() const
    {
        AppDrawer* drawer = shownDrawer(&app);
        return drawer ? drawer->highlightedTitle() : QString();
    }

    // Takes the way out once.
    void leave(Way way)
    {
        switch (way) {
        case Way::DrawerEnter: {
            // As in the shop: from the form's last control, Tab to the drawer, then Enter.
            QWidget* last = lastControl();
            QVERIFY(last);
            last->setFocus(Qt::TabFocusReason);
            typeKeys({{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}});
            settle();
            break;
        }
        case Way::DrawerClick: {
            AppDrawer* drawer = shownDrawer(&app);
            QVERIFY(drawer);
            QPushButton* row = drawerRow(drawer, QStringLiteral("Trial Balance"));
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
            break;
        }
        case Way::TitleBarMenu: {
            // A narrow window: the drawer comes over the page from the title
            // bar's menu button, or, under a title bar with a back arrow, by
            // a swipe from the left edge.
            auto* bar = form->findChild<CustomAppBar*>();
            QVERIFY(bar);
            if (bar->leadingKind() == QLatin1String("menu")) {
                QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("leadingButton")), Qt::LeftButton);
            } else {
                QWidget* edge = nullptr;
                for (auto* w : form->findChildren<QWidget*>(QStringLiteral("drawerEdge"))) {
                    if (w->isVisible())
                        edge = w;
                }
                QVERIFY(edge);
                const QPoint at(4, edge->height() / 2);
                QTest::mousePress(edge, Qt::LeftButton, {}, at);
                QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(60, 0)), edge->mapToGlobal(QPointF(at + QPoint(60, 0))),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(edge, &move);
                QTest::mouseRelease(edge, Qt::LeftButton, {}, at + QPoint(60, 0));
            }
            AppDrawer* drawer = nullptr;
            QTRY_VERIFY((drawer = shownDrawer(&app)));
            QPushButton* row = drawerRow(drawer, QStringLiteral("Trial Balance"));
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
            break;
        }
        case Way::BackArrow: {
            QToolButton* back = nullptr;
            for (auto* b : form->findChildren<QToolButton*>(QStringLiteral("leadingButton"))) {
                if (b->isVisible())
                    back = b;
            }
            QVERIFY(back);
            QTest::mouseClick(back, Qt::LeftButton);
            break;
        }
        case Way::SignOut: {
            QPushButton* logout = shownButton(&app, QStringLiteral("secureLogout"));
            QVERIFY(logout);
            QTest::mouseClick(logout, Qt::LeftButton);
            break;
        }
        case Way::CloseWindow:
            app.close();
            break;
        }
        QCoreApplication::processEvents();
    }

    // Whether the way out was taken: the form gone and what the way leads to shown.
    bool left(Way way) const
    {
        switch (way) {
        case Way::DrawerEnter:
        case Way::DrawerClick:
        case Way::TitleBarMenu:
            return !form || !nav->screens().contains(form.data());
        case Way::BackArrow:
            return (!form || !nav->screens().contains(form.data())) && nav->count() == below;
        case Way::SignOut:
            return qobject_cast<LoginScreen*>(nav->top()) && !Preferences::contains(QString::fromLatin1(PrefKeys::token));
        case Way::CloseWindow:
            return !app.isVisible();
        }
        return false;
    }

    // Still at work: the form shown with what was typed, signed in, the window open.
    void stillAtWork(const QString& typed) const
    {
        QVERIFY(app.isVisible());
        QVERIFY(form);
        QCOMPARE(nav->top(), form.data());
        QVERIFY(entry);
        QCOMPARE(entry->text(), typed);
        QVERIFY(Preferences::contains(QString::fromLatin1(PrefKeys::token)));
    }
};

QSize sizeFor(Way way)
{
    return way == Way::TitleBarMenu ? QSize(800, 700) : QSize(1366, 768);
}
} // namespace

class TestDiscardChanges : public QObject {
    Q_OBJECT
    TestShard m_shard{"KESTRO_DISCARD_SHARD"};
private slots:
    void initTestCase()
    {
        KeyboardNav::install(*qApp);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        if (!m_shard.takesNextRow())
            QSKIP("Run by another shard");
    }
    void cleanup() { settle(); }

    void waysOut_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("changed");
        const QList<QPair<const char*, Way>> ways{
            {"drawer row by Enter", Way::DrawerEnter}, {"drawer row by click", Way::DrawerClick},
            {"title bar menu", Way::TitleBarMenu},     {"back arrow", Way::BackArrow},
            {"sign out", Way::SignOut},                {"close the window", Way::CloseWindow},
        };
        for (const auto& [formName, form] : {QPair<const char*, Form>{"voucher", Form::Voucher}, {"sale", Form::Sale}}) {
            for (const auto& [wayName, way] : ways) {
                for (const bool changed : {true, false}) {
                    QTest::addRow("%s, %s, %s", formName, wayName, changed ? "changed" : "unchanged")
                        << form << way << changed;
                }
            }
        }
    }

    void waysOut()
    {
        QFETCH(Form, form);
        QFETCH(Way, way);
        QFETCH(bool, changed);
        TestEnv env;
        Desk desk(sizeFor(way));
        desk.open(form);
        if (QTest::currentTestFailed())
            return;
        const QString opened = desk.entry->text();
        if (changed)
            desk.type(QStringLiteral("2"));
        const QString typed = desk.entry->text();

        desk.leave(way);
        if (QTest::currentTestFailed())
            return;
        if (!changed) {
            QVERIFY2(!question(&desk.app), "an unchanged form was asked about");
            QTRY_VERIFY(desk.left(way));
            return;
        }
        OverlayHost* asked = nullptr;
        QTRY_VERIFY2((asked = question(&desk.app)), "a changed form was left without asking");
        QVERIFY(!desk.left(way));
        QVERIFY(shownButton(asked, QStringLiteral("discard")));
        // The question takes the focus once it is shown, which a loaded machine may deliver a turn later.
        QTRY_COMPARE(nameOf(focused()), QStringLiteral("QPushButton keepEditing"));
        QCOMPARE(focused()->property("text").toString(), QStringLiteral("Keep editing"));

        // Enter keeps the work.
        typeKeys({{Qt::Key_Return, Qt::NoModifier}});
        QTRY_VERIFY(!question(&desk.app));
        settle();
        desk.stillAtWork(typed);
        QVERIFY(typed != opened);

        // Asked again, "Discard" leaves.
        desk.leave(way);
        QTRY_VERIFY((asked = question(&desk.app)));
        QTest::mouseClick(shownButton(asked, QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(desk.left(way));
    }

    // A picture chosen on a form is a change like a typed entry: every way
    // out asks, "Keep editing" keeps the picture. Choosing the picture the
    // form opened with, or cancelling the choice, changes nothing.
    void chosenPictureAsksOnLeaving_data()
    {
        QTest::addColumn<Pictured>("form");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("choice"); // "another", "the same again" or "cancelled"
        const QList<QPair<const char*, Way>> ways{
            {"back arrow", Way::BackArrow}, {"drawer row", Way::DrawerClick}, {"close the window", Way::CloseWindow}};
        for (const auto& [formName, form] :
             {QPair<const char*, Pictured>{"product", Pictured::Product}, {"firm logo", Pictured::Firm}}) {
            for (const auto& [wayName, way] : ways) {
                QTest::addRow("%s, %s, another picture", formName, wayName) << form << way << "another";
            }
            QTest::addRow("%s, drawer row, the same picture again", formName) << form << Way::DrawerClick
                                                                               << "the same again";
            QTest::addRow("%s, close the window, choice cancelled", formName) << form << Way::CloseWindow << "cancelled";
        }
    }

    void chosenPictureAsksOnLeaving()
    {
        QFETCH(Pictured, form);
        QFETCH(Way, way);
        QFETCH(QString, choice);
        TestEnv env;
        QTemporaryDir pictures;
        const auto pictureFile = [&pictures](const char* name, Qt::GlobalColor colour) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(colour);
            const QString path = pictures.filePath(QString::fromLatin1(name));
            return image.save(path) ? path : QString();
        };
        const QString stored = pictureFile("stored.png", Qt::darkGreen);
        const QString other = pictureFile("other.png", Qt::blue);
        QVERIFY(!stored.isEmpty() && !other.isEmpty());
        std::optional<QString> chosen;
        if (choice == QLatin1String("another"))
            chosen = other;
        else if (choice == QLatin1String("the same again"))
            chosen = stored;
        ImagePicker::setChooserForTests([chosen] { return chosen; });
        const auto restoreChooser = qScopeGuard([] { ImagePicker::setChooserForTests({}); });

        Desk desk;
        // What the form would save as its picture now.
        std::function<QString()> picture;
        QPushButton* box = nullptr;
        if (form == Pictured::Product) {
            const qint64 id = env.insert("products", Row{{"name", "Rice"}, {"unit", "Kg"}, {"image", stored}});
            desk.nav->openTitle(QStringLiteral("Items & Products"));
            settle();
            QPointer<ProductFormScreen> product =
                new ProductFormScreen(env.query("SELECT * FROM products WHERE id = ?", {id}).first());
            desk.form = product.data();
            desk.nav->push(product);
            QTRY_VERIFY_WITH_TIMEOUT(product->frame() && !product->frame()->isLoading(), 10000);
            picture = [product] { return product ? product->state().picture() : QString(); };
            box = product->findChild<QPushButton*>(QStringLiteral("pictureBox"));
        } else {
            const qint64 admin = env.query("SELECT id FROM users ORDER BY id LIMIT 1").first().value("id").toLongLong();
            Preferences::setString(PrefKeys::userId, QString::number(admin));
            env.db([&stored](DatabaseHandle& db) {
                db.updateRows(QStringLiteral("company_profile"), Row{{"logo_url", stored}}, QStringLiteral("id = 1"), {});
            });
            desk.nav->openTitle(QStringLiteral("Firm Profile"));
            QPointer<CompanyProfileScreen> firm = qobject_cast<CompanyProfileScreen*>(desk.nav->top());
            QVERIFY(firm);
            desk.form = firm.data();
            QTRY_COMPARE_WITH_TIMEOUT(firm->logoKind(), FirmProfile::LogoKind::File, 10000);
            QTRY_VERIFY(!firm->frame()->isLoading());
            picture = [firm] { return firm ? firm->profile().logo.value_or(QString()) : QString(); };
            box = firm->findChild<QPushButton*>(QStringLiteral("companyLogo"));
        }
        QVERIFY(box);
        desk.below = desk.nav->count() - 1;
        settle();
        QCOMPARE(picture(), stored);
        QVERIFY(!Navigator::holdsChangedEntries(desk.form));

        QTest::mouseClick(box, Qt::LeftButton);
        settle();
        QCOMPARE(picture(), chosen.value_or(stored));
        desk.leave(way);
        if (QTest::currentTestFailed())
            return;
        if (choice != QLatin1String("another")) {
            QVERIFY2(!question(&desk.app), "an unchanged picture was asked about");
            QTRY_VERIFY(desk.left(way));
            return;
        }
        OverlayHost* asked = nullptr;
        QTRY_VERIFY2((asked = question(&desk.app)), "a chosen picture was left without asking");
        QVERIFY(!desk.left(way));
        // Nothing was typed: the question says what was changed.
        auto* text = asked->findChild<QLabel*>(QStringLiteral("dialogText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("What was changed here has not been saved and will be lost."));
        QCOMPARE(nameOf(focused()), QStringLiteral("QPushButton keepEditing"));

        // Enter keeps the picture chosen.
        typeKeys({{Qt::Key_Return, Qt::NoModifier}});
        QTRY_VERIFY(!question(&desk.app));
        settle();
        QVERIFY(desk.app.isVisible());
        QCOMPARE(desk.nav->top(), desk.form.data());
        QCOMPARE(picture(), other);

        // Asked again, "Discard" leaves.
        desk.leave(way);
        QTRY_VERIFY((asked = question(&desk.app)));
        QTest::mouseClick(shownButton(asked, QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(desk.left(way));
    }

    // Changed and changed back is unchanged: nothing to ask.
    void changedBackLeavesWithoutAsking_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<bool>("aRow");
        QTest::addRow("voucher, typed and rubbed out") << Form::Voucher << false;
        QTest::addRow("sale, typed and rubbed out") << Form::Sale << false;
        QTest::addRow("sale, a line added and removed") << Form::Sale << true;
    }

    void changedBackLeavesWithoutAsking()
    {
        QFETCH(Form, form);
        QFETCH(bool, aRow);
        TestEnv env;
        Desk desk;
        desk.open(form);
        if (QTest::currentTestFailed())
            return;
        if (aRow) {
            auto* items = desk.form->findChild<ItemRowsEditor*>();
            QVERIFY(items);
            const int rows = items->rowCount();
            QTest::mouseClick(items->addItemButton(), Qt::LeftButton);
            QTRY_COMPARE(items->rowCount(), rows + 1);
            QVERIFY(Navigator::holdsChangedEntries(desk.form));
            // The new line's remove button: its card carries the line's index.
            QAbstractButton* remove = nullptr;
            for (auto* b : desk.form->findChildren<QAbstractButton*>(QStringLiteral("removeItem"))) {
                for (QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
                    if (p->objectName() == QLatin1String("itemRow")) {
                        if (p->property("row").toInt() == rows)
                            remove = b;
                        break;
                    }
                }
            }
            QVERIFY(remove);
            QTest::mouseClick(remove, Qt::LeftButton);
            QTRY_COMPARE(items->rowCount(), rows);
        } else {
            desk.type(QStringLiteral("27"));
            QVERIFY(Navigator::holdsChangedEntries(desk.form));
            QTest::keyClick(desk.entry, Qt::Key_Backspace);
            QTest::keyClick(desk.entry, Qt::Key_Backspace);
        }
        QVERIFY(!Navigator::holdsChangedEntries(desk.form));
        desk.leave(Way::BackArrow);
        QVERIFY(!question(&desk.app));
        QTRY_VERIFY(desk.left(Way::BackArrow));
    }

    // Shift+Tab undoes a Tab: from the drawer row that Tab reached, back to the form's last control.
    void shiftTabGoesBackToTheForm_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addRow("voucher") << Form::Voucher;
        QTest::addRow("sale") << Form::Sale;
    }

    void shiftTabGoesBackToTheForm()
    {
        QFETCH(Form, form);
        TestEnv env;
        Desk desk;
        desk.open(form);
        if (QTest::currentTestFailed())
            return;
        desk.type(QStringLiteral("2"));
        QWidget* last = desk.lastControl();
        QVERIFY(last);
        last->setFocus(Qt::TabFocusReason);
        typeKeys({{Qt::Key_Tab, Qt::NoModifier}});
        QTRY_VERIFY(focused() != last);
        AppDrawer* drawer = shownDrawer(&desk.app);
        QVERIFY(drawer);
        QVERIFY2(drawer->isAncestorOf(focused()), qPrintable(nameOf(focused())));
        QCOMPARE(focused()->property("menuTitle").toString(), desk.formRow());
        QCOMPARE(desk.formRow(), form == Form::Voucher ? QStringLiteral("All Vouchers") : QStringLiteral("Sales (Bikri)"));

        typeKeys({{Qt::Key_Backtab, Qt::ShiftModifier}});
        QTRY_COMPARE(nameOf(focused()), nameOf(last));
        QCOMPARE(focused(), last);
        QCOMPARE(desk.nav->top(), desk.form.data());
    }

    // The keys that undo a stray Tab never throw the work away. From the
    // form's last control Tab reaches the drawer row and Enter there asks;
    // Tab and Shift+Tab in the question stay on "Keep editing", so the Enter
    // after them keeps the work. Kept, the focus is on the row again, and
    // Shift+Tab from it goes back to the form's last control, as it does when
    // no question came in between.
    void reflexKeysKeepTheWork_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<int>("voucherLines");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        // Where the focus ends: the form's last control, else the drawer row.
        QTest::addColumn<bool>("backInTheForm");
        struct Shape {
            const char* name;
            Form form;
            int voucherLines;
        };
        const Shape forms[]{{"sale", Form::Sale, 0}, {"product", Form::Product, 0}, {"voucher of 15 lines", Form::Voucher, 15}};
        const QPair<const char*, bool> sequences[]{
            {"Tab Enter Shift+Tab Enter", false},
            {"Tab Enter Enter Shift+Tab", true},
            {"Tab Enter Shift+Tab Tab Enter Shift+Tab", true},
        };
        for (const Shape& f : forms) {
            for (const auto& [keys, back] : sequences)
                QTest::addRow("%s: %s", f.name, keys) << f.form << f.voucherLines << QString::fromLatin1(keys) << 0 << back;
        }
        for (const int gap : {100, 250, 600}) {
            QTest::addRow("sale: Tab Enter Shift+Tab Enter Shift+Tab, %d ms apart", gap)
                << Form::Sale << 0 << QStringLiteral("Tab Enter Shift+Tab Enter Shift+Tab") << gap << true;
        }
    }

    void reflexKeysKeepTheWork()
    {
        QFETCH(Form, form);
        QFETCH(int, voucherLines);
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        QFETCH(bool, backInTheForm);
        TestEnv env;
        Desk desk;
        desk.open(form, voucherLines);
        if (QTest::currentTestFailed())
            return;
        desk.type(QStringLiteral("2"));
        const QString typed = desk.entry->text();
        const QPointer<QWidget> last = desk.lastControl();
        QVERIFY(last);
        last->setFocus(Qt::TabFocusReason);

        const QPointer<QTimer> hands = typeKeys(keysOf(keys), gapMs);
        QTRY_VERIFY_WITH_TIMEOUT(!hands, 10000);
        settle();
        QVERIFY2(!question(&desk.app), "the question is still open");
        desk.stillAtWork(typed);
        if (QTest::currentTestFailed())
            return;
        if (auto* voucher = qobject_cast<VoucherFormScreen*>(desk.form.data()))
            QCOMPARE(voucher->lines().size(), voucherLines);
        if (backInTheForm) {
            QCOMPARE(nameOf(focused()), nameOf(last));
            QCOMPARE(focused(), last.data());
        } else {
            AppDrawer* drawer = shownDrawer(&desk.app);
            QVERIFY(drawer);
            QVERIFY2(focused() && drawer->isAncestorOf(focused()), qPrintable(nameOf(focused())));
            QCOMPARE(focused()->property("menuTitle").toString(), Desk::registerOf(form));
        }
    }

    // The terminal's cart is a sale being typed: leaving it with lines asks, an empty one goes.
    // Left as the catalogue is shown, the question keeps the focus past the
    // moment the till would give it to its search.
    void posCartAsksOnLeaving_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("atLoad");
        QTest::addRow("a line in the cart") << true << false;
        QTest::addRow("an empty cart") << false << false;
        QTest::addRow("a line in the cart, left as it loads") << true << true;
    }

    void posCartAsksOnLeaving()
    {
        QFETCH(bool, filled);
        QFETCH(bool, atLoad);
        TestEnv env;
        env.insert("products", Row{{"name", "Rice"}, {"sale_price", 50.0}, {"is_active", 1}});
        Desk desk;
        QPointer<PosTerminalScreen> terminal;
        if (atLoad) {
            terminal = desk.openTerminal(filled, [&desk] { desk.leave(Way::BackArrow); });
        } else {
            terminal = desk.openTerminal(filled);
            desk.leave(Way::BackArrow);
        }
        QVERIFY(terminal && !terminal->state().isLoading);
        if (!filled) {
            QVERIFY(!question(&desk.app));
            QTRY_VERIFY(!terminal || !desk.nav->screens().contains(terminal.data()));
            return;
        }
        OverlayHost* asked = nullptr;
        QTRY_VERIFY2((asked = question(&desk.app)), "a filled cart was left without asking");
        if (atLoad) {
            // Past the till's 300 ms focus after its catalogue.
            QTest::qWait(400);
            QCOMPARE(question(&desk.app), asked);
        }
        QCOMPARE(nameOf(focused()), QStringLiteral("QPushButton keepEditing"));
        typeKeys({{Qt::Key_Return, Qt::NoModifier}});
        QTRY_VERIFY(!question(&desk.app));
        QCOMPARE(desk.nav->top(), terminal.data());
        QCOMPARE(terminal->state().cart.lines.size(), 1);

        desk.leave(Way::BackArrow);
        QTRY_VERIFY((asked = question(&desk.app)));
        QTest::mouseClick(shownButton(asked, QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(!terminal || !desk.nav->screens().contains(terminal.data()));
    }

    // The terminal's clear button is one Shift+Tab from the search. Emptying a
    // cart that holds lines asks first, "Keep cart" holding the focus, so the
    // reflex keys keep the sale; "Clear Cart" takes a click or its own key,
    // Alt+C. An empty cart has nothing to lose and clears at once.
    void posClearCart_data()
    {
        QTest::addColumn<bool>("filled");
        // The keys after the Shift+Tab from the search.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("clickClear");
        QTest::addColumn<bool>("emptied");
        QTest::addRow("filled: Enter") << true << "Enter" << false << false;
        QTest::addRow("filled: Enter Shift+Tab Enter") << true << "Enter Shift+Tab Enter" << false << false;
        QTest::addRow("filled: Enter Tab Enter") << true << "Enter Tab Enter" << false << false;
        QTest::addRow("filled: Enter Escape") << true << "Enter Escape" << false << false;
        QTest::addRow("filled: Enter Alt+C") << true << "Enter Alt+C" << false << true;
        QTest::addRow("filled: Enter, a click on Clear Cart") << true << "Enter" << true << true;
        QTest::addRow("empty: Enter") << false << "Enter" << false << true;
    }

    void posClearCart()
    {
        QFETCH(bool, filled);
        QFETCH(QString, keys);
        QFETCH(bool, clickClear);
        QFETCH(bool, emptied);
        TestEnv env;
        env.insert("products", Row{{"name", "Rice"}, {"sale_price", 50.0}, {"is_active", 1}});
        Desk desk;
        QPointer<PosTerminalScreen> terminal = desk.openTerminal(filled);
        QVERIFY(terminal && !terminal->state().isLoading);
        const auto asked = [&desk]() -> OverlayHost* {
            for (auto* host : desk.app.findChildren<OverlayHost*>(QStringLiteral("confirmDialog"))) {
                auto* title = host->findChild<QLabel*>(QStringLiteral("dialogTitle"));
                if (host->isVisible() && title && title->text() == QStringLiteral("Clear Cart?"))
                    return host;
            }
            return nullptr;
        };

        terminal->searchField()->setFocus(Qt::TabFocusReason);
        QPointer<QTimer> hands = typeKeys(keysOf(QStringLiteral("Shift+Tab")));
        QTRY_VERIFY(!hands);
        QCOMPARE(nameOf(focused()), QStringLiteral("QToolButton clearTerminal"));
        hands = typeKeys(keysOf(keys));
        QTRY_VERIFY(!hands);
        settle();
        if (!filled) {
            QVERIFY2(!asked(), "an empty cart asked");
            QVERIFY(terminal->state().cart.lines.isEmpty());
            QCOMPARE(focused(), terminal->searchField());
            return;
        }
        if (OverlayHost* open = asked()) {
            // The reflex Enter asked, with the focus on keeping the cart.
            QCOMPARE(nameOf(focused()), QStringLiteral("QPushButton keepCart"));
            QCOMPARE(terminal->state().cart.lines.size(), 1);
            if (clickClear)
                QTest::mouseClick(shownButton(open, QStringLiteral("clearCart")), Qt::LeftButton);
            else
                typeKeys(keysOf(QStringLiteral("Escape")));
            QTRY_VERIFY(!asked());
            settle();
        }
        QCOMPARE(terminal->state().cart.lines.size(), emptied ? 0 : 1);
        // Kept, the focus is where the question was asked from; emptied, in the search for the next sale.
        QCOMPARE(nameOf(focused()), emptied ? nameOf(terminal->searchField()) : QStringLiteral("QToolButton clearTerminal"));
    }

    // A sheet holding typed entries asks before Escape, its ✕ or the backdrop close it.
    void sheetWaysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("changed");
        for (const char* way : {"escape", "close", "backdrop"}) {
            QTest::addRow("%s, changed", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, unchanged", way) << QString::fromLatin1(way) << false;
        }
    }

    void sheetWaysOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, changed);
        TestEnv env;
        Desk desk;
        QPointer<OverlayHost> sheet = new OverlayHost(desk.nav->top(), {.placement = OverlayHost::Placement::Sheet});
        sheet->setObjectName(QStringLiteral("typedSheet"));
        auto* col = new QVBoxLayout(sheet->panel());
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("close"));
        QObject::connect(close, &QToolButton::clicked, sheet.data(), &QDialog::reject);
        col->addWidget(close);
        auto* note = new QLineEdit(QStringLiteral("Ch-1"));
        note->setObjectName(QStringLiteral("challanController"));
        col->addWidget(note);
        TypedEntries::watch(sheet->panel());
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        if (changed) {
            note->setFocus();
            note->end(false);
            QTest::keyClicks(note, QStringLiteral("7"));
        }
        const auto takeWay = [&] {
            if (way == QLatin1String("escape"))
                typeKeys({{Qt::Key_Escape, Qt::NoModifier}});
            else if (way == QLatin1String("close"))
                QTest::mouseClick(close, Qt::LeftButton);
            else
                QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
            settle();
        };
        takeWay();
        if (!changed) {
            QVERIFY(!question(&desk.app));
            QTRY_VERIFY(!sheet || !sheet->isVisible());
            return;
        }
        OverlayHost* asked = nullptr;
        QTRY_VERIFY2((asked = question(&desk.app)), "a changed sheet closed without asking");
        QVERIFY(sheet && sheet->isVisible());
        const QString typed = note->text();
        QCOMPARE(nameOf(focused()), QStringLiteral("QPushButton keepEditing"));
        typeKeys({{Qt::Key_Return, Qt::NoModifier}});
        QTRY_VERIFY(!question(&desk.app));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(note->text(), typed);
        QVERIFY(typed != QStringLiteral("Ch-1"));

        takeWay();
        QTRY_VERIFY((asked = question(&desk.app)));
        QTest::mouseClick(shownButton(asked, QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(!sheet || !sheet->isVisible());
    }
};

QTEST_MAIN(TestDiscardChanges)
#include "tst_discard_changes.moc"
