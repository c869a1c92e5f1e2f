// On a screen's free area, however short, the window fits it and every
// page's save button, totals and New button are whole and in reach.

#include "support/narrow_fit.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "tools/gallery/gallery.h"

#include "app/my_app.h"
#include "platform/secret_store.h"
#include "services/preferences.h"
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

const GalleryEntry* entryNamed(const QString& name)
{
    for (const GalleryEntry& e : galleryEntries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

void signInAsAdministrator()
{
    Preferences::setString(QString::fromLatin1(PrefKeys::token), QStringLiteral("standalone_mode_sign_in_tag"));
    Preferences::setString(QString::fromLatin1(PrefKeys::name), QStringLiteral("Admin"));
    Preferences::setString(QString::fromLatin1(PrefKeys::role), QStringLiteral("Administrator"));
    Preferences::setString(QString::fromLatin1(PrefKeys::tenantId), QStringLiteral("1"));
    Preferences::setString(QString::fromLatin1(PrefKeys::userId), QStringLiteral("1"));
}

// The entry's screen over a blank page, in a window fitted to `area` as the
// program fits its own, settled (and driven as the gallery drives it).
bool showFitted(const GalleryEntry* e, TestEnv& env, RootWindow& root, const QRect& area, QString* why)
{
    SecretStore::setUseKeychain(false);
    SecretStore::setKeyFilePathForTests(env.dir() + QStringLiteral("/credentials.key"));
    if (e->seed)
        env.db([e](DatabaseHandle& h) { e->seed(h); });
    MyApp::fitOn(&root.window, area);
    root.nav->push(new QWidget);
    root.nav->push(e->make());
    if (!gallerySettle(&root.window, 20000, why))
        return false;
    if (e->prepare) {
        e->prepare(root.nav->currentWidget());
        return gallerySettle(&root.window, 20000, why);
    }
    return true;
}

// The visible push button of `text` (found by its name, as a button's "&"
// reads "&&"), or, for an empty text, the page's New button.
QPushButton* buttonIn(const QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisible())
            continue;
        if (text.isEmpty() ? b->property("registerNewButton").toBool()
                           : b->objectName() == Dialogs::objectNameFor(text))
            return b;
    }
    return nullptr;
}

// Scrolls every page holding `w` until it is in view, as the clerk would.
void scrollTo(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(p))
            scroll->ensureWidgetVisible(w, 0, 0);
    }
}

// Why `w` is not shown whole in its window: cut by a parent, by the
// window's edge, or squeezed below its least size. Empty when whole.
QString notWhole(const QWidget* w)
{
    if (!w->isVisible())
        return QStringLiteral("hidden");
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    if (w->height() < least.height() || w->width() < least.width())
        return QStringLiteral("squeezed to %1x%2 of %3x%4")
            .arg(w->width())
            .arg(w->height())
            .arg(least.width())
            .arg(least.height());
    QRect shown = w->rect();
    const QWidget* child = w;
    for (const QWidget* p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        shown.translate(child->pos());
        shown &= p->rect();
        if (p->isWindow())
            break;
    }
    const QRect whole(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    if (shown != whole)
        return QStringLiteral("%1 px of %2 in view").arg(shown.height()).arg(whole.height());
    return {};
}

} // namespace

class ShortScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    // What the window takes of a free area: all of it where it is less than
    // 1024 x 768, and 1024 x 768 at least where it holds that.
    void windowFitsTheFreeArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("opening");
        QTest::newRow("1280x720") << QRect(0, 0, 1280, 720) << QSize(1024, 720) << QSize(1280, 720);
        QTest::newRow("1366x768, panel below") << QRect(0, 0, 1366, 728) << QSize(1024, 728) << QSize(1280, 728);
        QTest::newRow("1366x768, panels taking 38") << QRect(0, 30, 1366, 730) << QSize(1024, 730) << QSize(1280, 730);
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << QSize(1024, 768) << QSize(1280, 768);
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QSize(1024, 768) << QSize(1024, 768);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040) << QSize(1024, 768) << QSize(1280, 768);
        QTest::newRow("800x600, second screen") << QRect(1920, 0, 800, 600) << QSize(800, 600) << QSize(800, 600);
    }
    void windowFitsTheFreeArea()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, least);
        QFETCH(QSize, opening);
        QCOMPARE(MyApp::leastSizeOn(area), least);
        QCOMPARE(MyApp::openingSizeOn(area), opening);
        QWidget window;
        MyApp::fitOn(&window, area);
        QCOMPARE(window.minimumSize(), least);
        QCOMPARE(window.size(), opening);
        QVERIFY(area.contains(window.frameGeometry()));
        // A frame (a title bar) comes out of the room before the least size.
        const QMargins frame(1, 30, 1, 1);
        const QSize framed = MyApp::openingSizeOn(area, frame);
        QVERIFY(QRect(MyApp::placementOn(framed.grownBy(frame), area), framed.grownBy(frame)).height() <= area.height());
        QVERIFY(MyApp::leastSizeOn(area, frame).height() <= area.height() - 31);
    }

    // Each screen with a save or a New button, in a window fitted to each
    // free area: the window stays in the area and the button (and the
    // totals beside it) is whole, in view at once or after scrolling its page.
    void saveAndNewAreWhole_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("alsoWhole");
        const QList<QPair<QString, QRect>> areas{{QStringLiteral("1280x720"), QRect(0, 0, 1280, 720)},
                                                {QStringLiteral("1366x728"), QRect(0, 0, 1366, 728)},
                                                {QStringLiteral("1366x768"), QRect(0, 0, 1366, 768)},
                                                {QStringLiteral("1024x768"), QRect(0, 0, 1024, 768)}};
        struct Screen {
            const char* entry;
            const char* button; // empty: the register's New button
            const char* alsoWhole;
        };
        const Screen screens[] = {
            {"sale_form_new", "SAVE INVOICE", "totalsFooter"},
            {"purchase_form_new", "SAVE BILL", "totalsFooter"},
            {"return_form_new", "SAVE NOTE", "totalsFooter"},
            {"quotation_form_new", "SAVE QUOTATION", "totalsFooter"},
            {"order_form_new", "SAVE ORDER", "totalsFooter"},
            {"challan_form_new", "SAVE CHALLAN", "totalsFooter"},
            {"pos_terminal", "CONFIRM & PRINT", "grandTotal"},
            {"hr_attendance", "SAVE ATTENDANCE", ""},
            {"cheque_form_new", "SAVE CHEQUE", ""},
            {"product_form_new", "SAVE PRODUCT", ""},
            {"account_form_new", "SAVE LEDGER", ""},
            {"hr_employee_form_new", "SAVE EMPLOYEE", ""},
            {"weighbridge_form_new", "SAVE SLIP", ""},
            {"sales_register", "", ""},
            {"purchases_register", "", ""},
            {"quotations_register", "", ""},
            {"accounts", "", ""},
            {"products", "", ""},
            {"cheques", "", ""},
            {"vouchers", "", ""},
            {"hr_employees", "", ""},
            {"transfers", "", ""},
            {"weighbridge", "", ""},
        };
        for (const auto& [areaName, rect] : areas) {
            for (const Screen& s : screens)
                QTest::addRow("%s, %s", qPrintable(areaName), s.entry)
                    << rect << QString::fromLatin1(s.entry) << QString::fromUtf8(s.button)
                    << QString::fromLatin1(s.alsoWhole);
        }
    }
    void saveAndNewAreWhole()
    {
        QFETCH(QRect, area);
        QFETCH(QString, entry);
        QFETCH(QString, button);
        QFETCH(QString, alsoWhole);
        const GalleryEntry* e = entryNamed(entry);
        QVERIFY(e);
        TestEnv env;
        signInAsAdministrator();
        const NarrowFit::Themed themed;
        RootWindow root(QSize(1280, 720));
        QString why;
        QVERIFY2(showFitted(e, env, root, area, &why), qPrintable(why));

        QPushButton* b = buttonIn(&root.window, button);
        QVERIFY2(b, qPrintable(QStringLiteral("no button %1").arg(button)));
        scrollTo(b);
        settle();
        const QString cut = notWhole(b);
        QVERIFY2(cut.isEmpty(), qPrintable(b->text() + QStringLiteral(": ") + cut));
        // And inside the free area, where the window stands.
        const QRect outer = root.window.frameGeometry();
        const QRect inner = root.window.geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        const QPoint windowAt = MyApp::placementOn(outer.size(), area) + QPoint(frame.left(), frame.top());
        const auto outside = [&](const QWidget* w) {
            const QRect onScreen(w->mapTo(&root.window, QPoint(0, 0)) + windowAt, w->size());
            return area.contains(onScreen) ? QString()
                                           : QStringLiteral("%1 of %2 px inside the area")
                                                 .arg((onScreen & area).height())
                                                 .arg(onScreen.height());
        };
        QVERIFY2(outside(b).isEmpty(), qPrintable(b->text() + QStringLiteral(": ") + outside(b)));
        if (!alsoWhole.isEmpty()) {
            QWidget* other = nullptr;
            for (QWidget* w : root.window.findChildren<QWidget*>(alsoWhole)) {
                if (w->isVisible())
                    other = w;
            }
            QVERIFY2(other, qPrintable(alsoWhole));
            scrollTo(other);
            const QString otherCut = notWhole(other) + outside(other);
            QVERIFY2(otherCut.isEmpty(), qPrintable(alsoWhole + QStringLiteral(": ") + otherCut));
        }

        // The window is the size it was given, in the area: no page holds it open wider or taller.
        QCOMPARE(root.window.size(), MyApp::openingSizeOn(area, frame));
        QVERIFY(area.contains(QRect(MyApp::placementOn(outer.size(), area), outer.size())));
        const QSize pageLeast = root.window.minimumSizeHint().grownBy(frame);
        QVERIFY2(pageLeast.height() <= area.height() && pageLeast.width() <= area.width(),
                 qPrintable(QStringLiteral("the page needs %1x%2").arg(pageLeast.width()).arg(pageLeast.height())));
    }

    // Where the window holds the whole form, the form does not scroll.
    void formsNeedNoScrollAtTheLeastHeight_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QSize>("window");
        QTest::newRow("cheque form, 1024x768") << QStringLiteral("cheque_form_new") << QSize(1024, 768);
        QTest::newRow("cheque form, 1280x768") << QStringLiteral("cheque_form_new") << QSize(1280, 768);
        QTest::newRow("stored cheque, 1024x768") << QStringLiteral("cheque_form_edit") << QSize(1024, 768);
    }
    void formsNeedNoScrollAtTheLeastHeight()
    {
        QFETCH(QString, entry);
        QFETCH(QSize, window);
        const GalleryEntry* e = entryNamed(entry);
        QVERIFY(e);
        TestEnv env;
        signInAsAdministrator();
        const NarrowFit::Themed themed;
        RootWindow root(window);
        QString why;
        QVERIFY2(showFitted(e, env, root, QRect(QPoint(0, 0), root.window.frameGeometry().size()), &why),
                 qPrintable(why));
        QCOMPARE(root.window.size(), window);
        QScrollArea* scroll = nullptr;
        for (QScrollArea* s : root.window.findChildren<QScrollArea*>(QStringLiteral("formScroll"))) {
            if (s->isVisible())
                scroll = s;
        }
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(ShortScreenFitTest)
#include "tst_short_screen_fit.moc"
