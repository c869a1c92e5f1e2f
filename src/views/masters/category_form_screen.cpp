/*
 * Lets the user create or edit one product category and saves it through ApiService.
 * CategoryFormScreenState holds the entries: initForm fills them from the row, the widgets start
 * from them and write each change back, and buildRow turns them into the row to save. The checks
 * read the state, not the widgets, so an input that is not connected to it would be neither
 * checked nor saved.
 */
#include "views/masters/category_form_screen.h"

#include "services/api_service.h"
#include "widgets/catalogue_widgets.h"
#include "views/masters/categories_screen_state.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

void CategoryFormScreenState::initForm(const std::optional<Row>& category)
{
    // Set before the early return, since a new category needs the offered types too.
    categoryTypes = CategoriesScreenState::categoryTypes();
    if (!category)
        return;
    name = fieldText(*category, QStringLiteral("name"));
    const QVariant t = category->value(QStringLiteral("type"));
    chosenType = t.isNull() || !t.isValid() ? std::nullopt : std::optional<QString>(t.toString());
}

QString CategoryFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Name is required") : QString();
}

QString CategoryFormScreenState::typeError() const
{
    return chosenType ? QString() : QStringLiteral("Required");
}

Row CategoryFormScreenState::buildRow(const std::optional<Row>& category) const
{
    Row row;
    // Only an edited category carries an id; apart from that, new and edited rows are built alike.
    if (category)
        row.insert(QStringLiteral("id"), category->value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), name.trimmed());
    row.insert(QStringLiteral("type"), chosenType ? QVariant(*chosenType) : QVariant());
    return row;
}

CategoryFormScreen::CategoryFormScreen(std::optional<Row> category, QWidget* parent)
    : QWidget(parent), m_category(std::move(category))
{
    setObjectName(QStringLiteral("categoryFormScreen"));
    // Must run before the fields are built, as they take their first text and choice from m_state.
    m_state.initForm(m_category);
    m_frame = FormFrame::fill(this, m_category ? QStringLiteral("Edit Category") : QStringLiteral("New Category"), 700);

    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QStringLiteral("Category Details"), &col);
    m_nameField = m_frame->lineEdit(QStringLiteral("nameController"), QStringLiteral("Category Name *"),
                                    QStringLiteral("label"), m_state.name);
    QStringList shown;
    for (const QString& t : m_state.categoryTypes)
        shown.append(CategoriesScreenState::shownType(t));
    // A stored type outside the list shows no choice but stays in chosenType, so it passes the
    // required check and is written back unchanged unless the user picks another.
    const std::optional<QString> chosenShown =
        m_state.chosenType && m_state.categoryTypes.contains(*m_state.chosenType)
            ? std::optional<QString>(CategoriesScreenState::shownType(*m_state.chosenType))
            : std::nullopt;
    m_typeField = m_frame->comboBox(QStringLiteral("selectedType"), QStringLiteral("Category Type *"), shown, chosenShown,
                                    QStringLiteral("category"));
    col->addWidget(m_nameField);
    col->addWidget(m_typeField);
    m_frame->addWidget(card);
    FormFrame::moveOnEnter(m_nameField->lineEdit(), m_typeField->comboBox());

    connect(m_nameField->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.name = t; });
    // The index counts in categoryTypes because the labels were made from it in the same order:
    // index 1 shows "Processed Good" and stores "Processed_Good". Sorting or filtering only the
    // labels would store wrong types.
    connect(m_typeField->comboBox(), &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_state.categoryTypes.size())
            m_state.chosenType = m_state.categoryTypes.at(index);
    });
    m_frame->addCheck(m_nameField, [this] { return m_state.nameError(); });
    m_frame->addCheck(m_typeField, [this] { return m_state.typeError(); });
    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE CATEGORY"), [this] { saveCategory(); }));
    m_frame->column()->addStretch();
    m_frame->setLoading(false);
}

void CategoryFormScreen::saveCategory()
{
    // The order matters: nothing is marked as saving until the checks pass, and the row is built
    // and handed to ApiService only when beginSave also agrees.
    if (!m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    m_frame->finishSave(ApiService().save(QStringLiteral("product_categories"), m_state.buildRow(m_category)),
                        QStringLiteral("Category saved!"));
}
