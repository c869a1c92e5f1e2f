/*
 * Form for adding to or removing from one product's stock by hand. The inputs write their values
 * into m_state as they change, and the products offered by the picker are kept there too.
 * saveAdjustment() checks the form, takes an entry from m_state and runs the write with the
 * tenant, user and time read at that moment. FormFrame holds the saving state and receives the
 * result through finishSave().
 */
#include "views/inventory/adjustment_form_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/inventory/product_list_loader.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AdjustmentFormScreen::AdjustmentFormScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adjustmentFormScreen"));
    m_frame = FormFrame::fill(this, QStringLiteral("Adjust Stock"), 800);

    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QString(), &col);
    auto* info = new QFrame;
    info->setObjectName(QStringLiteral("adjustmentInfo"));
    // Framed in brand green by the theme.
    info->setProperty("role", QStringLiteral("infoBox"));
    auto* infoLine = new QHBoxLayout(info);
    auto* infoIcon = new QLabel;
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info"), Brand::green, 22));
    infoLine->addWidget(infoIcon, 0, Qt::AlignTop);
    auto* infoText = new QLabel(QStringLiteral(
        "Manual adjustments update inventory levels immediately but do not impact financial ledgers."));
    infoText->setWordWrap(true);
    infoLine->addWidget(infoText, 1);
    col->addWidget(info);

    // The product list is read when the box is tapped, not when it is built, so products that
    // arrive after construction are offered.
    m_product = m_frame->pickBox(
        QStringLiteral("product"), QStringLiteral("Target Product *"), QStringLiteral("Tap to Select Product"),
        [this] {
            m_frame->openPicker(QStringLiteral("Select Product"), m_state.products,
                                [this](const QVariant& id, const QString& name) { chooseProduct(idFromText(id), name); });
        },
        QStringLiteral("inventory"));
    col->addWidget(m_product);

    FormField* type = m_frame->comboBox(QStringLiteral("adjustmentType"), QStringLiteral("Adjustment Type *"),
                                        {QStringLiteral("Add to Stock (+)"), QStringLiteral("Remove from Stock (-)")},
                                        QStringLiteral("Add to Stock (+)"));
    FormField* qty = m_frame->lineEdit(QStringLiteral("qtyController"), QStringLiteral("Quantity *"));
    // The hint suggests a keyboard to input methods and does not filter what is typed; the check
    // added below judges the quantity.
    qty->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    line->addWidget(type, 3, Qt::AlignTop);
    line->addWidget(qty, 2, Qt::AlignTop);
    col->addLayout(line);
    m_frame->addWidget(card);

    // Index 1 means remove and any other index means add, so this depends on the order of the two
    // entries above. The connection comes after the starting choice was set, so m_state.type has
    // to start as add by itself.
    connect(type->comboBox(), qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        m_state.type = QString::fromLatin1(i == 1 ? InventoryService::kSubtract : InventoryService::kAdd);
    });
    // The check below reads m_state and not the field, so the text must be mirrored on each
    // change.
    connect(qty->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.quantity = t; });
    m_frame->addCheck(qty, [this] { return InventoryService::quantityProblem(m_state.quantity); });
    m_frame->saveOnEnter(qty->lineEdit());

    m_frame->addButtonRight(
        m_frame->saveButton(QStringLiteral("CONFIRM ADJUSTMENT"), [this] { saveAdjustment(); }, 250, 48));
    m_frame->column()->addStretch();
    initForm();
}

// The list is filled when the load delivers it; until then the picker opens with whatever
// m_state.products holds.
void AdjustmentFormScreen::initForm()
{
    ProductListLoader::load(m_frame, ProductListLoader::Source::Facade, QStringLiteral("Error loading products: "),
                            [this](Rows products) { m_state.products = std::move(products); });
}

// The id is what counts when saving, and the name is what the box shows. An empty id is treated by
// saveAdjustment() as no product chosen.
void AdjustmentFormScreen::chooseProduct(std::optional<qint64> id, const QString& name)
{
    m_state.productId = id;
    m_state.productName = name;
    FormFrame::pickBoxOf(m_product)->setValue(name);
}

void AdjustmentFormScreen::saveAdjustment()
{
    // A repeated click or Enter during a save stops here, before any check can show its message
    // again.
    if (m_frame->isSaving())
        return;
    if (!m_frame->validate())
        return;
    // The product box has no check registered with the frame, so validate() does not cover it and
    // the test is made here.
    if (!m_state.productId) {
        Notice::show(this, QStringLiteral("Please select a product."));
        return;
    }
    // Saving begins after the checks have passed, so refused input does not leave the form in its
    // saving state.
    if (!m_frame->beginSave())
        return;
    // The entry is taken before the write starts, and the job captures it by value, so later edits
    // in the form do not reach it.
    const InventoryService::AdjustmentEntry entry = m_state.entry();
    const qint64 tenant = Preferences::currentTenantId();
    std::optional<qint64> userId = Preferences::getInt(QString::fromLatin1(PrefKeys::userId));
    // A stored id of 0 or below counts as no user: 0 becomes empty, while 7 is passed on.
    if (userId && *userId <= 0)
        userId.reset();
    // The time is that of the confirmation, even if the database job runs later.
    const QDateTime now = Clock::now();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, tenant, userId, now](DatabaseHandle& db) {
                            return InventoryService::saveAdjustment(db, entry, tenant, userId, now);
                        }),
                        QStringLiteral("Stock Adjusted Successfully!"));
}
