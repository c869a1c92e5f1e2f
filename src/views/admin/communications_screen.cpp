/*
 * Shows and edits the messaging settings, and runs the wallet top-up. Settings are loaded by a
 * database job and go through fill() into m_settings and the widgets; settings() makes the reverse
 * trip, laying the widgets' text over m_settings before a save. A top-up passes from the recharge
 * sheet to initiateTopup(), which asks the server for an order and opens the checkout, and then to
 * verify(), which confirms the payment and reloads the settings. The order ids kept between those
 * two steps tie the payment to the order it was opened for.
 */
#include "views/admin/communications_screen.h"

#include "platform/secret_store.h"
#include "services/admin/topup.h"
#include "services/api_service.h"
#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/admin/admin_gate.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/searchable_list_modal.h"
#include "widgets/typed_entries.h"

#include <QCheckBox>
#include <QDebug>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A window at least 800 wide shows a dialog at most 450 wide; a narrower one a bottom sheet.
OverlayHost::Options rechargeOptions(bool isDesktop)
{
    if (isDesktop)
        return {.maxWidth = 450, .minWidth = 360};
    return {.placement = OverlayHost::Placement::Sheet};
}
} // namespace

// The placement is worked out from the parent, since the base class needs its options before this
// object exists. The button and the Return key both end in proceed(), so the amount is checked the
// same way on either route.
RechargeSheet::RechargeSheet(std::function<void(double)> onProceed, QWidget* parent)
    : OverlayHost(parent, rechargeOptions(SearchableListModal::isDesktopFor(parent))), m_onProceed(std::move(onProceed))
{
    setObjectName(QStringLiteral("rechargeSheet"));
    QWidget* card = panel();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(Icons::icon(QStringLiteral("account_balance_wallet"), Brand::green, 28).pixmap(28, 28));
    auto* title = new QLabel(QStringLiteral("Recharge Wallet"), card);
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(icon);
    head->addWidget(title, 1);
    // Only the centred dialog gets a close button; the bottom sheet is built without one.
    if (options().placement == Placement::Centre) {
        auto* close = new QToolButton(card);
        close->setObjectName(QStringLiteral("close"));
        close->setToolTip(QStringLiteral("Close"));
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::mutedText(), 20));
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        head->addWidget(close, 0, Qt::AlignTop);
    }
    col->addLayout(head);
    auto* text = new QLabel(QStringLiteral("Add funds to continue sending automatic WhatsApp messages and PDFs."), card);
    text->setWordWrap(true);
    col->addWidget(text);
    m_amount = new QLineEdit(QStringLiteral("500"), card);
    m_amount->setObjectName(QStringLiteral("amountController"));
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setMinimumHeight(56);
    QFont big = m_amount->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    m_amount->setFont(big);
    m_amount->addAction(Icons::icon(QStringLiteral("currency_rupee"), Brand::green, 24), QLineEdit::LeadingPosition);
    col->addWidget(m_amount);
    auto* presets = new QHBoxLayout;
    for (const int value : {500, 1000, 2000}) {
        auto* b = new QPushButton(QStringLiteral("₹%1").arg(value), card);
        b->setObjectName(QStringLiteral("preset%1").arg(value));
        b->setProperty("variant", QStringLiteral("text"));
        // Push buttons in a QDialog are auto-default, so Return in the amount field would also
        // press one of them. Here that could be a preset, which would overwrite the typed amount.
        b->setAutoDefault(false);
        // A preset replaces the amount and does not add to it: with 500 in the field, pressing
        // ₹1000 gives 1000, not 1500.
        connect(b, &QPushButton::clicked, this, [this, value] { m_amount->setText(QString::number(value)); });
        presets->addWidget(b);
    }
    col->addLayout(presets);
    auto* pay = new QPushButton(QStringLiteral("PROCEED TO PAY"), card);
    pay->setObjectName(QStringLiteral("proceedToPay"));
    pay->setMinimumHeight(48);
    // Return already reaches proceed() through returnPressed below. As an auto-default button this
    // one could answer the same key press and call it a second time.
    pay->setAutoDefault(false);
    col->addWidget(pay);
    connect(pay, &QPushButton::clicked, this, &RechargeSheet::proceed);
    connect(m_amount, &QLineEdit::returnPressed, this, &RechargeSheet::proceed);
    KeyboardNav::setFigure(m_amount);
    TypedEntries::watch(card);
    place();
}

