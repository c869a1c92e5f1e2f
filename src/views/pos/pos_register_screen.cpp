/*
 * Runs the cash drawer's shift: it opens one with a starting amount, shows the figures of the open
 * one and closes it with the counted cash. The presence of a value in m_shift decides which of two
 * views is visible, and render() is the place that applies it. Each load passes through
 * fetchRegisterStatus(), which shows the spinner, reads the shift and then places the focus.
 * Opening and closing share writeShift() and finishShift(), and a write that succeeds leads to a
 * fresh load, so the figures come from the database and not from what was typed.
 */
#include "views/pos/pos_register_screen.h"

#include "services/async.h"
#include "widgets/save_ending.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/pos/pos_widgets.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QDebug>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Builds an amount field. The input method hint only picks the layout of an on-screen keyboard and
// filters nothing; the amount leaves the screen as the typed string.
QLineEdit* cashField(const QString& name, const QString& hint, const QString& icon, const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(48);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->addAction(Icons::icon(icon, Brand::green, 20), QLineEdit::LeadingPosition);
    return field;
}

QLabel* label(const QString& text, const QString& name, const QString& role)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setProperty("role", role);
    return l;
}

} // namespace

PosRegisterScreen::PosRegisterScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posRegisterScreen"));
    m_stack = new QStackedWidget;
    // The spinner is page 0 and the scrolled content added below is page 1; render() switches
    // between them by these numbers.
    m_stack->addWidget(centredSpinner());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Both views in one column, one hidden: a stack would give the short
    // closed view the dashboard's height.
    auto* pages = new QWidget;
    auto* pagesCol = new QVBoxLayout(pages);
    pagesCol->setContentsMargins(0, 0, 0, 0);
    // Both views are built once and kept for the life of the screen, so text in either cash field
    // survives the switch between them.
    m_closedView = buildOpenRegisterForm();
    m_dashboard = buildActiveShiftDashboard();
    pagesCol->addWidget(m_closedView);
    pagesCol->addWidget(m_dashboard);
    pagesCol->addStretch();
    scroll->setWidget(CatalogueWidgets::centred(pages, 1000));
    m_stack->addWidget(scroll);

    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("reload"));
    reload->setToolTip(QStringLiteral("Reload"));
    reload->setIcon(Icons::icon(QStringLiteral("refresh"), Qt::white, 22));
    reload->setIconSize(QSize(22, 22));
    connect(reload, &QToolButton::clicked, this, &PosRegisterScreen::fetchRegisterStatus);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(m_stack, QStringLiteral("POS Register"),
                                        new CustomAppBar(QStringLiteral("POS Cash Register"), {}, false, reload)));
    // This has to come last: it calls render() at once, which uses the stack and both views
    // through pointers that have no value until the code above has set them.
    fetchRegisterStatus();
}

QWidget* PosRegisterScreen::buildOpenRegisterForm()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("closedView"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 40, 24, 24);
    col->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("point_of_sale"), Theme::mutedText(), 80));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* heading = label(QStringLiteral("Register is Closed"), QStringLiteral("closedHeading"), QStringLiteral("title"));
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    auto* line = label(QStringLiteral("Open your shift to start processing POS sales."), QStringLiteral("closedLine"),
                       QStringLiteral("muted"));
    line->setAlignment(Qt::AlignCenter);
    col->addWidget(line);
    col->addSpacing(16);

    // formCard() returns the card and hands back the layout for its contents through this pointer.
    QVBoxLayout* cardCol = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QStringLiteral("Opening Cash Balance"), &cardCol);
    // The field starts at "0", so a shift with an empty drawer can be opened straight away;
    // openShift() turns down only a field with no text.
    m_openingCash = cashField(QStringLiteral("openingCashController"), QStringLiteral("Amount in Drawer (₹)"),
                              QStringLiteral("account_balance_wallet"), QStringLiteral("0"));
    cardCol->addWidget(new FormField(QStringLiteral("Amount in Drawer (₹)"), m_openingCash));
    m_openButton = HrWidgets::busyButton(QStringLiteral("OPEN SHIFT"), 52, &m_openSpinner);
    m_openButton->setIcon(Icons::icon(QStringLiteral("lock_open"), Qt::white, 20));
    cardCol->addWidget(m_openButton);
    connect(m_openButton, &QPushButton::clicked, this, &PosRegisterScreen::openShift);
    connect(m_openingCash, &QLineEdit::returnPressed, this, &PosRegisterScreen::openShift);
    KeyboardNav::setFigure(m_openingCash);
    col->addWidget(CatalogueWidgets::centred(card, 600));
    col->addStretch();
    return page;
}

