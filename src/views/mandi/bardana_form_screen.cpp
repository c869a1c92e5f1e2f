/*
 * Records bags received from one party and bags transferred to another, as a new transaction or an
 * edit of a stored one. The constructor settles the entry first, because its showIn and showOut
 * flags decide which cards are built and its values fill their fields. The widgets then write into
 * the entry, and changes to the given quantity, rate, commission switch or bag type refresh the
 * commission total. Saving checks the fields, then the movement as a whole, and hands a copy of
 * the entry to a database job.
 */
#include "views/mandi/bardana_form_screen.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A text in one of the theme's tones.
QLabel* toned(const QString& text, const QString& tone, const QString& role = {})
{
    auto* l = new QLabel(text);
    l->setProperty("tone", tone);
    if (!role.isEmpty())
        l->setProperty("role", role);
    return l;
}

// A section's heading: its arrow and its title, both in the section's colour.
QWidget* sideHeading(const QString& text, const QString& icon, const QColor& colour, const QString& tone)
{
    auto* w = new QWidget;
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    auto* glyph = new QLabel;
    // The icon is painted in a fixed colour, while the title takes its colour from the tone
    // property. Callers must therefore pass a matching pair, such as Brand::green with "green".
    glyph->setPixmap(Icons::pixmap(icon, colour, 20));
    auto* title = toned(text, tone);
    title->setObjectName(QStringLiteral("sectionHeading"));
    lay->addWidget(glyph);
    lay->addWidget(title, 1);
    return w;
}

// The form's side-by-side fields keep a wider gap than the document forms'.
QWidget* sideBySide(QWidget* a, QWidget* b, int sa, int sb)
{
    return DocumentWidgets::pair(a, b, sa, sb, 16);
}

} // namespace

BardanaFormScreen::BardanaFormScreen(Rows accounts, Rows bagTypes, std::optional<Row> entry, QWidget* parent)
    : QWidget(parent), m_accounts(std::move(accounts)), m_bagTypes(std::move(bagTypes)), m_entryRow(std::move(entry))
{
    setObjectName(QStringLiteral("bardanaFormScreen"));
    // Serves as the date of a new entry, and is handed to entryFromRow() beside the stored row in
    // an edit.
    const QDate today = Clock::now().date();
    if (m_entryRow)
        m_entry = Bardana::entryFromRow(*m_entryRow, m_accounts, today);
    else
        m_entry.date = today;
    m_frame = FormFrame::fill(this, isEdit() ? QStringLiteral("Edit Transaction") : QStringLiteral("New Transaction"), 800);

    DateField* date = nullptr;
    FormField* bag = nullptr;
    addDateCard(date, bag);
    if (m_entry.showIn)
        addInCard();
    // Commission belongs to the out side alone, so without that side there is no rate box and no
    // total label; code that uses them tests for this.
    if (m_entry.showOut) {
        addOutCard();
        addCommissionCard();
    }

    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE TRANSACTION"), [this] { saveTransaction(); }, 250, 48));
    m_frame->column()->addStretch();
    // Connected after the bag box was created with its stored choice. Were the handler attached
    // earlier, that first selection could replace a stored rate with the bag type's default.
    wireDateAndBag(date, bag);
    calculateCommission();
    // Nothing is left to wait for: accounts and bag types came in through the constructor, so the
    // loading state ends right here.
    m_frame->setLoading(false);
}

// The date and bag fields go back to the constructor through the reference arguments, since they
// are connected only after the other cards exist.
void BardanaFormScreen::addDateCard(DateField*& date, FormField*& bag)
{
    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QString(), &col);
    // With its calendar icon; a stored date outside the picker's range shows as stored.
    date = new DateField(m_entry.date);
    date->setObjectName(QStringLiteral("date"));
    date->setRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    QStringList bagNames;
    std::optional<QString> chosenBag;
    // One name is added per bag type, in row order, so that index i of the box is row i of
    // m_bagTypes. The handler in wireDateAndBag() relies on this; skipping or sorting names here
    // would make it pick the wrong type.
    for (const Row& b : m_bagTypes) {
        bagNames << b.value(QStringLiteral("name")).toString();
        if (m_entry.bagTypeId && Format::readInt(b.value(QStringLiteral("id")), -1) == *m_entry.bagTypeId)
            chosenBag = bagNames.last();
    }
    bag = m_frame->comboBox(QStringLiteral("bagType"), QStringLiteral("Bag Type *"), bagNames, chosenBag,
                            QStringLiteral("shopping_bag"));
    col->addWidget(sideBySide(new FormField(QStringLiteral("Date"), date), bag, 1, 1));
    m_frame->addWidget(card);
    if (!isEdit()) {
        auto* note = toned(QStringLiteral("You can record receiving and transferring bags at the same time."),
                           QStringLiteral("blue"));
        note->setObjectName(QStringLiteral("bothSidesNote"));
        m_frame->addWidget(note);
    }
}