// Reads the amount from the text and lets TopUp decide whether it is acceptable. A refusal shows
// its reason and returns before accept(), so the sheet stays open with the typed text for
// correction.
void RechargeSheet::proceed()
{
    const double amount = TopUp::readAmount(m_amount->text());
    if (const auto refusal = TopUp::amountRefusal(amount)) {
        Notice::show(parentWidget() ? parentWidget() : this, *refusal, NoticeKind::Info, 4000);
        return;
    }
    // The callback is copied to a local first, so the call after accept() does not read a member
    // of a sheet that closing may have destroyed. Accepting first also means the top-up starts
    // with the sheet already dismissed.
    auto onProceed = m_onProceed;
    accept();
    if (onProceed)
        onProceed(amount);
}

namespace {

// Password echo hides the characters on screen only; text() still returns what was typed, which is
// what settings() relies on.
FormField* secretField(FormFrame* frame, const QString& name, const QString& label)
{
    FormField* f = frame->lineEdit(name, label, QStringLiteral("key"));
    f->lineEdit()->setEchoMode(QLineEdit::Password);
    return f;
}

} // namespace

// The order matters here: the frame comes first because the builders create their fields through
// it, and fill() comes after all the builders because it writes to widgets from every block.
CommunicationsScreen::CommunicationsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("communicationsScreen"));
    m_frame = new FormFrame(QString(), false, 900);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(m_frame, QStringLiteral("Communications & APIs"),
                                        new CustomAppBar(QStringLiteral("Communications & APIs")), nullptr, this));

    m_frame->addSection(QStringLiteral("1. Select WhatsApp Provider"));
    m_frame->addWidget(buildProviderCards());
    // One block per provider, in the order of the cards.
    m_blocks = new QStackedWidget;
    m_blocks->setObjectName(QStringLiteral("providerBlocks"));
    // showProvider() uses a card's index as the page index, so a provider added to or moved within
    // Communications::providers() needs its block at the same position here.
    m_blocks->addWidget(buildWalletBlock());
    m_blocks->addWidget(buildWabaBlock());
    m_blocks->addWidget(buildInstanceBlock());
    m_frame->addWidget(m_blocks);
    m_frame->addWidget(buildRulesBlock());

    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE SETTINGS"), [this] { saveSettings(); }, 220));
    m_frame->column()->addStretch();
    // Shows the default settings until the load delivers stored ones, so the balance labels have
    // text and the cards have their styling from the start.
    fill(m_settings);
    // Loading is left to the gate's callback and is not started directly by the constructor.
    AdminGate::guard(this, m_frame, [this] { loadSettings(); });
}

// Builds one card and leaves its chosen look to showProvider(). The provider's value and colour
// are stored as properties on the button, so the card can later be matched and restyled without
// looking up the provider again.
QPushButton* CommunicationsScreen::providerCard(const Communications::Provider& p, QWidget* row)
{
    auto* card = new QPushButton(row);
    card->setObjectName(Dialogs::objectNameFor(p.value) + QStringLiteral("Provider"));
    card->setCheckable(true);
    card->setFixedSize(280, 200);
    card->setProperty("providerValue", p.value);
    card->setProperty("providerColour", p.colour);
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(p.title, card);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    auto* description = new QLabel(p.description, card);
    description->setWordWrap(true);
    auto* badge = new QLabel(p.badge, card);
    badge->setProperty("role", QStringLiteral("chip"));
    // The labels cover much of the button. Letting mouse events pass through them makes a click on
    // the text or the badge count as a click on the card.
    for (QLabel* l : {title, description, badge})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* icon = new QLabel(card);
    icon->setPixmap(Icons::icon(QStringLiteral("chat"), p.colour, 28).pixmap(28, 28));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The check mark at the top right of the chosen card.
    auto* check = new QLabel(card);
    check->setObjectName(QStringLiteral("providerCheck"));
    check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), p.colour, 24));
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    check->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addStretch(1);
    top->addWidget(check, 0, Qt::AlignTop);
    c->addLayout(top);
    c->addWidget(title);
    c->addWidget(description, 1);
    c->addWidget(badge, 0, Qt::AlignLeft);
    // The value is captured as a copy because p is only a reference to an element of the caller's
    // loop, and the click comes long after that loop has ended.
    connect(card, &QPushButton::clicked, this, [this, value = p.value] { selectProvider(value); });
    return card;
}

