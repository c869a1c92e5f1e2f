/*
 * Loads, shows and saves one ledger account. AccountFormScreenState holds the values and rules
 * without widgets, and AccountFormScreen builds the fields around it and copies between the two.
 * Opening goes in steps: build makes the fields, initForm reads the lists, fetchCities follows if
 * the account has a state, and finishLoading fills the widgets last. Pickers and combo boxes write
 * to the state at once, while the text fields are copied only by readEntries when saving. Lists
 * must be loaded before stored ids are matched, because the names shown come from them.
 */
#include "views/masters/account_form_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/notice.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>

namespace {

// The name of the first row whose id text equals the id's text.
std::optional<QString> accountNameOfId(const Rows& rows, qint64 id)
{
    // Both sides are compared as text, so a row can match whether it holds its id as the number 7
    // or as the text 7.
    const QString idText = QString::number(id);
    for (const Row& r : rows) {
        if (Format::plain(r.value(QStringLiteral("id"))) == idText) {
            const QVariant n = r.value(QStringLiteral("name"));
            // A null name ends the search without a name; later rows are not tried.
            return n.isNull() ? std::nullopt : std::optional<QString>(n.toString());
        }
    }
    return std::nullopt;
}

// An unset choice becomes a null value and not 0, so the saved row names no group, state or city.
QVariant idOrNull(const Choice& c)
{
    return c.id ? QVariant(*c.id) : QVariant();
}

} // namespace

// ---- state

QStringList AccountFormScreenState::accountTypeList()
{
    return {QStringLiteral("Customer"), QStringLiteral("Supplier"), QStringLiteral("Both"), QStringLiteral("Bank"),
            QStringLiteral("Cash"),     QStringLiteral("Expense"),  QStringLiteral("Other")};
}

// The name is kept even when the id is not an integer. Such a choice still counts as not set,
// since isSet looks at the id alone.
Choice AccountFormScreenState::choiceOf(const QVariant& id, const QString& text)
{
    Choice c;
    c.id = idFromText(id);
    c.name = text;
    return c;
}

// Call this after groups and states are loaded, as the names are looked up in them. An id that is
// not found keeps its place without a name, so saving the account writes the same id back.
void AccountFormScreenState::fillFrom(const Row& account)
{
    name = fieldText(account, QStringLiteral("name"));
    phone = fieldText(account, QStringLiteral("phone"));
    gstNo = fieldText(account, QStringLiteral("gst_no"));
    address = fieldText(account, QStringLiteral("address"));
    interestRate = fieldText(account, QStringLiteral("interest_rate"), QStringLiteral("0"));
    openingBalance = fieldText(account, QStringLiteral("opening_balance"), QStringLiteral("0"));
    const QVariant t = account.value(QStringLiteral("type"));
    // A null type stays unset, so typeError asks for one before the account can be saved.
    type = t.isNull() ? std::nullopt : std::optional<QString>(t.toString());
    openingSide = fieldText(account, QStringLiteral("opening_balance_type"), QStringLiteral("Dr"));

    group.clear();
    if (const auto id = idFromText(account.value(QStringLiteral("account_group_id")))) {
        group.id = id;
        group.name = accountNameOfId(groups, *id);
    }
    state.clear();
    city.clear();
    if (const auto id = idFromText(account.value(QStringLiteral("state_id")))) {
        state.id = id;
        state.name = accountNameOfId(states, *id);
    }
}

// With stateId 7, rows whose state_id is 7 are kept and one with 9 is left out. A chosen city 31
// then survives only if a kept row has the id 31. No match at all leaves the list empty.
void AccountFormScreenState::keepCitiesOf(const Rows& allCities, qint64 stateId)
{
    const QString stateText = QString::number(stateId);
    Rows kept;
    for (const Row& r : allCities) {
        if (Format::plain(r.value(QStringLiteral("state_id"))) == stateText)
            kept.append(r);
    }
    cities = kept;
    if (city.id) {
        bool found = false;
        for (const Row& r : kept)
            found = found || Format::plain(r.value(QStringLiteral("id"))) == QString::number(*city.id);
        if (!found)
            city.clear();
    }
}

// Runs after keepCitiesOf, which fills the list the name is taken from and would drop a city it
// does not find. Set at this point, a stored city missing from the list keeps its id and is saved
// again.
void AccountFormScreenState::fillCityFrom(const Row& account)
{
    // Without a state the stored city is not shown, whatever it is.
    if (!idFromText(account.value(QStringLiteral("state_id"))))
        return;
    if (const auto id = idFromText(account.value(QStringLiteral("city_id")))) {
        city.id = id;
        city.name = accountNameOfId(cities, *id);
    }
}