QWidget* PosRegisterScreen::buildActiveShiftDashboard()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shiftDashboard"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    auto* launch = new QPushButton(Icons::icon(QStringLiteral("point_of_sale"), Qt::white, 22),
                                   QStringLiteral("LAUNCH POS TERMINAL"));
    // Kept as a member because focusAfterLoad() puts the focus on this button once a shift has
    // just been opened.
    m_launch = launch;
    launch->setObjectName(QStringLiteral("launchPosTerminal"));
    launch->setMinimumHeight(56);
    launch->setCursor(Qt::PointingHandCursor);
    connect(launch, &QPushButton::clicked, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->push(new PosTerminalScreen);
    });
    col->addWidget(launch);

    auto* headRow = new QHBoxLayout;
    headRow->addWidget(label(QStringLiteral("Active Shift Dashboard"), QStringLiteral("dashboardHeading"), QStringLiteral("heading")));
    headRow->addStretch();
    auto* badge = new QLabel(QStringLiteral("● OPEN"));
    badge->setObjectName(QStringLiteral("openBadge"));
    badge->setProperty("role", QStringLiteral("chip"));
    badge->setFixedHeight(Theme::chipHeight);
    headRow->addWidget(badge);
    col->addLayout(headRow);
    m_openedAt = label(QString(), QStringLiteral("openedAt"), QStringLiteral("muted"));
    col->addWidget(m_openedAt);

    auto* cards = new QGridLayout;
    cards->setSpacing(16);
    m_openingCard = new PosMetricCard(QStringLiteral("Opening Cash"), QStringLiteral("account_balance_wallet"), Brand::blue);
    m_cashCard = new PosMetricCard(QStringLiteral("Cash Sales"), QStringLiteral("payments"), Brand::emerald);
    m_onlineCard = new PosMetricCard(QStringLiteral("Online/UPI"), QStringLiteral("qr_code_scanner"), Brand::indigo);
    m_expectedCard = new PosMetricCard(QStringLiteral("Expected Drawer"), QStringLiteral("calculate"), Brand::orange, true);
    m_cards = cards;
    // The first placement passes the early return in placeCards() because m_cardColumns starts at
    // 0. The four cards and m_cards must exist by now.
    placeCards(4);
    col->addLayout(cards);

    QVBoxLayout* closeCol = nullptr;
    QFrame* closeCard = CatalogueWidgets::formCard(QString(), &closeCol);
    closeCard->setObjectName(QStringLiteral("formCard"));
    closeCard->setProperty("accent", QStringLiteral("orange"));
    auto* closeHead = new QHBoxLayout;
    auto* closeIcon = new QLabel;
    closeIcon->setPixmap(Icons::pixmap(QStringLiteral("lock_clock"), Brand::orange, 24));
    closeHead->addWidget(closeIcon);
    closeHead->addWidget(label(QStringLiteral("Close Register"), QStringLiteral("closeHeading"), QStringLiteral("heading")));
    closeHead->addStretch();
    closeCol->addLayout(closeHead);
    // The field starts empty and is filled with the expected drawer amount when a load finds an
    // open shift.
    m_countedCash = cashField(QStringLiteral("countedCashController"), QStringLiteral("Counted Cash"),
                              QStringLiteral("payments"), QString());
    closeCol->addWidget(new FormField(QStringLiteral("Actual Cash Counted (₹)"), m_countedCash));
    m_closeButton = HrWidgets::busyButton(QStringLiteral("CLOSE SHIFT & END DAY"), 52, &m_closeSpinner);
    m_closeButton->setProperty("variant", QStringLiteral("orange"));
    m_closeButton->setIcon(Icons::icon(QStringLiteral("lock"), Qt::white, 20));
    closeCol->addWidget(m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &PosRegisterScreen::closeShift);
    col->addWidget(CatalogueWidgets::centred(closeCard, 600));
    col->addStretch();
    return page;
}

