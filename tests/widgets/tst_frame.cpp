/*
 * Checks the frame around the pages: the width rules, the title bar, the drawer in its two forms,
 * the floating button and the placeholder page. The width rules are called as plain functions, and
 * the title bar's layout is measured on bars standing alone. The drawer and floating button cases
 * build a ResponsiveLayout, size and show it, then read positions or send mouse events. Where the
 * back arrow matters, pages are pushed on a RootWindow's navigator, because what lies beneath a
 * page decides its leading control. Cases that build a page or a navigator create a TestEnv first,
 * so it is destroyed after them.
 */
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/shell/shell_fixture.h"
#include "widgets/app_drawer.h"
#include "widgets/breakpoints.h"
#include "widgets/custom_app_bar.h"
#include "widgets/placeholder_screen.h"
#include "widgets/responsive_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// Gives null when the widget holds no bar; the placeholder case uses the result directly.
CustomAppBar* barIn(QWidget* w)
{
    return w->findChild<CustomAppBar*>();
}

// The same button serves as back arrow and menu button; leadingKind() tells which one it is.
QToolButton* leading(CustomAppBar* bar)
{
    return bar->findChild<QToolButton*>(QStringLiteral("leadingButton"));
}

// A page framed the way registers frame themselves.
ResponsiveLayout* framedPage(const QString& route, CustomAppBar* bar = nullptr, QWidget* fab = nullptr)
{
    auto* body = new QLabel(QStringLiteral("body"));
    body->setObjectName(QStringLiteral("pageBody"));
    // A caller's own bar or button is handed over here; the tests delete only the page, or leave
    // it to the navigator.
    return new ResponsiveLayout(body, route, bar ? bar : new CustomAppBar(QStringLiteral("Page")), fab);
}
} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void widthRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("expected");
        // Comparisons such as >= are false for NaN, so a width that is not a number must come out
        // as mobile. A rule written as "not less than 900" would get this row wrong.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("shell 900 desktop") << "shell" << 900.0 << true;
        // The fraction matters: 899.5 rounded to a whole number would be 900 and count as desktop.
        // The 849.9 row guards the sidebar rule in the same way.
        QTest::newRow("shell 899.5 mobile") << "shell" << 899.5 << false;
        QTest::newRow("shell 1280 desktop") << "shell" << 1280.0 << true;
        QTest::newRow("shell not a number mobile") << "shell" << nan << false;
        QTest::newRow("frame 850 sidebar") << "sidebar" << 850.0 << true;
        QTest::newRow("frame 849 overlay") << "sidebar" << 849.0 << false;
        QTest::newRow("frame 849.9 overlay") << "sidebar" << 849.9 << false;
        QTest::newRow("pick-list 800 dialog") << "picker" << 800.0 << true;
        QTest::newRow("pick-list 799 sheet") << "picker" << 799.0 << false;
        // The sign-in limit is exclusive while the pick-list limit is inclusive, so at exactly 800
        // the two rules give opposite answers.
        QTest::newRow("sign-in 800 no branding") << "branding" << 800.0 << false;
        QTest::newRow("sign-in 801 branding") << "branding" << 801.0 << true;
    }
    void widthRules()
    {
        QFETCH(QString, rule);
        QFETCH(double, width);
        QFETCH(bool, expected);
        bool actual = false;
        // The last branch takes whatever name is left, so a misspelt rule in the data would
        // silently be tested as "branding".
        if (rule == QLatin1String("shell"))
            actual = Breakpoints::isDesktopShell(width);
        else if (rule == QLatin1String("sidebar"))
            actual = Breakpoints::hasSidebar(width);
        else if (rule == QLatin1String("picker"))
            actual = Breakpoints::isDesktopPicker(width);
        else
            actual = Breakpoints::showsLoginBranding(width);
        QCOMPARE(actual, expected);
    }

    void subtitleInCapitalsAboveTitleAtLeadingEdge()
    {
        CustomAppBar bar(QStringLiteral("Trial Balance"), QStringLiteral("Financial reports"));
        // Sized and shown first, because the layout has to run before positions mean anything.
        bar.resize(800, 56);
        bar.show();
        auto* sub = bar.findChild<QLabel*>(QStringLiteral("appBarSubtitle"));
        auto* title = bar.findChild<QLabel*>(QStringLiteral("appBarTitle"));
        QVERIFY(sub && title);
        // The label's text itself is in capitals, not just its drawing, though the bar was given
        // "Financial reports".
        QCOMPARE(sub->text(), QStringLiteral("FINANCIAL REPORTS"));
        QCOMPARE(title->text(), QStringLiteral("Trial Balance"));
        // mapTo brings both labels into the bar's coordinates, so the comparison holds whatever
        // their parents are.
        QVERIFY(sub->mapTo(&bar, QPoint()).y() < title->mapTo(&bar, QPoint()).y());
        QCOMPARE(sub->mapTo(&bar, QPoint()).x(), title->mapTo(&bar, QPoint()).x());
        // At the leading edge, far from the centre.
        QVERIFY(bar.titleBlock()->x() < 100);
        QCOMPARE(bar.height(), 56);
    }

    // The title has to sit in the middle of the whole bar, not of the space left over, so each mix
    // of back arrow and action is tried.
    void titleWithoutSubtitleIsCentred_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("withBack");
        QTest::newRow("bare") << false << false;
        QTest::newRow("action") << true << false;
        QTest::newRow("back arrow") << false << true;
        QTest::newRow("back arrow and action") << true << true;
    }
    void titleWithoutSubtitleIsCentred()
    {
        QFETCH(bool, withAction);
        QFETCH(bool, withBack);
        CustomAppBar bar(QStringLiteral("Kestro ERP"), {}, withBack,
                         withAction ? new QPushButton(QStringLiteral("Add")) : nullptr);
        bar.resize(900, 56);
        bar.show();
        QVERIFY(!bar.findChild<QLabel*>(QStringLiteral("appBarSubtitle")));
        const QRect block = bar.titleBlock()->geometry();
        // QRect::center() rounds down: a block 100 wide at x 400 has its centre at 449, one off
        // the bar's 450. Hence the tolerance of one pixel.
        QVERIFY(qAbs(block.center().x() - bar.width() / 2) <= 1);
    }

    void trailingControlIsOnlyTheAction()
    {
        CustomAppBar plain(QStringLiteral("Page"));
        // Collects the bar's direct children other than the title block and the leading button, so
        // a stray extra control would show up in the list.
        const auto extras = [](CustomAppBar& bar) {
            QList<QWidget*> out;
            for (QWidget* w : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (w != bar.titleBlock() && w->objectName() != QLatin1String("leadingButton"))
                    out << w;
            }
            return out;
        };
        QVERIFY(extras(plain).isEmpty());
        auto* action = new QPushButton(QStringLiteral("Export"));
        CustomAppBar withAction(QStringLiteral("Page"), {}, false, action);
        withAction.resize(800, 56);
        withAction.show();
        // Exactly the given widget, with nothing added around it or beside it.
        QCOMPARE(extras(withAction), QList<QWidget*>{action});
        // Trailing: at the far end of the bar.
        QVERIFY(action->geometry().right() > 700);
    }

    void backArrowClosesTheTopScreen()
    {
        TestEnv env;
        RootWindow root;
        // A screen beneath is needed: two pushes, so the arrow's single pop leaves a count of 1.
        root.nav->push(new QWidget);
        auto* page = new QWidget;
        auto* bar = new CustomAppBar(QStringLiteral("Form"), {}, true, nullptr, page);
        root.nav->push(page);
        QCOMPARE(bar->leadingKind(), QStringLiteral("back"));
        // The button has to be on screen before the click, and showing a pushed page may take a
        // turn of the event loop.
        QTRY_VERIFY(leading(bar)->isVisible());
        QTest::mouseClick(leading(bar), Qt::LeftButton);
        QCOMPARE(root.nav->count(), 1);
    }

    void automaticLeadingControl()
    {
        TestEnv env;
        RootWindow root;
        auto* bottom = new QWidget;
        // Both bars are built without asking for a back arrow, so the navigator's stack alone
        // decides what they show.
        auto* bottomBar = new CustomAppBar(QStringLiteral("Bottom"), {}, false, nullptr, bottom);
        root.nav->push(bottom);
        auto* top = new QWidget;
        auto* topBar = new CustomAppBar(QStringLiteral("Top"), {}, false, nullptr, top);
        root.nav->push(top);
        // Read after the second push: a screen lying on top does not give the bottom one a back
        // arrow.
        QCOMPARE(bottomBar->leadingKind(), QStringLiteral("none"));
        QCOMPARE(topBar->leadingKind(), QStringLiteral("back"));
        QTRY_VERIFY(leading(topBar)->isVisible());
    }

    void sidebarFromExactly850_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("850") << 850 << true;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("849") << 849 << false;
        QTest::newRow("400") << 400 << false;
    }
    void sidebarFromExactly850()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        TestEnv env;
        // The page has no parent, so the pointer owns it. Declared after env, it is destroyed
        // before it.
        std::unique_ptr<ResponsiveLayout> page(framedPage(QStringLiteral("Trial Balance")));
        page->resize(width, 700);
        page->show();
        QCOMPARE(page->hasSidebar(), sidebar);
        // Exactly one of the two drawers exists at a given width.
        QCOMPARE(page->overlayDrawer() != nullptr, !sidebar);
        AppDrawer* drawer = sidebar ? page->sidebar() : page->overlayDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->currentRoute(), QStringLiteral("Trial Balance"));
        if (sidebar) {
            QCOMPARE(page->findChild<QWidget*>(QStringLiteral("sidebarBox"))->width(), 260);
            QCOMPARE(page->appBar()->leadingKind(), QStringLiteral("none"));
            // The sidebar takes its 260 pixels from the body. The overlay takes none, so in the
            // narrow case the body starts at 0.
            QVERIFY(page->body()->mapTo(page.get(), QPoint()).x() >= 260);
        } else {
            QCOMPARE(page->appBar()->leadingKind(), QStringLiteral("menu"));
            QVERIFY(!page->isDrawerOpen());
            QCOMPARE(page->body()->mapTo(page.get(), QPoint()).x(), 0);
        }
        settle();
    }

    void menuButtonOpensOverlayAndScrimClosesIt()
    {
        TestEnv env;
        std::unique_ptr<ResponsiveLayout> page(framedPage(QStringLiteral("Payable")));
        // 849 is the widest whole width that still gets the overlay.
        page->resize(849, 700);
        page->show();
        QTest::mouseClick(leading(page->appBar()), Qt::LeftButton);
        QVERIFY(page->isDrawerOpen());
        // At this width the click at x 600 further down lies well clear of the drawer.
        QCOMPARE(page->overlayDrawer()->width(), 260);
        // A tap beside the drawer closes it.
        auto* scrim = page->findChild<QWidget*>(QStringLiteral("drawerScrim"));
        QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(600, 300));
        QVERIFY(!page->isDrawerOpen());
    }

    void ownBackArrowOnNarrowPageAndSwipeOpensDrawer()
    {
        TestEnv env;
        RootWindow root(QSize(849, 700));
        root.nav->push(new QWidget);
        auto* page = framedPage(QStringLiteral("Payable"), new CustomAppBar(QStringLiteral("Form"), {}, true));
        root.nav->push(page);
        // The bar asked for its own back arrow, which wins over the menu button a narrow page
        // would otherwise show. The drawer still exists, and the strip at the edge is the way to
        // open it.
        QCOMPARE(page->appBar()->leadingKind(), QStringLiteral("back"));
        QVERIFY(page->overlayDrawer());
        auto* edge = page->findChild<QWidget*>(QStringLiteral("drawerEdge"));
        QVERIFY(edge && edge->isVisible());
        // A short press at the edge is no swipe.
        QTest::mousePress(edge, Qt::LeftButton, {}, QPoint(3, 100));
        QTest::mouseRelease(edge, Qt::LeftButton, {}, QPoint(6, 100));
        QVERIFY(!page->isDrawerOpen());
        // A travel of 87 pixels, against 3 in the press above. No move events are sent in between,
        // so the press and release positions alone must be enough to count as a swipe.
        QTest::mousePress(edge, Qt::LeftButton, {}, QPoint(3, 100));
        QTest::mouseRelease(edge, Qt::LeftButton, {}, QPoint(90, 100));
        QVERIFY(page->isDrawerOpen());
        settle();
    }

    void crossing850BuildsANewDrawer()
    {
        TestEnv env;
        std::unique_ptr<ResponsiveLayout> page(framedPage(QStringLiteral("Receivables")));
        page->resize(1000, 700);
        page->show();
        // Turns null when the drawer is deleted, which is how the test learns that the old one is
        // really gone and not merely hidden.
        QPointer<AppDrawer> sidebar = page->sidebar();
        QVERIFY(sidebar);
        page->resize(849, 700);
        // Checked without waiting: the switch has to happen during the resize itself.
        QVERIFY(!page->hasSidebar());
        QVERIFY(page->overlayDrawer());
        QVERIFY(page->overlayDrawer() != sidebar.data());
        // The new drawer must be told the page's route again, or it would lose the mark on the
        // current entry.
        QCOMPARE(page->overlayDrawer()->currentRoute(), QStringLiteral("Receivables"));
        // Only the deletion of the old drawer is allowed to come later, through the event loop.
        QTRY_VERIFY(!sidebar);
        page->resize(850, 700);
        QVERIFY(page->hasSidebar());
        QCOMPARE(page->sidebar()->currentRoute(), QStringLiteral("Receivables"));
        settle();
    }

    void floatingButtonAtBottomRight_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("sidebar") << 1200;
        QTest::newRow("overlay") << 700;
    }
    void floatingButtonAtBottomRight()
    {
        QFETCH(int, width);
        TestEnv env;
        auto* fab = new QPushButton(QStringLiteral("+ New"));
        std::unique_ptr<ResponsiveLayout> page(framedPage(QStringLiteral("Quotations"), nullptr, fab));
        page->resize(width, 700);
        page->show();
        QCOMPARE(page->floatingActionButton(), fab);
        QVERIFY(fab->isVisible());
        // QRect::right() is the last pixel inside, hence the extra 1. At a width of 1200 with a
        // margin of 16 it is 1183, and the bottom at a height of 700 is 683.
        QCOMPARE(fab->geometry().right(), width - 16 - 1);
        QCOMPARE(fab->geometry().bottom(), 700 - 16 - 1);
        settle();
    }

    void floatingButtonRisesAboveANotice()
    {
        TestEnv env;
        auto* fab = new QPushButton(QStringLiteral("+ New"));
        std::unique_ptr<ResponsiveLayout> page(framedPage(QStringLiteral("Quotations"), nullptr, fab));
        page->resize(1200, 700);
        page->show();
        // Taken before the notice appears, to show later that the button moves only up and not
        // sideways.
        const QRect resting = fab->geometry();
        Notice::show(page.get(), QStringLiteral("Saved"), NoticeKind::Success, 200);
        // Only direct children are searched, so the notice must belong to the page itself and its
        // geometry is in the page's coordinates.
        auto* notice = page->findChild<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly);
        QVERIFY(notice && notice->isVisible());
        // Above the notice, never over it, and still at the right edge.
        QVERIFY(fab->geometry().bottom() < notice->geometry().top());
        QCOMPARE(fab->geometry().right(), resting.right());
        // It follows the notice when the window resizes, and comes back down once it goes.
        page->resize(1000, 600);
        QVERIFY(fab->geometry().bottom() < notice->geometry().top());
        // Nothing here dismisses the notice; the wait lasts until it goes by itself. The button
        // then rests at 583, measured from the new height of 600 and not from the old 700.
        QTRY_COMPARE(fab->geometry().bottom(), 600 - 16 - 1);
        settle();
    }

    void placeholderPage()
    {
        TestEnv env;
        RootWindow root;
        // Without a screen beneath, the placeholder's bar would have no back arrow to check.
        root.nav->push(new QWidget);
        auto* page = new PlaceholderScreen(QStringLiteral("Stock Journal"));
        root.nav->push(page);
        QCOMPARE(barIn(page)->title(), QStringLiteral("Stock Journal"));
        QCOMPARE(barIn(page)->leadingKind(), QStringLiteral("back"));
        auto* text = page->findChild<QLabel*>(QStringLiteral("placeholderText"));
        // The title and the notice text share one label, split by a line break.
        QCOMPARE(text->text(), QStringLiteral("Stock Journal\nComing Soon"));
        QCOMPARE(text->font().pixelSize(), 20);
        // Alignment is a set of flags, so the horizontal one is tested by itself and a vertical
        // one may be set beside it.
        QVERIFY(text->alignment() & Qt::AlignHCenter);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("placeholderBadge"))->text(),
                 QStringLiteral("Not available yet"));
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