// The city and its rows are dropped even when the same state is picked again. The result is empty
// if the id is not an integer, and the caller then loads no cities.
std::optional<qint64> AccountFormScreenState::chooseState(const QVariant& id, const QString& text)
{
    state = choiceOf(id, text);
    city.clear();
    cities.clear();
    return state.id;
}

QString AccountFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Required") : QString();
}

QString AccountFormScreenState::typeError() const
{
    return type ? QString() : QStringLiteral("Required");
}

QString AccountFormScreenState::openingBalanceError() const
{
    return Bounds::amountText(openingBalance);
}

QString AccountFormScreenState::interestRateError() const
{
    return Bounds::rateText(interestRate);
}

// The id is the only key that depends on editing: it is copied from the stored row and left out
// for a new account. The other keys are written in both cases, so a cleared phone number is sent
// as empty text and not skipped.
Row AccountFormScreenState::buildRow(const std::optional<Row>& account) const
{
    Row row;
    if (account)
        row.insert(QStringLiteral("id"), account->value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), name.trimmed());
    row.insert(QStringLiteral("type"), type ? QVariant(*type) : QVariant());
    row.insert(QStringLiteral("account_group_id"), idOrNull(group));
    row.insert(QStringLiteral("phone"), phone.trimmed());
    row.insert(QStringLiteral("gst_no"), gstNo.trimmed());
    row.insert(QStringLiteral("address"), address.trimmed());
    row.insert(QStringLiteral("state_id"), idOrNull(state));
    row.insert(QStringLiteral("city_id"), idOrNull(city));
    row.insert(QStringLiteral("interest_rate"), Bounds::typedAtSave(interestRate));
    row.insert(QStringLiteral("opening_balance"), Bounds::typedAmountAtSave(openingBalance));
    row.insert(QStringLiteral("opening_balance_type"), openingSide);
    return row;
}

// ---- screen

AccountFormScreen::AccountFormScreen(std::optional<Row> account, QWidget* parent)
    : QWidget(parent), m_account(std::move(account))
{
    setObjectName(QStringLiteral("accountFormScreen"));
    m_frame = FormFrame::fill(this, m_account ? QStringLiteral("Edit Ledger") : QStringLiteral("New Ledger"), 800);
    build();
    initForm();
}

// Makes the fields with their starting values; a stored account is shown later by finishLoading.
// The checks read m_state and not the widgets, so for text fields they see what readEntries copied
// last.
void AccountFormScreen::build()
{
    FormFrame* f = m_frame;
    f->addSection(QStringLiteral("Basic Details"));
    m_nameField = f->lineEdit(QStringLiteral("nameController"), QStringLiteral("Account/Party Name *"), QStringLiteral("business"));
    // Starts with no items and no choice; finishLoading adds the types once they are in m_state.
    m_typeField = f->comboBox(QStringLiteral("selectedType"), QStringLiteral("Account Type *"), {}, std::nullopt,
                              QStringLiteral("category"));
    m_name = m_nameField->lineEdit();
    m_type = m_typeField->comboBox();
    f->addRow({m_nameField, m_typeField}, {2, 1});
    f->addCheck(m_nameField, [this] { return m_state.nameError(); });
    f->addCheck(m_typeField, [this] { return m_state.typeError(); });
    // activated fires when the user picks an item, not when code changes the index. Clearing and
    // refilling the box in finishLoading therefore leaves m_state.type alone.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_state.type = m_type->itemText(index);
    });

    // The group has no check on the frame; saveAccount tests it separately after validate.
    m_groupField = f->pickBox(QStringLiteral("selectedGroup"), QStringLiteral("Chart of Account Group *"),
                              QStringLiteral("Select Group"), [this] { openGroupPicker(); }, QStringLiteral("account_tree"));
    f->addWidget(m_groupField);

    f->addSection(QStringLiteral("Contact & Location"));
    auto* phone = f->lineEdit(QStringLiteral("phoneController"), QStringLiteral("Phone Number"), QStringLiteral("phone"));
    auto* gst = f->lineEdit(QStringLiteral("gstController"), QStringLiteral("GSTIN"), QStringLiteral("receipt"));
    m_phone = phone->lineEdit();
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_gst = gst->lineEdit();
    f->addRow({phone, gst});
    auto* address = f->textArea(QStringLiteral("addressController"), QStringLiteral("Street Address"), QStringLiteral("location_on"), 2);
    m_address = address->textArea();
    f->addWidget(address);
    m_stateField = f->pickBox(QStringLiteral("selectedState"), QStringLiteral("State"), QStringLiteral("Select State"),
                              [this] { openStatePicker(); });
    m_cityField = f->pickBox(QStringLiteral("selectedCity"), QStringLiteral("City"), QStringLiteral("Select City"),
                             [this] { openCityPicker(); });
    f->addRow({m_stateField, m_cityField});

    f->addSection(QStringLiteral("Financials"));
    auto* opening = f->lineEdit(QStringLiteral("openingBalanceController"), QStringLiteral("Opening Balance"),
                                QStringLiteral("account_balance_wallet"), QStringLiteral("0"));
    auto* side = f->comboBox(QStringLiteral("openingBalanceType"), QStringLiteral("Dr / Cr"),
                             {QStringLiteral("Dr"), QStringLiteral("Cr")}, QStringLiteral("Dr"));
    auto* interest = f->lineEdit(QStringLiteral("interestRateController"), QStringLiteral("Interest Rate (%)"),
                                 QStringLiteral("percent"), QStringLiteral("0"));
    m_opening = opening->lineEdit();
    m_opening->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_side = side->comboBox();
    m_interest = interest->lineEdit();
    m_interest->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->addRow({opening, side, interest});
    f->addCheck(opening, [this] { return m_state.openingBalanceError(); });
    f->addCheck(interest, [this] { return m_state.interestRateError(); });
    // User picks only, as with the type box, so selecting the stored side in finishLoading does
    // not come back through here.
    connect(m_side, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_state.openingSide = m_side->itemText(index);
    });

    FormFrame::moveOnEnter(m_name, m_type);
    FormFrame::moveOnEnter(m_phone, m_gst);
    FormFrame::moveOnEnter(m_gst, m_address);
    FormFrame::moveOnEnter(m_opening, m_side);
    // Enter moves on in the fields linked above; in the interest rate, the last field of the form,
    // it saves.
    f->saveOnEnter(m_interest);
    f->addButtonRight(f->saveButton(QStringLiteral("SAVE LEDGER"), [this] { saveAccount(); }));
}

