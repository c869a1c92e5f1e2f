/*
 * Builds the main shell in one of two forms, chosen by width: a desktop shell with a header and
 * either a top menu or a sidebar, or a mobile shell with an app bar, a drawer and a bottom bar. A
 * change of form, layout mode or mobile page goes through build(), which throws the old widget
 * tree away and makes a new one from m_desktop and m_state. What must outlive a rebuild therefore
 * belongs in those two, not in the widgets. Screens picked from the top menu are pushed on the
 * navigator and leave the shell's own content alone.
 */
#include "views/core/main_layout.h"

#include "services/admin/admin_access.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/screen_catalogue.h"
#include "ui/theme.h"
#include "views/admin/company_profile_screen.h"
#include "views/core/home_screen.h"
#include "views/masters/accounts_screen.h"
#include "widgets/app_drawer.h"
#include "widgets/breakpoints.h"
#include "widgets/custom_app_bar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Keeps a drop-down menu inside its window: one that would pass the
// window's right edge opens further left.
class MenuInWindow : public QObject {
public:
    using QObject::QObject;

protected:
    // Acts on Show, when the menu already has its position, and moves it left by the overshoot.
    // With the window ending at x = 1000 and a menu whose right() is 1049, over is 1050 - 1000 =
    // 50. The + 1 is needed because right() names the last pixel inside the rectangle. A menu
    // without a parent widget is left where it is.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show) {
            if (QWidget* window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr) {
                const int right = window->mapToGlobal(QPoint(window->width(), 0)).x();
                const int over = menu->geometry().right() + 1 - right;
                if (over > 0)
                    menu->move(menu->x() - over, menu->y());
            }
        }
        // The event is passed on even after a move, so the menu still handles its own Show.
        return QObject::eventFilter(watched, event);
    }
};
const QString kDashboard = QStringLiteral("Dashboard");

// Returns a page without a parent; whoever calls the factory has to give it one.
QWidget* tradePlaceholder()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tradePage"));
    auto* lay = new QVBoxLayout(page);
    auto* text = new QLabel(QStringLiteral("Trade Screen Coming Soon"), page);
    text->setObjectName(QStringLiteral("tradePlaceholder"));
    text->setAlignment(Qt::AlignCenter);
    lay->addWidget(text);
    return page;
}