void BardanaFormScreen::addInCard()
{
    QVBoxLayout* in = nullptr;
    QFrame* inCard = CatalogueWidgets::formCard(QString(), &in);
    in->addWidget(sideHeading(QStringLiteral("Received Bags (In)"), QStringLiteral("south_west"), Brand::green,
                              QStringLiteral("green")));
    m_from = m_frame->pickBox(QStringLiteral("fromParty"), QStringLiteral("From Party"), QStringLiteral("Select Party"),
                              [this] { openSearchableDropdown(true); });
    // Restores the party of a stored entry; an entry without a party id keeps the prompt text.
    if (m_entry.fromId)
        FormFrame::pickBoxOf(m_from)->setValue(m_entry.fromName);
    FormField* qty = m_frame->lineEdit(QStringLiteral("receivedQtyController"), QStringLiteral("Qty"), {},
                                       m_entry.receivedQty);
    // The hint only suggests a keypad to on-screen keyboards and does not stop other characters,
    // so the figure check below is what judges the text.
    qty->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // Unlike the given quantity, this one does not refresh the total, which concerns transferred
    // bags only.
    connect(qty->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.receivedQty = t; });
    m_frame->addFigureCheck(qty, &Bardana::bagsText);
    in->addWidget(sideBySide(m_from, qty, 2, 1));
    m_frame->addWidget(inCard);
}

void BardanaFormScreen::addOutCard()
{
    QVBoxLayout* out = nullptr;
    QFrame* outCard = CatalogueWidgets::formCard(QString(), &out);
    out->addWidget(sideHeading(QStringLiteral("Transferred Bags (Out)"), QStringLiteral("north_east"), Brand::red,
                               QStringLiteral("red")));
    m_to = m_frame->pickBox(QStringLiteral("toParty"), QStringLiteral("To Party"), QStringLiteral("Select Party"),
                            [this] { openSearchableDropdown(false); });
    if (m_entry.toId)
        FormFrame::pickBoxOf(m_to)->setValue(m_entry.toName);
    FormField* qty = m_frame->lineEdit(QStringLiteral("givenQtyController"), QStringLiteral("Qty"), {},
                                       m_entry.givenQty);
    qty->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The entry is updated before the recalculation, which takes no arguments and works from the
    // stored state.
    connect(qty->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_entry.givenQty = t;
        calculateCommission();
    });
    m_frame->addFigureCheck(qty, &Bardana::bagsText);
    out->addWidget(sideBySide(m_to, qty, 2, 1));
    m_frame->addWidget(outCard);
}

// The out side's commission: its switch, and the rate with the total it earns.
void BardanaFormScreen::addCommissionCard()
{
    QVBoxLayout* com = nullptr;
    QFrame* comCard = CatalogueWidgets::formCard(QString(), &com);
    auto* sw = new QCheckBox(QStringLiteral("Earn Commission on transfer"));
    sw->setObjectName(QStringLiteral("isCommissionable"));
    sw->setProperty("role", QStringLiteral("switch"));
    // Set before toggled is connected: the handler uses m_rateLine, which is not created until
    // further down.
    sw->setChecked(m_entry.commission);
    com->addWidget(sw);
    FormField* rate = m_frame->lineEdit(QStringLiteral("rateController"), QStringLiteral("Rate per bag (₹)"), {},
                                        m_entry.rate);
    m_rate = rate->lineEdit();
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_frame->addFigureCheck(rate, &Bounds::rateText);
    auto* totalBox = new QWidget;
    auto* tl = new QVBoxLayout(totalBox);
    tl->setContentsMargins(0, 0, 0, 0);
    auto* totalCaption = new QLabel(QStringLiteral("Total Dalali"));
    totalCaption->setProperty("role", QStringLiteral("caption"));
    tl->addWidget(totalCaption);
    m_total = toned(QString(), QStringLiteral("blue"), QStringLiteral("bigFigure"));
    m_total->setObjectName(QStringLiteral("totalDalali"));
    tl->addWidget(m_total);
    m_rateLine = sideBySide(rate, totalBox, 1, 1);
    // Switching commission off hides the rate but leaves it in the entry, so switching it on again
    // brings back the same figure.
    m_rateLine->setVisible(m_entry.commission);
    com->addWidget(m_rateLine);
    m_frame->addWidget(comCard);
    connect(sw, &QCheckBox::toggled, this, [this](bool on) {
        m_entry.commission = on;
        m_rateLine->setVisible(on);
        calculateCommission();
    });
    connect(m_rate, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_entry.rate = t;
        calculateCommission();
    });
    m_frame->saveOnEnter(m_rate);
}