// Puts the cards in a row that scrolls sideways when the window is too narrow for them. m_cards is
// filled in the order of Communications::providers(), and showProvider() depends on that order.
QWidget* CommunicationsScreen::buildProviderCards()
{
    auto* cardsScroll = new QScrollArea;
    cardsScroll->setFrameShape(QFrame::NoFrame);
    cardsScroll->setWidgetResizable(true);
    cardsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cardsRow = new QWidget;
    auto* cards = new QHBoxLayout(cardsRow);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    for (const Communications::Provider& p : Communications::providers()) {
        QPushButton* card = providerCard(p, cardsRow);
        cards->addWidget(card);
        m_cards.append(card);
    }
    cards->addStretch(1);
    cardsScroll->setWidget(cardsRow);
    // The 200 is the fixed height of a card. Room for the horizontal scroll bar is added because
    // the vertical one is switched off, so a bar taking space from the cards would cut off their
    // lower edge. With a bar 10 thick the area would be 214 high.
    cardsScroll->setFixedHeight(200 + Theme::scrollBarThickness + 4);
    return cardsScroll;
}

QFrame* CommunicationsScreen::buildWalletBlock()
{
    // formCard() hands back the card's inner column through this pointer, and the block's widgets
    // are then added to that column.
    QVBoxLayout* col = nullptr;
    QFrame* managed = CatalogueWidgets::formCard(QStringLiteral("WhatsApp Wallet Balance"), &col);
    // The balance card: caption, the balance in large figures, the messages left.
    auto* balanceCard = new QFrame;
    balanceCard->setObjectName(QStringLiteral("balanceCard"));
    balanceCard->setProperty("role", QStringLiteral("infoBox"));
    auto* balanceCol = new QVBoxLayout(balanceCard);
    balanceCol->setContentsMargins(18, 14, 18, 14);
    balanceCol->setSpacing(4);
    auto* current = new QLabel(QStringLiteral("CURRENT BALANCE"));
    current->setProperty("role", QStringLiteral("caption"));
    // The balance and the message count are created empty; fill() writes both from the same credit
    // figure, so they agree with each other.
    m_balance = new QLabel;
    m_balance->setObjectName(QStringLiteral("walletBalance"));
    m_balance->setProperty("role", QStringLiteral("bigFigure"));
    Theme::setTone(m_balance, QStringLiteral("green"));
    m_messagesLeft = new QLabel;
    m_messagesLeft->setObjectName(QStringLiteral("messagesLeft"));
    m_messagesLeft->setProperty("role", QStringLiteral("caption"));
    balanceCol->addWidget(current);
    balanceCol->addWidget(m_balance);
    balanceCol->addWidget(m_messagesLeft);
    auto* managedText = new QLabel(QStringLiteral(
        "You do not need to configure any templates or API keys. Simply maintain a positive wallet balance and the "
        "ERP will handle the delivery automatically."));
    managedText->setWordWrap(true);
    auto* recharge = new QPushButton(Icons::icon(QStringLiteral("add_card"), Qt::white, 20), QStringLiteral("Recharge Wallet"));
    recharge->setObjectName(QStringLiteral("rechargeWallet"));
    connect(recharge, &QPushButton::clicked, this, [this] { openTopupSheet(); });
    col->addWidget(balanceCard);
    col->addWidget(managedText);
    col->addWidget(recharge, 0, Qt::AlignLeft);
    return managed;
}

// The fields are created by the frame and only placed in this card. They exist whichever provider
// is chosen, so text typed here survives a switch to another provider and is still read by
// settings().
QFrame* CommunicationsScreen::buildWabaBlock()
{
    QVBoxLayout* col = nullptr;
    QFrame* waba = CatalogueWidgets::formCard(QStringLiteral("Official WABA Configuration"), &col);
    m_wabaToken = secretField(m_frame, QStringLiteral("wabaAccessToken"), QStringLiteral("Permanent Access Token (EAA...) *"));
    m_wabaPhoneId = m_frame->lineEdit(QStringLiteral("wabaPhoneNumberId"), QStringLiteral("Phone Number ID *"));
    m_wabaAccountId = m_frame->lineEdit(QStringLiteral("wabaBusinessAccountId"), QStringLiteral("WhatsApp Business Account ID"));
    col->addWidget(m_wabaToken);
    col->addWidget(DocumentWidgets::pair(m_wabaPhoneId, m_wabaAccountId, 1, 1, 16));
    return waba;
}

