/*
 * Calculates the interest accrued on one account up to a chosen date, shows it by period and can
 * post the total to the ledger. The account, rate and date feed calculateInterest(), which works
 * through the database service and stores its outcome in m_result. showResult() then brings the
 * buttons, the total and the table into line with m_result and the flags m_calculating and
 * m_posting, so code that changes any of these calls it afterwards. The table's loader reads
 * m_result and does no database work. A successful post clears the result.
 */
#include "views/accounting/interest_calculator_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/accounting/summary_box.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/save_ending.h"
#include "widgets/searchable_list_modal.h"

#include <QDebug>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace BooksService;

// m_asOn starts with the current time of day, whereas a date picked later is set to midnight;
// setAsOn() takes account of this.
InterestCalculatorScreen::InterestCalculatorScreen(QWidget* parent) : QWidget(parent), m_asOn(Clock::now())
{
    setObjectName(QStringLiteral("interestCalculatorScreen"));
    m_frame = new RegisterFrame;
    QWidget* config = buildConfig();
    m_frame->searchField()->parentWidget()->hide(); // a report without search
    m_frame->setSummary(config);
    m_frame->setEmptyText(QStringLiteral("Select an account and calculate to view interest breakdown."));
    setInterestColumns();
    m_frame->setLoader(
        [this]() -> QFuture<std::optional<Rows>> {
            // Tells two empty cases apart. Before any calculation there are no rows, and the frame
            // shows its empty text. A result without periods gets one marker row, "_none", which
            // the columns turn into "No balance history found."
            if (!m_result)
                return QtFuture::makeReadyFuture(std::optional<Rows>(Rows{}));
            Rows rows = m_result->table;
            if (rows.isEmpty())
                rows.append({{QStringLiteral("_none"), true}});
            return QtFuture::makeReadyFuture(std::optional<Rows>(rows));
        },
        QStringLiteral("Interest table: "));
    buildTotalPanel();

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(m_frame, 1);
    bl->addWidget(m_totalPanel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The content centred, at most 900 wide.
    lay->addWidget(new ResponsiveLayout(CatalogueWidgets::centred(body, 900), QStringLiteral("Interest Calculator"),
                                        new CustomAppBar(QStringLiteral("Interest Calculator")), nullptr, this));
    // showResult() uses the widgets made by buildConfig() and buildTotalPanel(), so both must have
    // run by now. With no result yet it also hides the total panel.
    showResult();
    fetchAccounts();
}

// The account, its rate and the date to work up to, over the table.
QWidget* InterestCalculatorScreen::buildConfig()
{
    QVBoxLayout* cl = nullptr;
    QFrame* config = CatalogueWidgets::formCard(QStringLiteral("Configuration"), &cl);
    m_account = new PickBox(QStringLiteral("Tap to Select..."), QStringLiteral("person"));
    m_account->setObjectName(QStringLiteral("accountPicker"));
    // The account list is read at the click, so the picker offers whatever fetchAccounts() has
    // stored by then.
    connect(m_account, &QPushButton::clicked, this, [this] {
        SearchableListModal::Options o;
        o.title = QStringLiteral("Select Party/Account");
        o.items = m_accounts;
        o.isDesktop = SearchableListModal::isDesktopFor(this);
        o.onSelected = [this](const QVariant& id, const QString& text, const Row& row) {
            if (const auto v = idFromText(id)) {
                // The account's own rate is put into the rate field, where the user can still
                // change it. An account without a rate empties the field, so the rate of the
                // account chosen before does not linger.
                const QVariant rate = row.value(QStringLiteral("interest_rate"));
                chooseAccount(*v, text, rate.isNull() ? QString() : Format::plain(rate));
            }
        };
        SearchableListModal::show(this, o);
    });
    m_rate = new QLineEdit;
    m_rate->setObjectName(QStringLiteral("rateController"));
    m_rate->setPlaceholderText(QStringLiteral("Interest Rate (% p.a.)"));
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new FormField(QStringLiteral("Select Party / Account *"), m_account), 2);
    row1->addWidget(new FormField(QStringLiteral("Interest Rate (% p.a.)"), m_rate), 1);
    cl->addLayout(row1);
    m_dateButton = new DateField(m_asOn.date());
    m_dateButton->setObjectName(QStringLiteral("asOnDate"));
    connect(m_dateButton, &DateField::dateChosen, this, &InterestCalculatorScreen::setAsOn);
    m_calculate = new QPushButton(QStringLiteral("CALCULATE"));
    m_calculate->setObjectName(QStringLiteral("calculate"));
    connect(m_calculate, &QPushButton::clicked, this, &InterestCalculatorScreen::calculateInterest);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new FormField(QStringLiteral("Calculate Up To"), m_dateButton), 2);
    row2->addWidget(m_calculate, 1, Qt::AlignBottom);
    cl->addLayout(row2);
    return config;
}