// "&" marks a mnemonic in menu texts; the titles mean the character itself.
QString menuText(QString title)
{
    // Works on its own copy, so "A & B" comes back as "A && B" while the caller's title stays as
    // it was.
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

// ---- state -----------------------------------------------------------------

const QList<MainLayoutState::Page>& MainLayoutState::pages()
{
    // A position in this list is what selectedIndex holds and what the bottom bar's buttons pass
    // to selectPage(), so reordering the entries changes which page an index means. The list
    // stores factories, not widgets: a page is made anew each time its factory is called.
    static const QList<Page> list = {
        {QStringLiteral("Home"), QStringLiteral("home"), [] { return static_cast<QWidget*>(new HomeScreen); }},
        {QStringLiteral("Trade"), QStringLiteral("swap_horiz"), [] { return tradePlaceholder(); }},
        {QStringLiteral("Ledgers"), QStringLiteral("menu_book"), [] { return static_cast<QWidget*>(new AccountsScreen); }},
        {QStringLiteral("Profile"), QStringLiteral("person"),
         [] { return static_cast<QWidget*>(new CompanyProfileScreen); }},
    };
    return list;
}

void MainLayoutState::loadLayoutPreference()
{
    // With nothing stored, isTopMenuMode keeps the value it already had.
    if (const auto stored = Preferences::getBool(QString::fromLatin1(PrefKeys::isTopMenuMode)))
        isTopMenuMode = *stored;
}

// Flips the mode first and then stores it; the result tells only whether storing worked, and the
// flip stands either way.
bool MainLayoutState::toggleLayoutMode()
{
    isTopMenuMode = !isTopMenuMode;
    return Preferences::setBool(QString::fromLatin1(PrefKeys::isTopMenuMode), isTopMenuMode);
}

// ---- view ------------------------------------------------------------------

MainLayout::MainLayout(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainLayout"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector limits the background to this widget; a bare rule would be inherited by the
    // children as well.
    setStyleSheet(QStringLiteral("#mainLayout { background: %1; }").arg(Theme::rgba(Theme::background())));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_state.loadLayoutPreference();
    // Until laid out, the window's width is the best guess of ours.
    const Navigator* root = Navigator::root();
    // A wrong guess costs one extra build: resizeEvent() compares m_desktop with the real width
    // and rebuilds if they differ. A missing or zero-width navigator counts as 1280.
    m_desktop = Breakpoints::isDesktopShell(root && root->width() > 0 ? root->width() : 1280);
    build();
}

// Names the mode in force, not the one a click would switch to. The header reads it once while
// being built, so the text changes through a rebuild.
QString MainLayout::modeName() const
{
    return m_state.isTopMenuMode ? QStringLiteral("Top Menu") : QStringLiteral("Sidebar");
}

// Takes down the current shell and leaves the pointers to its parts null, which the other methods
// read as "not in this form". Harmless before the first build, when there is nothing to remove.
void MainLayout::clear()
{
    // The overlay is created with this widget, not m_root, as its parent, so removing m_root would
    // not take it along.
    delete m_overlay;
    m_overlay = nullptr;
    if (m_root) {
        // Deleted later: the click that asked for the rebuild may come from
        // inside. Taken out at once, so nothing finds the old parts meanwhile.
        m_root->hide();
        layout()->removeWidget(m_root);
        m_root->setParent(nullptr);
        m_root->deleteLater();
        m_root = nullptr;
    }
    // These point into the tree just released. Left set, they would dangle once deleteLater()
    // takes effect, and fitMenuBar() would still try to restyle the old bar.
    m_menuBar = nullptr;
    m_menuScroll = nullptr;
    m_menuLookWidths.clear();
    m_sidebarBox = nullptr;
    m_content = nullptr;
    m_appBar = nullptr;
}

// Makes the whole shell again from m_desktop and m_state. Set those first, then call this;
// pointers to parts of the previous shell must not be kept across the call.
void MainLayout::build()
{
    clear();
    m_root = new QWidget(this);
    m_root->setObjectName(m_desktop ? QStringLiteral("desktopShell") : QStringLiteral("mobileShell"));
    // The shell adapts to the width it is given; its parts never push the
    // window wider than that.
    m_root->setMinimumSize(1, 1);
    layout()->addWidget(m_root);
    if (m_desktop)
        buildDesktop();
    else
        buildMobile();
    // Shown now rather than when the layout gets round to it, so a rebuild
    // on a visible shell is complete when this returns.
    m_root->show();
}

// Stacks the header, the optional menu strip with its divider, and the content row. The content is
// a HomeScreen whatever selectedIndex says; the index is kept for the next mobile build.
void MainLayout::buildDesktop()
{
    auto* col = new QVBoxLayout(m_root);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());
    if (m_state.isTopMenuMode) {
        col->addWidget(buildDesktopTopMenuBar());
        auto* line = new QWidget(m_root);
        line->setObjectName(QStringLiteral("menuDivider"));
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::rgba(Theme::divider())));
        col->addWidget(line);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!m_state.isTopMenuMode) {
        auto* box = new SidebarBox(kDashboard, Theme::divider(), m_root);
        m_sidebarBox = box;
        row->addWidget(box);
    }
    m_content = new HomeScreen(m_root);
    // The stretch of 1 gives the content all width the sidebar leaves over.
    row->addWidget(m_content, 1);
    col->addLayout(row, 1);
}