// Follows the pattern of the WABA block: the frame creates the fields, the card arranges them, and
// the API key is masked through secretField().
QFrame* CommunicationsScreen::buildInstanceBlock()
{
    QVBoxLayout* col = nullptr;
    QFrame* instance = CatalogueWidgets::formCard(QStringLiteral("Instance Configuration"), &col);
    m_url = m_frame->lineEdit(QStringLiteral("whatsappUrl"), QStringLiteral("API Base URL (https://...) *"), QStringLiteral("link"));
    m_instanceId = m_frame->lineEdit(QStringLiteral("whatsappInstanceId"), QStringLiteral("Instance ID *"));
    m_apiKey = secretField(m_frame, QStringLiteral("whatsappApiKey"), QStringLiteral("Global API Key *"));
    col->addWidget(m_url);
    col->addWidget(DocumentWidgets::pair(m_instanceId, m_apiKey, 1, 1, 16));
    return instance;
}

// This block sits outside the provider stack, so the auto-send rule and the SMS fallback stay
// visible and apply whichever provider is chosen.
QFrame* CommunicationsScreen::buildRulesBlock()
{
    QVBoxLayout* col = nullptr;
    QFrame* rules = CatalogueWidgets::formCard(QStringLiteral("Automation Rules & Fallback"), &col);
    col->addWidget(CatalogueWidgets::statusSwitch(QStringLiteral("autoSendInvoice"), QStringLiteral("Auto-Send Invoices"),
                                                  QStringLiteral("Send WhatsApp PDF when a Sales Invoice is saved."),
                                                  QStringLiteral("Send WhatsApp PDF when a Sales Invoice is saved."),
                                                  false, &m_autoSend));
    auto* fallback = new QLabel(QStringLiteral("Fallback DLT / SMS Gateway API"));
    QFont heading = fallback->font();
    heading.setBold(true);
    fallback->setFont(heading);
    col->addWidget(fallback);
    m_sms = secretField(m_frame, QStringLiteral("smsApiKey"), QStringLiteral("Paste your HTTP API URL or Token here..."));
    // A fixed-width font for a value that may be a long URL or token; the masking set by
    // secretField() is unaffected.
    m_sms->lineEdit()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    col->addWidget(m_sms);
    auto* note = new QLabel(QStringLiteral("Used if WhatsApp fails or client lacks internet access."));
    note->setWordWrap(true);
    col->addWidget(note);
    return rules;
}

// m_checkout stays null until a top-up gets as far as the checkout, hence the test. The handlers
// given to it capture this, so it is cleared while the screen still exists.
CommunicationsScreen::~CommunicationsScreen()
{
    if (m_checkout)
        m_checkout->clear();
}

// Makes s the current state and shows it. The whole struct is kept, not just the parts with an
// input, because settings() later takes the row id, the provider and the credits from m_settings.
// Every widget is overwritten, so use selectProvider() when only the provider changes.
void CommunicationsScreen::fill(const Communications::Settings& s)
{
    m_settings = s;
    m_wabaToken->lineEdit()->setText(s.wabaAccessToken);
    m_wabaPhoneId->lineEdit()->setText(s.wabaPhoneNumberId);
    m_wabaAccountId->lineEdit()->setText(s.wabaBusinessAccountId);
    m_url->lineEdit()->setText(s.whatsappUrl);
    m_instanceId->lineEdit()->setText(s.whatsappInstanceId);
    m_apiKey->lineEdit()->setText(s.whatsappApiKey);
    m_sms->lineEdit()->setText(s.smsApiKey);
    m_autoSend->setChecked(s.autoSendInvoice);
    m_balance->setText(QStringLiteral("₹") + Format::fixed(s.waCredits, 2));
    m_messagesLeft->setText(QStringLiteral("Approx. %1 messages remaining").arg(Communications::messagesLeft(s.waCredits)));
    showProvider();
}