void InterestCalculatorScreen::setInterestColumns()
{
    m_frame->setColumns(
        {{QStringLiteral("Period / Days")}, {QStringLiteral("Balance"), true}, {QStringLiteral("Interest (₹)"), true}},
        [](const Row& r, int column) -> RegisterCell {
            // The marker row has no other keys, so it must be recognised before the columns read
            // their values. Its message goes into the first column and dashes into the other two.
            if (r.contains(QStringLiteral("_none")))
                return column == 0 ? RegisterCell::mutedText(QStringLiteral("No balance history found."))
                                   : RegisterCell::plain(QStringLiteral("-"));
            switch (column) {
            case 0:
                return RegisterCell::twoLines(r.value(QStringLiteral("from_date")).toString() + QStringLiteral(" to ")
                                                  + r.value(QStringLiteral("to_date")).toString(),
                                              r.value(QStringLiteral("days")).toString() + QStringLiteral(" Days"),
                                              Brand::muted);
            case 1:
                return RegisterCell::plain(r.value(QStringLiteral("balance")).toString() + QStringLiteral(" ")
                                           + r.value(QStringLiteral("type")).toString());
            default:
                return RegisterCell::strong(QStringLiteral("₹") + r.value(QStringLiteral("interest")).toString());
            }
        });
}

// The accrued total under the table, with the button that posts it.
void InterestCalculatorScreen::buildTotalPanel()
{
    m_totalPanel = new QWidget;
    auto* tl = new QHBoxLayout(m_totalPanel);
    auto* caption = new QLabel(QStringLiteral("Total Accrued Interest"));
    m_total = new PaintedText(20, true);
    m_total->setObjectName(QStringLiteral("totalInterest"));
    m_total->setColour(Brand::green);
    m_post = new QPushButton(QStringLiteral("POST TO LEDGER"));
    m_post->setObjectName(QStringLiteral("postToLedger"));
    connect(m_post, &QPushButton::clicked, this, &InterestCalculatorScreen::postInterest);
    Notice::keepClear(m_post);
    tl->setContentsMargins(16, 8, 16, 12);
    tl->addWidget(caption);
    tl->addWidget(m_total);
    tl->addStretch();
    tl->addWidget(m_post);
}

// Fills the list behind the account picker. If the read fails, m_accounts keeps what it had, which
// is nothing on the first call.
void InterestCalculatorScreen::fetchAccounts()
{
    whenFinished(this,
                 LocalDatabaseService::instance().run([](DatabaseHandle& db) {
                     const QVariantMap env = ApiService::getApiOn(db, QStringLiteral("accounts"));
                     return isOk(env) ? ApiService::parseSafeList(env.value(QStringLiteral("data")), QStringLiteral("accounts"))
                                      : Rows{};
                 }),
                 [this](QFuture<Rows> done) {
                     if (auto accounts = valueOf(done, QStringLiteral("Error fetching accounts locally: ")))
                         m_accounts = std::move(*accounts);
                 });
}

// The id and the rate are set before the last call because calculateInterest() reads both. The
// name is kept for the confirmation text in postInterest().
void InterestCalculatorScreen::chooseAccount(qint64 id, const QString& name, const QString& rate)
{
    m_accountId = id;
    m_accountName = name;
    m_account->setValue(name);
    m_rate->setText(rate);
    calculateInterest();
}

// The time is compared as well as the date. On a screen opened at 15:30, picking the same day
// still moves m_asOn to 00:00 and goes on to calculate; picking it once more changes nothing and
// returns.
void InterestCalculatorScreen::setAsOn(const QDate& date)
{
    if (date == m_asOn.date() && m_asOn.time() == QTime(0, 0))
        return;
    m_asOn = QDateTime(date, QTime(0, 0));
    showResult();
    // Without an account only the date changes, so the user is not told to select one merely for
    // picking a date.
    if (m_accountId)
        calculateInterest();
}