void BardanaFormScreen::wireDateAndBag(DateField* date, FormField* bag)
{
    connect(date, &DateField::dateChosen, this, [this](const QDate& d) { m_entry.date = d; });
    connect(bag->comboBox(), &QComboBox::currentIndexChanged, this, [this](int i) {
        // The box reports index -1 when its selection is cleared; the bounds test keeps at(i)
        // within the list and leaves the earlier choice in the entry.
        if (i < 0 || i >= m_bagTypes.size())
            return;
        const qint64 id = Format::readInt(m_bagTypes.at(i).value(QStringLiteral("id")), -1);
        m_entry.bagTypeId = id;
        // The bag type's default rate replaces a typed one.
        if (const auto rate = Bardana::defaultRate(m_bagTypes, id)) {
            m_entry.rate = *rate;
            // The rate box exists only with the out side. The entry takes the default rate either
            // way.
            if (m_rate) {
                // Without the blocker, setText() would fire the rate handler, which stores the
                // same rate again and recalculates once more. Signals resume at the end of this
                // block, and the total is refreshed once below.
                const QSignalBlocker block(m_rate);
                m_rate->setText(*rate);
            }
            calculateCommission();
        }
    });
    // Looks at the entry and not at the box, so a choice counts only once its id has been stored.
    m_frame->addCheck(bag, [this] { return m_entry.bagTypeId ? QString() : QStringLiteral("Required"); });
}

// Does nothing when the commission card was not built, so handlers can call it without knowing
// which sides are shown.
void BardanaFormScreen::calculateCommission()
{
    if (m_total)
        m_total->setText(QStringLiteral("₹ ") + Format::fixed2(totalCommission()));
}

// One picker serves both sides. The flag is captured by value because the selection arrives after
// this function has returned, and it decides which half of the entry and which box are written.
// Each side's box passes its own flag, so the box being written exists.
void BardanaFormScreen::openSearchableDropdown(bool fromSide)
{
    SearchableListModal::Options o;
    o.title = fromSide ? QStringLiteral("From Party") : QStringLiteral("To Party");
    o.items = m_accounts;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.subtitleBuilder = [](const Row& r) -> std::optional<QString> {
        const QString phone = r.value(QStringLiteral("phone")).toString();
        // A party without a phone gets no second line at all.
        return phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
    };
    o.onSelected = [this, fromSide](const QVariant& id, const QString& text, const Row&) {
        bool ok = false;
        const qint64 n = id.toString().toLongLong(&ok);
        // An id of "17" is stored as 17; text that is not a whole number leaves that side without
        // a party id.
        const std::optional<qint64> chosen = ok ? std::optional<qint64>(n) : std::nullopt;
        if (fromSide) {
            m_entry.fromId = chosen;
            m_entry.fromName = text;
            FormFrame::pickBoxOf(m_from)->setValue(text);
        } else {
            m_entry.toId = chosen;
            m_entry.toName = text;
            FormFrame::pickBoxOf(m_to)->setValue(text);
        }
    };
    SearchableListModal::show(this, o);
}

void BardanaFormScreen::saveTransaction()
{
    if (!m_frame->validate())
        return;
    // The field checks look at one box at a time, while this one gets the whole entry and can
    // weigh the sides against each other. An empty string means there is nothing to report.
    const QString problem = Bardana::checkMovement(m_entry);
    if (!problem.isEmpty()) {
        Notice::show(this, problem);
        return;
    }
    // Reached only by an entry that passed both checks, so a refusal above never leaves the frame
    // in the middle of a save.
    if (!m_frame->beginSave())
        return;
    // Stays empty for a new transaction; an edit passes the stored row's id.
    std::optional<qint64> editId;
    if (m_entryRow)
        editId = m_entryRow->value(QStringLiteral("id")).toLongLong();
    // The job works on copies of the entry, id and tenant, so it neither reads the widgets nor
    // depends on the screen while it runs.
    const Bardana::MovementEntry entry = m_entry;
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, editId, tenant](DatabaseHandle& db) {
        return Bardana::saveMovement(db, entry, editId, tenant);
    }),
                        QString::fromUtf8(Bardana::kSaved));
}