// Brings the cards and the visible block into line with m_settings.provider. If no card has that
// value, all the cards are drawn as not chosen and the stack stays on the page it was showing.
void CommunicationsScreen::showProvider()
{
    for (int i = 0; i < m_cards.size(); ++i) {
        const bool chosen = m_cards.at(i)->property("providerValue").toString() == m_settings.provider;
        QPushButton* card = m_cards.at(i);
        // A checkable button toggles itself before clicked is emitted, so clicking the chosen card
        // would leave it unchecked. Setting the state from the stored provider puts that right and
        // also unchecks the previously chosen card.
        card->setChecked(chosen);
        // The chosen provider's card is tinted in its colour with a border of 2 in
        // it and a check mark; the others have a neutral border of 1.
        const QColor colour = card->property("providerColour").value<QColor>();
        card->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 16px; }")
                         .arg(Theme::rgba(Theme::withAlpha(colour, 0.10)), Theme::rgba(colour))
                   : QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                    "QPushButton:hover { background: %3; }")
                         .arg(Theme::rgba(Theme::surface()), Theme::rgba(Theme::border()),
                              Theme::rgba(Theme::withAlpha(colour, 0.05))));
        // The label is found by the object name given in providerCard(), and the result is used
        // without a null test, so the two names must stay the same.
        card->findChild<QLabel*>(QStringLiteral("providerCheck"))->setVisible(chosen);
        if (chosen)
            m_blocks->setCurrentIndex(i);
    }
}

// Changes the choice in memory only; it reaches the database with the next saveSettings(). It
// calls showProvider() and not fill(), which would put the last stored text back over unsaved
// edits in the fields.
void CommunicationsScreen::selectProvider(const QString& value)
{
    m_settings.provider = value;
    showProvider();
}

// Starts from m_settings so that values without an input, such as the row id and the provider, are
// carried along, then overlays each field. The fields of the hidden blocks are included, so saving
// with one provider chosen keeps the credentials typed for the others. Text is taken as typed,
// with no trimming here.
Communications::Settings CommunicationsScreen::settings() const
{
    Communications::Settings s = m_settings;
    s.wabaAccessToken = m_wabaToken->lineEdit()->text();
    s.wabaPhoneNumberId = m_wabaPhoneId->lineEdit()->text();
    s.wabaBusinessAccountId = m_wabaAccountId->lineEdit()->text();
    s.whatsappUrl = m_url->lineEdit()->text();
    s.whatsappInstanceId = m_instanceId->lineEdit()->text();
    s.whatsappApiKey = m_apiKey->lineEdit()->text();
    s.smsApiKey = m_sms->lineEdit()->text();
    s.autoSendInvoice = m_autoSend->isChecked();
    return s;
}

// Shows the frame as loading until the job finishes. If the load fails, valueOf() yields nothing,
// fill() is skipped and the widgets keep what they showed; the loading state is lifted on both
// paths, as otherwise a failed load would leave the page waiting.
void CommunicationsScreen::loadSettings()
{
    m_frame->setLoading(true);
    auto future = LocalDatabaseService::instance().run(
        [](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); });
    whenFinished(this, future, [this](QFuture<Communications::Settings> done) {
        if (const auto settings = valueOf(done, QStringLiteral("Error loading communication settings: ")))
            fill(*settings);
        m_frame->setLoading(false);
    });
}

// Copies the form, the tenant and the signed-in actor before the job is handed over, so the job
// touches no widget and later edits or a change of tenant do not alter a save already under way.
// If beginSave() refuses, nothing is read or written.
void CommunicationsScreen::saveSettings()
{
    if (!m_frame->beginSave())
        return;
    const Communications::Settings s = settings();
    const qint64 tenant = Preferences::currentTenantId();
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    auto future = LocalDatabaseService::instance().run(
        [s, tenant, actor](DatabaseHandle& db) {
            // A key store that throws reaches the user through outcomeOf.
            return Communications::save(db, s, tenant, actor, SecretStore::key());
        });
    // The screen stays open after a save: it shows what was stored, and keeps
    // the row id for the next one.
    m_frame->finishSaveStaying(future, [this, s](const Outcome& outcome) {
        // The id is taken from the outcome because s was captured before the save, when a first
        // save would not yet have had a row. Passing the result through fill() puts the id into
        // m_settings, where the next settings() call picks it up.
        Communications::Settings saved = Communications::stored(s);
        saved.id = outcome.id;
        fill(saved);
    });
}

