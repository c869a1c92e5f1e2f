#include "views/masters/brand_dialog.h"

#include "app/theme.h"
#include "widgets/dialogs.h"
#include "widgets/form_frame.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

BrandDialog::BrandDialog(std::optional<Row> brandData, std::function<void(const Row&)> onSave, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_brand(std::move(brandData)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("brandDialog"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = isEdit() ? QStringLiteral("Edit Brand") : QStringLiteral("New Brand");
    setWindowTitle(title);
    setMaximumWidth(450);
    setMinimumWidth(400);
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(Theme::rgba(Theme::card())));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    col->addWidget(heading);

    auto* name = new QLineEdit(m_brand ? fieldText(*m_brand, QStringLiteral("name")) : QString());
    name->setObjectName(QStringLiteral("nameController"));
    name->setMinimumHeight(40);
    name->addAction(Icons::icon(QStringLiteral("branding_watermark"), Brand::green, 20), QLineEdit::LeadingPosition);
    m_name = new FormField(QStringLiteral("Brand Name *"), name, this);
    auto* description = new QPlainTextEdit(m_brand ? fieldText(*m_brand, QStringLiteral("description")) : QString());
    description->setObjectName(QStringLiteral("descriptionController"));
    description->setTabChangesFocus(true);
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 24);
    m_description = new FormField(QStringLiteral("Description (Optional)"), description, this);
    col->addWidget(m_name);
    col->addWidget(m_description);
    connect(name, &QLineEdit::returnPressed, description, [description] { description->setFocus(Qt::TabFocusReason); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    cancel->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(Theme::rgba(Theme::textColor())));
    const QString okText = isEdit() ? QStringLiteral("Update") : QStringLiteral("Save");
    auto* ok = new QPushButton(okText, this);
    ok->setObjectName(Dialogs::objectNameFor(okText));
    ok->setAutoDefault(false);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px 20px;"
                                     " font-weight: 600; }")
                          .arg(Theme::rgba(Brand::green)));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &BrandDialog::submit);
}

QString BrandDialog::nameError(const QString& name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
}

Row BrandDialog::buildRow(const QString& name, const QString& description, const std::optional<Row>& brand)
{
    Row row{{"name", name.trimmed()}, {"description", description.trimmed()}};
    if (brand)
        row.insert(QStringLiteral("id"), brand->value(QStringLiteral("id")));
    return row;
}

void BrandDialog::submit()
{
    const QString error = nameError(m_name->lineEdit()->text());
    m_name->setError(error);
    if (!error.isEmpty())
        return;
    const Row row = buildRow(m_name->lineEdit()->text(), m_description->textArea()->toPlainText(), m_brand);
    auto onSave = m_onSave;
    accept();
    if (onSave)
        onSave(row);
}