// Works in two halves: a database job reads into a shared Lists, and the handler then copies the
// results to m_state and fills the form. The job itself never touches m_state.
void AccountFormScreen::initForm()
{
    // An empty optional means the list was not read, which differs from a list read with no rows.
    // Only a list that was read replaces the rows in m_state.
    struct Lists {
        std::optional<Rows> groups, states;
        bool types = false;
    };
    // Each list is read in turn; a failure keeps what was read before it.
    auto lists = std::make_shared<Lists>();
    // The job and the handler each hold the shared pointer, so the lists outlive this call and
    // survive a job that ends in an exception.
    auto loaded = LocalDatabaseService::instance().run([lists](DatabaseHandle& db) {
        const QVariantMap g = ApiService::getApiOn(db, QStringLiteral("account-groups"));
        if (isOk(g))
            lists->groups = ApiService::parseSafeList(g.value(QStringLiteral("data")), QStringLiteral("account_groups"));
        const QVariantMap s = ApiService::getApiOn(db, QStringLiteral("states"));
        if (isOk(s))
            lists->states = ApiService::parseSafeList(s.value(QStringLiteral("data")), QStringLiteral("states"));
        // Reached even if a read answered that it was not ok, but skipped when one throws. The
        // type list then stays as it was, and finishLoading still offers the type stored in the
        // account.
        lists->types = true;
        return true;
    });
    whenFinished(this, loaded, [this, lists](QFuture<bool> done) {
        valueOf(done, QStringLiteral("Error loading local dependencies: ")); // what was read stays in `lists`
        if (lists->groups)
            m_state.groups = *lists->groups;
        if (lists->states)
            m_state.states = *lists->states;
        if (lists->types)
            m_state.accountTypes = AccountFormScreenState::accountTypeList();
        // Must follow the copying of the lists above, or the group and state would get no names.
        if (m_account)
            m_state.fillFrom(*m_account);
        // Only a stored state needs a second load. Both paths end in finishLoading, so the form
        // opens even if the cities cannot be read.
        if (m_account && m_state.state.id)
            fetchCities(*m_state.state.id, [this] { finishLoading(); });
        else
            finishLoading();
    });
}

// Copies m_state into the widgets, the opposite way to readEntries. The city is set first because
// showChoices below displays it.
void AccountFormScreen::finishLoading()
{
    if (m_account)
        m_state.fillCityFrom(*m_account);
    m_name->setText(m_state.name);
    m_phone->setText(m_state.phone);
    m_gst->setText(m_state.gstNo);
    m_address->setPlainText(m_state.address);
    m_opening->setText(m_state.openingBalance);
    m_interest->setText(m_state.interestRate);
    // Emptied first, so running initForm again does not list the types twice.
    m_type->clear();
    m_type->addItems(m_state.accountTypes);
    // A stored type outside the list stays chosen and visible.
    if (m_state.type && !m_state.accountTypes.contains(*m_state.type))
        m_type->addItem(*m_state.type);
    // The index -1 shows no choice. Without it Qt would select the first item added to the empty
    // box, and Customer would appear chosen while m_state.type is still unset.
    m_type->setCurrentIndex(m_state.type ? m_type->findText(*m_state.type) : -1);
    // findText matches the exact case by default, so a stored side cr is not found beside Dr and
    // Cr and is added as a third entry. The search below then finds it.
    if (m_side->findText(m_state.openingSide) < 0)
        m_side->addItem(m_state.openingSide);
    m_side->setCurrentIndex(m_side->findText(m_state.openingSide));
    showChoices();
    m_state.loading = false;
    m_frame->setLoading(false);
    // Sent last, so a listener finds the fields filled and loading already false.
    emit ready();
}

