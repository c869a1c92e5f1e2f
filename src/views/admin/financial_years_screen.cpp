/*
 * Shows the financial years as cards and offers an administrator to add a year or to switch the
 * active one. fetchFYs reads the years and the user's rights, and render rebuilds the cards from
 * them. Both writes go through change(), which reports the outcome and reloads after a success.
 * Loads and writes share the counter m_loads, and the spinner stays up while it is above zero. The
 * add dialog writes nothing itself: it checks the input and hands three strings to the callback it
 * was given.
 */
#include "views/admin/financial_years_screen.h"

#include "ui/active_year.h"
#include "ui/held_keys.h"
#include "ui/theme.h"
#include "services/admin/financial_years.h"
#include "services/async.h"
#include "widgets/save_ending.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"
#include "widgets/typed_date_edit.h"

#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Serves both for showing a date in the dialog and for the text that submit passes on, so a change
// here also changes what is handed to the service.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDateEdit* dateEntry(const QDate& date, const QString& name, QWidget* parent)
{
    auto* edit = new TypedDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(kDateFormat);
    edit->setCalendarPopup(true);
    // QDateEdit keeps its date inside these bounds, so a proposed date outside 2000-01-01 to
    // 2050-01-01 would be moved to the nearer one.
    edit->setMinimumDate(QDate(2000, 1, 1));
    edit->setMaximumDate(QDate(2050, 1, 1));
    edit->setMinimumHeight(40);
    return edit;
}

// Notice and reload after a service answer; failures keep the list.
void report(QWidget* screen, const Outcome& outcome, const std::function<void()>& reload)
{
    if (SaveEnding::report(screen, outcome, outcome.message))
        reload();
}

} // namespace

// The day comes in as a parameter, so the proposed name and dates follow the caller's clock and
// not the system's.
AddFinancialYearDialog::AddFinancialYearDialog(const QDate& today, OnSave onSave, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 450, .minWidth = 400}), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("addFinancialYearDialog"));
    const QString title = QStringLiteral("Add Financial Year");
    setWindowTitle(title);
    const FinancialYears::Defaults defaults = FinancialYears::defaultsFor(today);

    QWidget* card = panel();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto* close = new QPushButton(QStringLiteral("✕"), card);
    close->setObjectName(QStringLiteral("close"));
    close->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default; without this, Enter in a field could press the
    // close button and discard the input.
    close->setAutoDefault(false);
    head->addWidget(heading, 1);
    head->addWidget(close);
    col->addLayout(head);

    auto* name = new QLineEdit(defaults.name, card);
    name->setObjectName(QStringLiteral("nameController"));
    name->setMinimumHeight(40);
    m_name = new FormField(QStringLiteral("FY Name (e.g. 2026-2027) *"), name, card);
    col->addWidget(m_name);
    m_name->setCheck([name] { return nameError(name->text()); });
    m_start = dateEntry(defaults.start, QStringLiteral("startDate"), card);
    m_end = dateEntry(defaults.end, QStringLiteral("endDate"), card);
    col->addWidget(new FormField(QStringLiteral("Start Date"), m_start, card));
    col->addWidget(new FormField(QStringLiteral("End Date"), m_end, card));

    const Dialogs::ButtonRow buttons = Dialogs::buttonRow(card, QStringLiteral("SAVE"), QStringLiteral("save"), false);
    col->addLayout(buttons.layout);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, this, &AddFinancialYearDialog::submit);
    TypedEntries::watch(card);
    place();
}

QString AddFinancialYearDialog::nameError(const QString& typed)
{
    return typed.isEmpty() ? QStringLiteral("Required") : QString();
}

void AddFinancialYearDialog::submit()
{
    const QString typed = m_name->lineEdit()->text();
    // The name is judged first, and an empty one returns before the dates are looked at. Both
    // tests must pass before the dates are read below, since settleIn deals with what was typed
    // into the date fields.
    if (!m_name->judge() || !TypedDateEdit::settleIn(this))
        return;
    const QString start = m_start->date().toString(kDateFormat);
    const QString end = m_end->date().toString(kDateFormat);
    // Callback, name and dates are all held in locals before accept(), and no member is used after
    // it, so the callback can still run if closing destroys the dialog.
    auto onSave = m_onSave;
    accept();
    if (onSave)
        onSave(typed.trimmed(), start, end);
}