// Runs one calculation at a time: while m_calculating is set, further calls return and the button
// is disabled. The flag is cleared on success and on failure alike, or the button would stay
// disabled.
void InterestCalculatorScreen::calculateInterest()
{
    if (!m_accountId) {
        Notice::show(this, QStringLiteral("Please select an account first."));
        return;
    }
    if (m_calculating)
        return;
    m_calculating = true;
    showResult();
    // The id, rate text and date are copied, so the database work does not read widgets or members
    // that the user may change meanwhile.
    const qint64 id = *m_accountId;
    const QString rate = m_rate->text();
    const QDateTime asOn = m_asOn;
    whenFinished(this,
                 LocalDatabaseService::instance().run([id, rate, asOn](DatabaseHandle& db) {
                     // The account is read afresh rather than taken from m_accounts. If no row is
                     // found, a row with just the id stands in, so first() is never called on an
                     // empty list.
                     const Rows account = db.queryTable(QStringLiteral("accounts"), QStringLiteral("id = ?"), {id});
                     // The qualified name is needed, as the member function of the same name would
                     // otherwise hide the one in BooksService.
                     return BooksService::calculateInterest(account.isEmpty() ? Row{{QStringLiteral("id"), id}} : account.first(),
                                                            loadInterestLines(db, id), rate, asOn);
                 }),
                 [this](QFuture<InterestResult> done) {
                     m_calculating = false;
                     QString error;
                     // A failure is reported and leaves m_result as it was.
                     if (auto result = valueOf(done, QString(), &error))
                         m_result = std::move(*result);
                     else
                         Notice::error(this, QStringLiteral("Calculation Error: ") + error);
                     showResult();
                 });
}

// Posts the calculated total after a confirmation. The conditions of the button are tested again
// here, together with the account, because the method does not rely on the button's state. Writing
// !(total > 0) also turns away a total that is not a number.
void InterestCalculatorScreen::postInterest()
{
    if (!m_result || !(m_result->total > 0) || m_posting || !m_accountId)
        return;
    // These copies are what the dialog shows and what gets posted, so the confirmed amount cannot
    // change even if m_result does while the dialog is open.
    const double total = m_result->total;
    const QString side = m_result->finalType;
    const qint64 id = *m_accountId;
    const QDate asOn = m_asOn.date();
    Dialogs::confirm(this, QStringLiteral("Post Interest?"), interestConfirmText(total, m_accountName),
                     QStringLiteral("Post to Ledger"), false, [this, total, side, id, asOn](bool yes) {
                         if (!yes)
                             return;
                         // Set only after a yes, so declining leaves the button usable.
                         // showResult() then disables the button until the write has ended.
                         m_posting = true;
                         showResult();
                         const qint64 tenant = Preferences::currentTenantId();
                         HeldWrite::run(
                             this,
                             [=](DatabaseHandle& db) {
                                 return BooksService::postInterest(db, tenant, id, asOn, total, side);
                             },
                             [this](const Outcome& o) {
                                 // Cleared before the outcome is examined, so the button can
                                 // return after a failure.
                                 m_posting = false;
                                 // On success the result is dropped, which hides the total panel
                                 // and empties the table; the same total cannot be posted again
                                 // without a new calculation. Otherwise the result stays and
                                 // posting can be tried again.
                                 if (SaveEnding::report(this, o, QStringLiteral("Interest Posted Successfully!")))
                                     m_result.reset();
                                 showResult();
                             },
                             QStringLiteral("Interest Post Error: "));
                     });
}

// Derives the whole display from the current state and can be called at any time after
// construction of the widgets. Posting needs a result, a total above zero and no post in progress:
// a total of 0 shows the panel with its button disabled.
void InterestCalculatorScreen::showResult()
{
    m_dateButton->setDate(m_asOn.date());
    m_calculate->setEnabled(!m_calculating);
    m_totalPanel->setVisible(m_result.has_value());
    m_total->setText(QStringLiteral("₹") + Format::fixed2(m_result ? m_result->total : 0.0));
    m_post->setEnabled(m_result && m_result->total > 0 && !m_posting);
    // Makes the frame call the loader again, which is how a new or cleared m_result reaches the
    // table.
    m_frame->reload();
}