// Requests the whole city list and lets keepCitiesOf pick out the state's rows. A failed read
// leaves m_state.cities as it was, which is empty after a new state was chosen.
void AccountFormScreen::fetchCities(qint64 stateId, std::function<void()> then)
{
    whenFinished(this, ApiService().getApi(QStringLiteral("cities")), [this, stateId, then](QFuture<QVariantMap> done) {
        const std::optional<QVariantMap> r = valueOf(done, QStringLiteral("Error fetching cities locally: "));
        if (r && isOk(*r)) {
            m_state.keepCitiesOf(ApiService::parseSafeList(r->value(QStringLiteral("data")), QStringLiteral("cities")),
                                 stateId);
            // Needed because keepCitiesOf may have dropped the chosen city.
            showChoices();
        }
        // Kept outside the success test, because on opening this callback is what ends the loading
        // state.
        if (then)
            then();
    });
}

// The pick boxes do not follow m_state by themselves, so this is called after a change to the
// group, state or city.
void AccountFormScreen::showChoices()
{
    FormFrame::pickBoxOf(m_groupField)->setValue(m_state.group.name);
    FormFrame::pickBoxOf(m_stateField)->setValue(m_state.state.name);
    FormFrame::pickBoxOf(m_cityField)->setValue(m_state.city.name);
}

void AccountFormScreen::openSearchableDropdown(const Rows& rows,
                                               std::function<void(const QVariant&, const QString&)> onSelected,
                                               const QString& title)
{
    m_frame->openPicker(title, rows, std::move(onSelected));
}

void AccountFormScreen::openGroupPicker()
{
    openSearchableDropdown(m_state.groups, [this](const QVariant& id, const QString& text) {
        m_state.group = AccountFormScreenState::choiceOf(id, text);
        showChoices();
    }, QStringLiteral("Select Account Group"));
}

void AccountFormScreen::openStatePicker()
{
    openSearchableDropdown(m_state.states, [this](const QVariant& id, const QString& text) {
        const auto stateId = m_state.chooseState(id, text);
        // Shown before the cities are requested, so the old city leaves its box at once and not
        // when the new list arrives.
        showChoices();
        if (stateId)
            fetchCities(*stateId);
    }, QStringLiteral("Select State"));
}

void AccountFormScreen::openCityPicker()
{
    // Before a state is chosen the city list is empty, so the user gets a notice instead of a
    // picker with nothing in it.
    if (!m_state.state.isSet()) {
        Notice::show(this, QStringLiteral("Please select a State first"), NoticeKind::Info, 4000);
        return;
    }
    openSearchableDropdown(m_state.cities, [this](const QVariant& id, const QString& text) {
        m_state.city = AccountFormScreenState::choiceOf(id, text);
        showChoices();
    }, QStringLiteral("Select City"));
}

// Copies the texts just as typed; trimming waits until buildRow. Type, side, group, state and city
// are absent because their handlers have already stored them.
void AccountFormScreen::readEntries()
{
    m_state.name = m_name->text();
    m_state.phone = m_phone->text();
    m_state.gstNo = m_gst->text();
    m_state.address = m_address->toPlainText();
    m_state.openingBalance = m_opening->text();
    m_state.interestRate = m_interest->text();
}

void AccountFormScreen::saveAccount()
{
    // Tested before readEntries, so a second press during a save does not change m_state.
    if (m_frame->isSaving())
        return;
    // Must come before validate, whose checks read m_state; otherwise they would judge the values
    // from before the user's typing.
    readEntries();
    if (!m_frame->validate())
        return;
    if (!m_state.hasGroup()) {
        Notice::show(this, QStringLiteral("Please select an Account Group"), NoticeKind::Error, 4000);
        return;
    }
    if (!m_frame->beginSave())
        return;
    m_state.saving = true;
    // Built once from the checked state, so typing after this point does not alter the row being
    // saved.
    const Row row = m_state.buildRow(m_account);
    // Connected before finishSave so that a save ending at once is not missed. The single-shot
    // type removes the connection after one signal; without it each further save would add another
    // handler.
    connect(m_frame, &FormFrame::saveFinished, this, [this] { m_state.saving = false; }, Qt::SingleShotConnection);
    m_frame->finishSave(ApiService().save(QStringLiteral("accounts"), row),
                        QStringLiteral("Account saved successfully!"));
}