QString FinancialYearsScreen::periodText(const Row& year)
{
    return year.value(QStringLiteral("start_date")).toString() + QStringLiteral("  to  ") +
           year.value(QStringLiteral("end_date")).toString();
}

FinancialYearsScreen::FinancialYearsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("financialYearsScreen"));
    m_pages = new QStackedWidget;
    // render picks the pages by index, so the order in which they are added matters: 0 is the
    // spinner, 1 the empty text, 2 the list.
    m_pages->addWidget(centredSpinner());

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(Icons::pixmap(QStringLiteral("calendar_month"), Theme::mutedText(), 64));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel(QStringLiteral("No Financial Years found. Add one to start."), empty);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    Theme::setTone(emptyText, QStringLiteral("muted"));
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(2);
    m_pages->addWidget(empty);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("yearsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(16, 16, 16, 88); // room under the last card for the floating button
    m_column->setSpacing(12);
    // Pushes the cards to the top. It must stay the last item of the column, as render counts on
    // exactly one item that is not a card.
    m_column->addStretch(1);
    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);

    // Hidden until a load finds the signed-in user an administrator: a screen
    // does not offer what the service would refuse.
    m_addButton = RegisterFrame::floatingButton(QStringLiteral("Add FY"), [this] { showAddFYDialog(); });
    m_addButton->setVisible(false);
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_pages, 900), QStringLiteral("Financial Years"),
                         QStringLiteral("Financial Years"), m_addButton);
    // Comes last because render, called from there, needs the pages and the column, and the answer
    // needs the button.
    fetchFYs();
}

// Walks the layout, so the order is that on screen. The stretch has no widget, which the cast
// turns into null and skips; cards that render has taken out but not yet deleted are not found
// either.
QList<QFrame*> FinancialYearsScreen::cards() const
{
    QList<QFrame*> shown;
    for (int i = 0; i < m_column->count(); ++i)
        if (auto* card = qobject_cast<QFrame*>(m_column->itemAt(i)->widget()))
            shown.append(card);
    return shown;
}

bool FinancialYearsScreen::isLoading() const
{
    return m_loads > 0;
}

namespace {
// Years and rights come from the same job, so the cards and the buttons offered on them belong to
// one answer.
struct YearsLoaded {
    Rows years;
    bool administrator = false;
};
} // namespace

void FinancialYearsScreen::fetchFYs()
{
    // A counter and not a flag, because loads and writes can overlap: with two loads running it is
    // 2, the first answer lowers it to 1 and the spinner stays, and the second brings the list.
    ++m_loads;
    render();
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    auto future = LocalDatabaseService::instance().run([actor](DatabaseHandle& db) {
        return YearsLoaded{FinancialYears::list(db), AdminAccess::isAdministrator(db, actor)};
    });
    whenFinished(this, future, [this](QFuture<YearsLoaded> done) {
        // On failure the earlier years and rights remain, and the old list comes back.
        if (const auto loaded = valueOf(done, QStringLiteral("Error fetching Financial Years locally: "))) {
            m_years = loaded->years;
            m_isAdministrator = loaded->administrator;
            m_addButton->setVisible(m_isAdministrator);
        }
        // Lowered after a failure too, and before render; otherwise the spinner would never go
        // away.
        --m_loads;
        render();
    });
}

void FinancialYearsScreen::render()
{
    if (m_loads > 0) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // Stops at 1 to keep the stretch at the end.
    while (m_column->count() > 1) {
        // Later: the render may run from a click inside a card.
        QLayoutItem* item = m_column->takeAt(0);
        // The old card remains a child of the list until the event loop deletes it, so it is
        // hidden now to keep it from being painted along with the new ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands over the layout item, which is separate from its widget; leaving it would
        // leak.
        delete item;
    }
    // Inserting at i puts each card before the stretch and keeps the order of m_years.
    for (int i = 0; i < m_years.size(); ++i)
        m_column->insertWidget(i, cardFor(m_years.at(i)));
    m_pages->setCurrentIndex(m_years.isEmpty() ? 1 : 2);
}

