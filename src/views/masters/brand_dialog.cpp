/*
 * Asks for a brand's name and description and hands the finished row to a callback, without
 * writing anything to the database itself. The constructor fills the fields from the given brand,
 * if there is one, and wires the buttons. Confirming runs the name check, builds the row, closes
 * the dialog and then calls back, in that order.
 */
#include "views/masters/brand_dialog.h"

#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/form_frame.h"
#include "widgets/typed_entries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

BrandDialog::BrandDialog(std::optional<Row> brandData, std::function<void(const Row&)> onSave, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 450, .minWidth = 400}), m_brand(std::move(brandData)),
      m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("brandDialog"));
    const QString title = isEdit() ? QStringLiteral("Edit Brand") : QStringLiteral("New Brand");
    setWindowTitle(title);

    QWidget* card = panel();
    QVBoxLayout* col = Dialogs::titledColumn(card, title);

    auto* name = new QLineEdit(m_brand ? fieldText(*m_brand, QStringLiteral("name")) : QString());
    name->setObjectName(QStringLiteral("nameController"));
    name->setMinimumHeight(40);
    name->addAction(Icons::icon(QStringLiteral("branding_watermark"), Brand::green, 20), QLineEdit::LeadingPosition);
    m_name = new FormField(QStringLiteral("Brand Name *"), name, card);
    auto* description = new QPlainTextEdit(m_brand ? fieldText(*m_brand, QStringLiteral("description")) : QString());
    description->setObjectName(QStringLiteral("descriptionController"));
    // Tab moves on to the next control instead of typing a tab into the text.
    description->setTabChangesFocus(true);
    // Room for two lines plus 24 pixels: a line spacing of 16 gives 16 * 2 + 24 = 56.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 24);
    m_description = new FormField(QStringLiteral("Description (Optional)"), description, card);
    col->addWidget(m_name);
    col->addWidget(m_description);
    // Enter in the name field moves on to the description.
    connect(name, &QLineEdit::returnPressed, description, [description] { description->setFocus(Qt::TabFocusReason); });

    const QString okText = isEdit() ? QStringLiteral("Update") : QStringLiteral("Save");
    const Dialogs::ButtonRow buttons = Dialogs::buttonRow(card, okText, Dialogs::objectNameFor(okText), false);
    col->addLayout(buttons.layout);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, this, &BrandDialog::submit);
    m_name->setCheck([name] { return nameError(name->text()); });
    TypedEntries::watch(panel());
    place();
}

QString BrandDialog::nameError(const QString& name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
}

Row BrandDialog::buildRow(const QString& name, const QString& description, const std::optional<Row>& brand)
{
    Row row{{"name", name.trimmed()}, {"description", description.trimmed()}};
    // The id is present only for an edit, so a new brand's row has no such key.
    if (brand)
        row.insert(QStringLiteral("id"), brand->value(QStringLiteral("id")));
    return row;
}

void BrandDialog::submit()
{
    // A refused name keeps the dialog open with the typed texts still in it.
    if (!m_name->judge())
        return;
    const Row row = buildRow(m_name->lineEdit()->text(), m_description->textArea()->toPlainText(), m_brand);
    // Row and callback are local copies, so nothing after accept() relies on the dialog's members,
    // even if closing it leads to its destruction.
    auto onSave = m_onSave;
    accept();
    // The callback may be empty, and calling an empty std::function would throw.
    if (onSave)
        onSave(row);
}
