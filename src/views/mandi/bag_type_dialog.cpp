/*
 * Edits the name and default commission of one bag type and leaves the storing to its caller. The
 * constructor fills both fields and attaches their checks; submit() runs them, builds the row,
 * closes the dialog and passes the row on with the id being edited, or with none for a new type.
 */
#include "views/mandi/bag_type_dialog.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/mandi_service.h"
#include "ui/dialogs.h"
#include "widgets/form_frame.h"
#include "widgets/typed_entries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BagTypeDialog::BagTypeDialog(std::optional<Row> typeData, OnSave onSave, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 400, .minWidth = 360}), m_type(std::move(typeData)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("bagTypeDialog"));
    const QString title = m_type ? QStringLiteral("Edit Bag Type") : QStringLiteral("New Bag Type");
    setWindowTitle(title);
    QWidget* card = panel();
    QVBoxLayout* col = Dialogs::titledColumn(card, title);
    auto* name = new QLineEdit(m_type ? m_type->value(QStringLiteral("name")).toString() : QString());
    name->setObjectName(QStringLiteral("nameController"));
    name->setMinimumHeight(40);
    m_name = new FormField(QStringLiteral("Bag Name / Size *"), name, card);
    const QVariant stored = m_type ? m_type->value(QStringLiteral("commission_rate")) : QVariant();
    // A new type starts at "0.00". An edited one shows its stored rate, but a null rate gives an
    // empty box, which the "Required" check stops until a rate is entered.
    auto* rate = new QLineEdit(m_type ? (stored.isNull() || !stored.isValid() ? QString() : Format::plain(stored))
                                      : QStringLiteral("0.00"));
    rate->setObjectName(QStringLiteral("commissionController"));
    rate->setMinimumHeight(40);
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_rate = new FormField(QStringLiteral("Default Commission (₹) *"), rate, card);
    col->addWidget(m_name);
    col->addWidget(m_rate);
    const QString okText = m_type ? QStringLiteral("Update") : QStringLiteral("Save");
    const Dialogs::ButtonRow buttons = Dialogs::buttonRow(card, okText, Dialogs::objectNameFor(okText), false);
    col->addLayout(buttons.layout);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, this, &BagTypeDialog::submit);
    m_name->setCheck([name] { return name->text().isEmpty() ? QStringLiteral("Required") : QString(); });
    m_rate->setCheck([rate] {
        return rate->text().isEmpty() ? QStringLiteral("Required") : Bounds::rateText(rate->text());
    });
    TypedEntries::watch(panel());
    place();
}

void BagTypeDialog::submit()
{
    const QString name = m_name->lineEdit()->text();
    const QString rate = m_rate->lineEdit()->text();
    // The name is judged into a variable first and the rate stands first in the condition, so both
    // checks run and both fields can show their message at once.
    const bool nameOk = m_name->judge();
    if (!m_rate->judge() || !nameOk)
        return;
    std::optional<qint64> editId;
    if (m_type)
        editId = m_type->value(QStringLiteral("id")).toLongLong();
    const Row row = Bardana::bagTypeRow(name, rate);
    // accept() closes the dialog, which its owner may then delete. The callback, row and id are
    // therefore locals by this point, and no member is read afterwards.
    auto onSave = m_onSave;
    accept();
    if (onSave)
        onSave(row, editId);
}