QFrame* FinancialYearsScreen::cardFor(const Row& year)
{
    const bool active = FinancialYears::isActive(year);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setProperty("currentYear", active);
    card->setProperty("yearId", year.value(QStringLiteral("id")));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    // The year's icon in a tinted circle of its colour.
    const QColor colour = active ? Brand::emerald : Brand::muted;
    QPixmap circle(44, 44);
    circle.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is given to the label, as a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(colour, 0.15));
        p.drawEllipse(circle.rect());
        // Centres the icon of 24 in the circle of 44: (44 - 24) / 2 = 10.
        p.drawPixmap(10, 10, Icons::pixmap(QStringLiteral("calendar_month"), colour, 24));
    }
    auto* icon = new QLabel(card);
    icon->setPixmap(circle);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(10);
    auto* name = new QLabel(year.value(QStringLiteral("name")).toString(), card);
    name->setObjectName(QStringLiteral("yearName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    nameLine->addWidget(name);
    if (active) {
        auto* badge = new QLabel(QStringLiteral("CURRENT FY"), card);
        badge->setObjectName(QStringLiteral("currentBadge"));
        badge->setProperty("role", QStringLiteral("chip"));
        Theme::setTone(badge, QStringLiteral("emerald"));
        nameLine->addWidget(badge);
    }
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    auto* period = new QLabel(periodText(year), card);
    period->setObjectName(QStringLiteral("period"));
    Theme::setTone(period, QStringLiteral("muted"));
    texts->addWidget(period);
    row->addLayout(texts, 1);

    // Reads the rights of the latest successful load; fetchFYs sets them before it renders, so the
    // cards are built with the current value.
    if (!active && m_isAdministrator) {
        auto* activate = new QPushButton(QStringLiteral("ACTIVATE"), card);
        activate->setObjectName(QStringLiteral("activateYear"));
        activate->setAutoDefault(false);
        // The row is captured by value, since a reload replaces m_years while the card may still
        // exist.
        connect(activate, &QPushButton::clicked, this, [this, year] { confirmActivation(year); });
        row->addWidget(activate, 0, Qt::AlignVCenter);
    }
    return card;
}

AddFinancialYearDialog* FinancialYearsScreen::showAddFYDialog()
{
    auto* dialog = new AddFinancialYearDialog(
        Clock::now().date(),
        [this](const QString& name, const QString& start, const QString& end) { saveFY(name, start, end); }, this);
    // open() returns at once, so the caller gets a dialog that is still showing; saveFY runs
    // later, out of submit. The screen is the dialog's parent, so it is still there at that point.
    dialog->open();
    return dialog;
}

void FinancialYearsScreen::saveFY(const QString& name, const QString& start, const QString& end)
{
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    // The strings are captured by value because the write runs after this method has returned.
    change([name, start, end, actor](DatabaseHandle& db) { return FinancialYears::add(db, name, start, end, actor); });
}

void FinancialYearsScreen::confirmActivation(const Row& year)
{
    const qint64 id = year.value(QStringLiteral("id")).toString().toLongLong();
    Dialogs::confirm(this, QStringLiteral("Switch Financial Year?"),
                     QStringLiteral("Are you sure you want to set '") + year.value(QStringLiteral("name")).toString() +
                         QStringLiteral("' as the active Financial Year? All new transactions and ledgers will be "
                                        "recorded under this period."),
                     QStringLiteral("Activate"), false, [this, id, name = year.value(QStringLiteral("name")).toString()](bool yes) {
                         if (yes)
                             activateFY(id, name);
                     });
}

void FinancialYearsScreen::activateFY(qint64 yearId, const QString& name)
{
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    // The announcement is passed as onDone, so it is made only once the write has been reported as
    // a success; a refused switch announces nothing.
    change([yearId, actor](DatabaseHandle& db) { return FinancialYears::activate(db, yearId, actor); },
           [name] { ActiveYear::instance().announce(name); });
}

void FinancialYearsScreen::change(std::function<Outcome(DatabaseHandle&)> write, std::function<void()> onDone)
{
    ++m_loads;
    render();
    HeldWrite::run(this, std::move(write), [this, onDone = std::move(onDone)](const Outcome& done) {
        // Must come before report: after a success the reload inside it raises the counter again.
        // It goes from 1 to 0 and back to 1, so the render below keeps the spinner until the list
        // arrives. After a failure it stays at 0, if nothing else is running, and the same render
        // brings the old cards back.
        --m_loads;
        // Capturing onDone by reference works because report calls the reload before it returns
        // and does not store it.
        report(this, done, [this, &onDone] {
            if (onDone)
                onDone();
            fetchFYs();
        });
        render();
    });
}