QWidget* MainLayout::buildHeader()
{
    auto* header = Theme::brandGradientBox(m_root);
    header->setObjectName(QStringLiteral("shellHeader"));
    header->setFixedHeight(60);
    auto* shadow = new QGraphicsDropShadowEffect(header);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(Theme::translucent(Brand::shadow, 40));
    header->setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);
    auto* wallet = new QLabel(header);
    wallet->setObjectName(QStringLiteral("walletIcon"));
    wallet->setPixmap(Icons::pixmap(QStringLiteral("account_balance_wallet"), Qt::white, 26));
    wallet->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(wallet);
    auto* title = new QLabel(QStringLiteral("Kestro ERP"), header);
    title->setObjectName(QStringLiteral("shellTitle"));
    title->setStyleSheet(
        QStringLiteral("color: white; font-size: 20px; font-weight: 900; background: transparent;"));
    row->addWidget(title);
    row->addStretch(1);

    auto* pill = new QWidget(header);
    pill->setObjectName(QStringLiteral("layoutSwitch"));
    pill->setProperty("role", QStringLiteral("pill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setFixedHeight(Theme::pillHeight);
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(14, 0, 10, 0);
    pillRow->setSpacing(2);
    auto* label = new QLabel(QStringLiteral("Layout: "), pill);
    label->setObjectName(QStringLiteral("layoutLabel"));
    pillRow->addWidget(label);
    auto* mode = new QPushButton(modeName(), pill);
    mode->setObjectName(QStringLiteral("layoutMode"));
    mode->setCursor(Qt::PointingHandCursor);
    mode->setFlat(true);
    // Reached by Tab, but a click leaves no focus frame behind.
    mode->setFocusPolicy(Qt::TabFocus);
    mode->setStyleSheet(QStringLiteral("QPushButton { font-size: 13px; font-weight: 800; padding: 2px 2px; }"
                                       "QPushButton:hover { text-decoration: underline; }"));
    // The button sits inside the tree that this slot replaces, which is why clear() defers the
    // deletion of m_root.
    connect(mode, &QPushButton::clicked, this, &MainLayout::toggleLayoutMode);
    pillRow->addWidget(mode);
    auto* swap = new QLabel(pill);
    swap->setObjectName(QStringLiteral("swapIcon"));
    swap->setPixmap(Icons::pixmap(QStringLiteral("swap_horiz"), Qt::white, 18));
    pillRow->addWidget(swap);
    row->addWidget(pill, 0, Qt::AlignVCenter);
    return header;
}

// Builds the strip in three steps: fill the menus from the catalogue, measure the bar in each
// look, then apply the look that fits. The measuring needs the finished menus, since the captions
// decide the widths.
QWidget* MainLayout::buildDesktopTopMenuBar()
{
    auto* scroll = new QScrollArea(m_root);
    scroll->setObjectName(QStringLiteral("menuBarScroll"));
    // Lets the strip grow to the full width of the shell. It still can't get narrower than the
    // bar's minimum width, and that is when the sideways scrollbar appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAttribute(Qt::WA_StyledBackground);
    scroll->setStyleSheet(QStringLiteral("#menuBarScroll, #menuBarStrip { background: %1; }")
                              .arg(Theme::rgba(Theme::surface())));

    auto* strip = new QWidget(scroll);
    strip->setObjectName(QStringLiteral("menuBarStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 16, 0);
    auto* bar = new QMenuBar(strip);
    bar->setObjectName(QStringLiteral("desktopMenuBar"));
    // Keeps the bar inside the strip on platforms that would otherwise move it to a system-wide
    // menu bar, where the looks and the width fitting would have no effect.
    bar->setNativeMenuBar(false);
    const auto& groups = ScreenCatalogue::groups();
    // One filter serves all the menus, as it keeps no state of its own; the bar owns it.
    auto* keepIn = new MenuInWindow(bar);
    for (int g = 0; g < groups.size(); ++g) {
        QMenu* menu = bar->addMenu(menuText(groups.at(g).menuCaption));
        menu->setObjectName(Dialogs::objectNameFor(groups.at(g).menuCaption) + QStringLiteral("Menu"));
        menu->installEventFilter(keepIn);
        for (const auto& e : ScreenCatalogue::entriesOf(g)) {
            // Decided while the bar is being built, so a different answer shows only after the
            // next build. An entry left out here gets no action at all, rather than a disabled
            // one.
            if (AdminAccess::isAdminOnlyMenuItem(e.title) && !AdminAccess::signedInIsAdministrator())
                continue;
            // The text has its "&" doubled for display, whereas the data and the object name come
            // from the plain title. Match on those, not on the text.
            QAction* action = menu->addAction(menuText(e.title));
            action->setObjectName(Dialogs::objectNameFor(e.title));
            action->setData(e.title);
            // The factory is copied into the lambda because e lasts only for the loop. It runs on
            // each trigger, so choosing an entry twice makes two separate screens.
            connect(action, &QAction::triggered, this, [this, make = e.make] { nav(make()); });
        }
    }
    row->addWidget(bar);
    row->addStretch(1);
    scroll->setWidget(strip);
    // Set before the measuring below, because applyMenuLook() works through m_menuBar.
    m_menuBar = bar;
    m_menuScroll = scroll;
    // What each look needs, widest first; the widest that the shell holds is shown.
    m_menuLookWidths.clear();
    // Each look is really applied and then measured, since font and padding both enter the size
    // hint. The margins are read after applyMenuLook(), which changes them along with the look.
    for (int look = 0; look < kMenuLooks; ++look) {
        applyMenuLook(look);
        m_menuLookWidths.append(bar->sizeHint().width() + row->contentsMargins().left() + row->contentsMargins().right());
    }
    // Measuring leaves the last look applied. As -1 equals no look, fitMenuBar() is certain to see
    // a change and apply the one it picks.
    m_menuLook = -1;
    fitMenuBar();
    // Room for the captions and, below them, the thin sideways scrollbar.
    scroll->setFixedHeight(bar->sizeHint().height() + Theme::scrollBarThickness);
    return scroll;
}

// Needs m_menuBar set, already placed in its strip, and a look from 0 to kMenuLooks - 1. Besides
// the style it sets the strip's margins and the bar's minimum width, so the three always belong to
// the same look.
void MainLayout::applyMenuLook(int look)
{
    // The widest: roomy items; then closer items and strip edges; the
    // tightest also takes a pixel off the type. Each keeps every caption whole.
    static const struct {
        // Padding on both sides of each caption: the widest look spends 24 pixels per caption on
        // it, the tightest 10.
        int itemSide;
        int stripSide;
        int fontPx;
    } looks[kMenuLooks] = {{12, 16, 13}, {8, 8, 13}, {5, 4, 12}};
    const auto& l = looks[look];
    // Chained arg() calls fill the lowest remaining marker first, so the font size must come
    // before the item padding, although the struct lists them the other way round.
    m_menuBar->setStyleSheet(
        QStringLiteral("QMenuBar { background: transparent; font-weight: bold; font-size: %1px; }"
                       "QMenuBar::item { padding: 10px %2px; background: transparent; }"
                       "QMenuBar::item:selected { background: %3; border-radius: 6px; }"
                       "QMenu { font-weight: normal; font-size: 13px; }")
            .arg(l.fontPx)
            .arg(l.itemSide)
            .arg(Theme::rgba(Theme::translucent(Brand::green, 40))));
    if (QLayout* row = m_menuBar->parentWidget()->layout())
        row->setContentsMargins(l.stripSide, 0, l.stripSide, 0);
    // Never wrap or fold the captions away: below the tightest look the strip scrolls sideways.
    m_menuBar->setMinimumWidth(m_menuBar->sizeHint().width());
}

// Picks the first look whose measured width fits the shell. With widths of 900, 780 and 700 and a
// room of 800, look 0 is too wide and look 1 is taken. With a room of 600 the loop stops at look
// 2, the last one, and the strip scrolls. Does nothing when there is no top menu.
void MainLayout::fitMenuBar()
{
    if (!m_menuBar || m_menuLookWidths.isEmpty())
        return;
    // The strip spans the shell.
    const int room = width();
    int look = 0;
    while (look + 1 < m_menuLookWidths.size() && m_menuLookWidths.at(look) > room)
        ++look;
    // Resizing calls this again and again; restyling only on a change of look spares the bar
    // needless style and layout work.
    if (look != m_menuLook) {
        m_menuLook = look;
        applyMenuLook(look);
    }
}

// Takes charge of screen: it goes to the navigator, or is deleted here when this shell has none.
// Callers must not use the pointer afterwards.
void MainLayout::nav(QWidget* screen)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(screen);
    else
        delete screen;
}

// Shows the page at selectedIndex, made afresh, so whatever the previous page widget held is gone.
// The index is used unchecked here; selectPage() is what refuses values outside the list.
void MainLayout::buildMobile()
{
    const bool dark = Theme::isDark();
    auto* col = new QVBoxLayout(m_root);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar = new CustomAppBar(QStringLiteral("Kestro ERP"), {}, false, nullptr, m_root);
    col->addWidget(m_appBar);
    m_content = MainLayoutState::pages().at(m_state.selectedIndex).make();
    // The factories make their pages without a parent; this ties the page to m_root, so clear()
    // disposes of it with the rest.
    m_content->setParent(m_root);
    col->addWidget(m_content, 1);
    col->addWidget(buildBottomBar(dark));
    m_overlay = new DrawerOverlay(kDashboard, this, m_appBar->height());
    m_appBar->setDrawerOpener([this] { openDrawer(); });
}

// The selected look is fixed while the buttons are made. Moving the highlight to another button
// therefore relies on the rebuild in selectPage().
QWidget* MainLayout::buildBottomBar(bool dark)
{
    auto* bar = new QWidget(m_root);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#bottomBar { background: %1; border-top: 1px solid %2; }")
                           .arg(dark ? Theme::rgba(Brand::darkSurface) : QStringLiteral("white"),
                                Theme::rgba(Theme::divider())));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    const auto& pages = MainLayoutState::pages();
    for (int i = 0; i < pages.size(); ++i) {
        const bool selected = i == m_state.selectedIndex;
        auto* b = new QToolButton(bar);
        b->setObjectName(Dialogs::objectNameFor(pages.at(i).label));
        b->setText(pages.at(i).label);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        const QColor fg = selected ? Brand::green : Theme::mutedText();
        b->setIcon(Icons::icon(pages.at(i).icon, fg, 24));
        b->setIconSize(QSize(24, 24));
        b->setCheckable(true);
        b->setChecked(selected);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 14px; padding: 4px; color: %1; "
                                        "background: %2; font-size: 12px; font-weight: %3; }")
                             .arg(Theme::rgba(fg),
                                  selected ? Theme::rgba(Theme::withAlpha(Brand::green, 0.20))
                                           : QStringLiteral("transparent"))
                             .arg(selected ? 700 : 500));
        // Captures i by value, since the click comes long after the loop has ended.
        connect(b, &QToolButton::clicked, this, [this, i] { selectPage(i); });
        row->addWidget(b);
    }
    return bar;
}