// open() returns at once, so the caller gets the sheet while it is still showing. The amount
// arrives later through the callback, and only if proceed() accepts it.
RechargeSheet* CommunicationsScreen::openTopupSheet()
{
    auto* sheet = new RechargeSheet([this](double amount) { initiateTopup(amount); }, this);
    sheet->open();
    return sheet;
}

// First stage of a top-up: asks the server for an order and opens the checkout only if the reply
// calls for it. A request that failed, a reply reporting failure and a reply naming another
// gateway each end here with their own notice, before any order id is stored.
void CommunicationsScreen::initiateTopup(double amount)
{
    Notice::show(this, QStringLiteral("Initializing Secure Gateway..."), NoticeKind::Info);
    whenFinished(this, ApiService().postApi(QString::fromLatin1(TopUp::kInitiateEndpoint), TopUp::initiateRow(amount)),
                 [this](QFuture<QVariantMap> done) {
                     QString error;
                     const std::optional<QVariantMap> response = valueOf(done, QString(), &error);
                     if (!response) {
                         Notice::error(this, Saving::failure(error, QString()).message);
                         return;
                     }
                     const TopUp::Initiate initiate = TopUp::readInitiate(*response);
                     switch (initiate.kind) {
                     case TopUp::Initiate::Kind::Failed:
                         Notice::show(this, initiate.message, NoticeKind::Error);
                         return;
                     case TopUp::Initiate::Kind::OtherGateway:
                         Notice::show(this, initiate.message, NoticeKind::Orange);
                         return;
                     case TopUp::Initiate::Kind::OpenCheckout:
                         break;
                     }
                     // The ids are kept in members because the payment result arrives in a later
                     // callback, after this reply is gone. They are set before the checkout opens,
                     // so verify() finds them however soon success is reported.
                     m_orderId = initiate.orderId;
                     m_localTxnId = initiate.localTxnId;
                     // The checkout may throw as it opens: no future here.
                     try {
                         m_checkout = PaymentCheckout::create();
                         // The handlers are attached before open(), so a result reported while the
                         // checkout is opening already has a receiver. Only success leads to
                         // another request; a failure or an external wallet just shows a notice.
                         m_checkout->setHandlers(
                             {[this](const PaymentCheckout::Success& s) { verify(s); },
                              [this](const PaymentCheckout::Failure& f) {
                                  Notice::show(this, TopUp::paymentFailedNotice(f), NoticeKind::Error);
                              },
                              [this](const QString& wallet) {
                                  Notice::show(this, TopUp::externalWalletNotice(wallet), NoticeKind::Orange);
                              }});
                         m_checkout->open(initiate.options);
                     } catch (const std::exception& e) {
                         qDebug().noquote() << QStringLiteral("Razorpay Error: ") + QString::fromUtf8(e.what());
                     }
                 });
}

// Second stage: sends the checkout's result to the server along with the ids stored by
// initiateTopup(). Success is announced only once the server's reply says ok; a failed request and
// a refused payment both stop with an error and leave the displayed balance alone.
void CommunicationsScreen::verify(const PaymentCheckout::Success& success)
{
    Notice::show(this, QStringLiteral("Verifying Payment..."), NoticeKind::Info);
    whenFinished(this,
                 ApiService().postApi(QString::fromLatin1(TopUp::kVerifyEndpoint),
                                      TopUp::verifyRow(m_orderId, m_localTxnId, success)),
                 [this](QFuture<QVariantMap> done) {
                     QString error;
                     const std::optional<QVariantMap> response = valueOf(done, QString(), &error);
                     if (!response) {
                         Notice::error(this, Saving::failure(error, QStringLiteral("Verification Error: ")).message);
                         return;
                     }
                     const TopUp::Verify v = TopUp::readVerify(*response);
                     if (!v.ok) {
                         Notice::error(this, v.message);
                         return;
                     }
                     Notice::success(this, v.message);
                     // The balance is not computed here from the amount paid. Reloading sends the
                     // stored credits through fill(), which updates the balance and the message
                     // count together.
                     loadSettings();
                 });
}