void PosRegisterScreen::placeCards(int columns)
{
    // Resize events arrive in long runs while a window is dragged, and nearly all of them keep the
    // same column count, so the grid is rebuilt only when it changes.
    if (m_cardColumns == columns)
        return;
    m_cardColumns = columns;
    const QList<PosMetricCard*> all{m_openingCard, m_cashCard, m_onlineCard, m_expectedCard};
    // Removing a card from the layout does not delete it; each one keeps its amount and is added
    // again below.
    for (PosMetricCard* card : all)
        m_cards->removeWidget(card);
    // All four stretches are set every time. Going from four columns to two, columns 2 and 3 must
    // fall back to 0, or they would go on taking width with no card in them.
    for (int i = 0; i < 4; ++i)
        m_cards->setColumnStretch(i, i < columns ? 1 : 0);
    // Fills row by row. With two columns the last card, i = 3, lands at row 3 / 2 = 1 and column 3
    // % 2 = 1; with four columns it lands at row 0, column 3.
    for (int i = 0; i < all.size(); ++i)
        m_cards->addWidget(all.at(i), i / columns, i % columns);
}

void PosRegisterScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Four cards in a row leave no room for their amounts on a narrow window.
    placeCards(width() >= 1100 ? 4 : 2);
}

void PosRegisterScreen::keepFocusInPage()
{
    // A hidden view's focus would move on to the window's next stop (the
    // drawer's first row): the page keeps it until the load ends.
    QWidget* focus = window()->focusWidget();
    // Focus that lies elsewhere in the window, such as in the drawer, is left where the user put
    // it.
    if (focus && m_stack->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void PosRegisterScreen::focusAfterLoad()
{
    // The flag is read and cleared in one step, so it serves one load only: a later press of
    // reload does not jump to the launch button again.
    const bool justOpened = std::exchange(m_shiftJustOpened, false);
    // A closed register is there for the cash in the drawer: the focus waits in it.
    if (!m_shift) {
        KeyboardNav::focusFirstIn(m_closedView);
        return;
    }
    // A shift just opened goes on to the till.
    if (justOpened) {
        m_launch->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus moves into the dashboard only if the page itself is still holding it. If the user
    // went elsewhere during the load, it stays there.
    if (window()->focusWidget() == this)
        KeyboardNav::focusFirstIn(m_dashboard);
}

void PosRegisterScreen::render()
{
    // This must run before the visibility changes below, because hiding a view that holds the
    // focus would already have sent it elsewhere.
    keepFocusInPage();
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    m_closedView->setVisible(!m_shift);
    m_dashboard->setVisible(m_shift.has_value());
    // With no shift the dashboard's labels keep their old figures, which nobody sees because the
    // whole dashboard is hidden.
    if (m_shift) {
        m_openedAt->setText(QStringLiteral("Opened At: ") + PosService::shiftTime(m_shift->openedAt));
        m_openingCard->setAmount(m_shift->openingCash.rupees());
        m_cashCard->setAmount(m_shift->cashSales.rupees());
        m_onlineCard->setAmount(m_shift->onlineSales.rupees());
        m_expectedCard->setAmount(m_shift->expectedCash().rupees());
    }
}

void PosRegisterScreen::fetchRegisterStatus()
{
    m_loading = true;
    // Switches to the spinner right away. m_shift still holds the previous result here, so the
    // views behind the spinner do not change until the answer comes.
    render();
    const qint64 tenant = Preferences::currentTenantId();
    auto future = LocalDatabaseService::instance().run(
        [tenant](DatabaseHandle& db) { return PosService::openShiftOf(db, tenant); });
    whenFinished(this, future, [this](QFuture<std::optional<PosService::Shift>> f) {
        // There are two layers of optional. An empty outer one means the load failed, and the
        // previous shift is kept; an empty inner one means the load worked and no shift is open.
        if (auto shift = valueOf(f, QStringLiteral("Error fetching offline register status: "))) {
            m_shift = std::move(*shift);
            // The count is prefilled with the expected drawer amount, so a drawer that agrees
            // needs no typing. Each successful load overwrites what was in the field.
            m_countedCash->setText(m_shift ? Format::fixed2(m_shift->expectedCash().rupees()) : QString());
        }
        // What the load put in the cash fields is what they opened with.
        TypedEntries::watch(m_stack);
        // The order matters: render() makes the right view visible, focusAfterLoad() can then
        // focus a widget inside it, and listeners to loaded() find the screen finished.
        m_loading = false;
        render();
        focusAfterLoad();
        emit loaded();
    });
}

void PosRegisterScreen::setProcessing(bool on)
{
    m_processing = on;
    // A focused button turned off hands the focus to the window's next stop
    // (the drawer), and the keys typed on with it: the page keeps it while the
    // shift is written, so they wait for what the shift opens.
    if (QWidget* focus = window()->focusWidget(); on && (focus == m_openButton || focus == m_closeButton))
        setFocus(Qt::OtherFocusReason);
    // Both buttons are switched whichever action is running, since m_processing bars the other one
    // as well.
    HrWidgets::setBusy(m_openButton, m_openSpinner, QStringLiteral("OPEN SHIFT"), on);
    HrWidgets::setBusy(m_closeButton, m_closeSpinner, QStringLiteral("CLOSE SHIFT & END DAY"), on);
    // The icon is taken off while the button is busy and put back in the same place afterwards, so
    // setProcessing(false) must follow every setProcessing(true).
    m_openButton->setIcon(on ? QIcon() : Icons::icon(QStringLiteral("lock_open"), Qt::white, 20));
    m_closeButton->setIcon(on ? QIcon() : Icons::icon(QStringLiteral("lock"), Qt::white, 20));
}

void PosRegisterScreen::openShift()
{
    // Enter in the field and a click on the button both arrive here; while one write is running, a
    // second call is dropped.
    if (m_processing || m_openingCash->text().isEmpty())
        return;
    // Remembered until finishShift(), which serves opening and closing alike and could not
    // otherwise tell which of them ended.
    m_openingShift = true;
    const qint64 tenant = Preferences::currentTenantId();
    const QString cash = m_openingCash->text();
    const QDateTime now = Clock::now();
    // The copies made above are all that the write captures, so it holds no pointer to the screen
    // and later typing in the field cannot change the amount.
    writeShift([=](DatabaseHandle& db) { return PosService::openShift(db, tenant, cash, now); });
}

// The template body can live here rather than in the header because both of its callers are in
// this file. The write is run first, then the page is marked busy, then typed keys are held.
template <typename Write>
void PosRegisterScreen::writeShift(Write&& write)
{
    // Held from before the button goes grey, so the focus waits on the page.
    HeldWrite::run(this, std::forward<Write>(write), [this](const Outcome& o) { finishShift(o); });
    setProcessing(true);
    // Keys typed on wait for the write, then for what it shows.
    KeyboardNav::holdTypedKeys(this);
}

void PosRegisterScreen::finishShift(const Outcome& o)
{
    setProcessing(false);
    // Cleared whether the write succeeded or not, so a failed opening cannot make a later closing
    // look like one.
    const bool opening = std::exchange(m_openingShift, false);
    if (SaveEnding::report(this, o, o.message)) {
        // Set only on success and before the fetch, because the end of that load is what reads it.
        // After a failure nothing is fetched and the typed cash stays in its field for another
        // try.
        m_shiftJustOpened = opening;
        // The cash written is no longer unsaved, though the shift read back
        // comes later: a way out waiting on this save leaves without asking.
        TypedEntries::watch(m_stack);
        fetchRegisterStatus();
    }
}

void PosRegisterScreen::closeShift()
{
    // Closing needs a known open shift, since its id is what the write is addressed to.
    if (m_processing || !m_shift)
        return;
    if (m_countedCash->text().isEmpty()) {
        Notice::show(this, QStringLiteral("Please enter the actual cash counted."));
        return;
    }
    Dialogs::confirm(this, QStringLiteral("Close Shift?"),
                     QStringLiteral("Are you sure you want to close this register? You will not be able to process "
                                    "POS sales until you open a new shift."),
                     QStringLiteral("Close Shift"), false, [this](bool yes) {
                         // The question stays open while the screen lives on, so a write may have
                         // begun or a reload may have dropped the shift by the time it is
                         // answered; both conditions are checked again.
                         if (!yes || m_processing || !m_shift)
                             return;
                         // The id, the count and the time are taken after the answer, not when the
                         // question was asked, so they match the moment of closing.
                         const qint64 id = m_shift->id;
                         const QString counted = m_countedCash->text();
                         const QDateTime now = Clock::now();
                         writeShift([=](DatabaseHandle& db) { return PosService::closeShift(db, id, counted, now); });
                     },
                     // Closing is a warning, not a deletion: orange, as the close button.
                     {.icon = QStringLiteral("lock_clock"), .iconColour = Brand::orange,
                      .confirmVariant = QStringLiteral("orange")});
}