// In the mobile form only the stored mode changes, as nothing there shows it; the next desktop
// build picks it up.
void MainLayout::toggleLayoutMode()
{
    // The new mode is shown even when it cannot be stored.
    m_state.toggleLayoutMode();
    if (m_desktop)
        build();
}

// Ignores an index outside the page list, and the current one too, so tapping the open page does
// not rebuild it and lose its state. In the desktop form the index is only remembered, and that
// page appears once the shell turns mobile.
void MainLayout::selectPage(int index)
{
    if (index < 0 || index >= MainLayoutState::pages().size() || index == m_state.selectedIndex)
        return;
    m_state.selectedIndex = index;
    if (!m_desktop)
        build();
}

// Null in the desktop form, which has no overlay. The drawer goes with its overlay on each
// rebuild, so fetch it again rather than keeping the pointer.
AppDrawer* MainLayout::overlayDrawer() const
{
    return m_overlay ? m_overlay->drawer() : nullptr;
}

bool MainLayout::isDrawerOpen() const
{
    return m_overlay && m_overlay->isOpen();
}

// Does nothing in the desktop form, where there is no overlay to open.
void MainLayout::openDrawer()
{
    if (m_overlay)
        m_overlay->open();
}

// Rebuilds only when the width crosses the desktop threshold; within one form the existing parts,
// and the state they hold, stay.
void MainLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const bool desktop = Breakpoints::isDesktopShell(width());
    if (desktop != m_desktop) {
        m_desktop = desktop;
        build();
    }
    // Needed on each resize, because the fitting look can change without a change of form. In the
    // mobile and sidebar forms it returns at once.
    fitMenuBar();
}
