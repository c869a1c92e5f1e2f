/*
 * Builds the editing widgets of a document form: item lines, charge lines, payment, totals footer
 * and date field. Rows, totals and payment state are written into labels and entries, while user
 * actions leave as signals carrying a row index, the typed text or the chosen value. Both row
 * editors follow one pattern: setRows builds widgets whose handlers hold a fixed index, and
 * refresh rewrites their contents, falling back to setRows when the row count differs. They also
 * share one file-level pointer, set while an Add click is being answered, which tells setRows to
 * focus the new last row.
 */
#include "widgets/document_widgets.h"

#include "ui/keyboard_nav.h"
#include "ui/theme.h"
#include "services/bounds.h"
#include "services/documents.h"
#include "services/format.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/form_frame.h"
#include "widgets/spinner.h"
#include "widgets/typed_date_edit.h"
#include "ui/overlay_host.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The editor whose "Add" the form is answering: the row it adds takes the focus.
const QObject* answeringAdd = nullptr;

QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600; background: transparent; border: none;")
                         .arg(Theme::rgba(Theme::mutedText())));
    return l;
}

// The input hint merely suggests a numeric keyboard to input methods. No validator is set, so an
// entry can hold text that is not a number, and the editors pass it on as typed.
QLineEdit* numberEdit(const QString& name, const QString& text)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    e->setMinimumHeight(40);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
}

QToolButton* removeButton(const QString& name, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(Icons::icon(QStringLiteral("delete_outline"), Brand::red, 22));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    KeyboardNav::setTabLast(b);
    return b;
}

QPushButton* addButton(const QString& name, const QString& text)
{
    auto* b = new QPushButton(Icons::icon(QStringLiteral("add"), Brand::green, 20), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                    "border-radius: 8px; padding: 4px 14px; font-weight: 600; }")
                         .arg(Theme::rgba(Brand::green)));
    return b;
}

// Sets an entry's text unless the user is typing in it (so the cursor stays).
void setQuietly(QLineEdit* e, const QString& text)
{
    // Equal text returns early because setText moves the cursor to the end. When the user has
    // typed "12" and the form hands "12" back, the entry stays untouched.
    if (e->text() == text)
        return;
    // Blocking keeps textChanged from firing for text set by the form. The earlier blocked state
    // is put back afterwards, so a caller that had already blocked the entry finds it still
    // blocked.
    const bool blocked = e->blockSignals(true);
    e->setText(text);
    e->blockSignals(blocked);
}

// One editor line named `name` with its index in the property "row"; `lay` receives its row layout.
QWidget* editorLine(const QString& name, int index, QHBoxLayout** lay)
{
    auto* line = new QWidget;
    line->setObjectName(name);
    // Lets code that finds the line by its object name tell which row it is, since the lines of
    // one editor share that name.
    line->setProperty("row", index);
    *lay = new QHBoxLayout(line);
    (*lay)->setContentsMargins(0, 0, 0, 0);
    (*lay)->setSpacing(8);
    return line;
}

QLabel* figure(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString labelStyle(const QColor& c, int px, int weight)
{
    return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
        .arg(Theme::rgba(c))
        .arg(px)
        .arg(weight);
}
} // namespace

QFrame* DocumentWidgets::card(const QString& headingText, QVBoxLayout** column, const QString& objectName)
{
    auto* card = new QFrame;
    card->setObjectName(objectName);
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the border around labels inside the card. The name is baked into the sheet,
    // so renaming the card later would lose its look.
    card->setStyleSheet(QStringLiteral("QFrame#%3 { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(Theme::rgba(Theme::surface()), Theme::rgba(Theme::border()), objectName));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    // An empty heading adds no label, so the item cards, which pass none, start directly with
    // their own contents.
    if (!headingText.isEmpty()) {
        auto* title = new QLabel(headingText, card);
        title->setObjectName(QStringLiteral("cardHeading"));
        title->setStyleSheet(labelStyle(Theme::textColor(), 16, 700));
        col->addWidget(title);
    }
    // The caller may pass null when it has no need of the layout.
    if (column)
        *column = col;
    return card;
}

QLabel* DocumentWidgets::heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("sectionHeading"));
    l->setStyleSheet(labelStyle(Theme::textColor(), 16, 700));
    return l;
}

QWidget* DocumentWidgets::pair(QWidget* a, QWidget* b, int stretchA, int stretchB, int spacing)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    // Top alignment keeps a short field from being centred against or stretched to a taller
    // neighbour. With stretches 2 and 1 and a width of 312, the 300 left after the spacing splits
    // into 200 and 100, as far as the fields' minimum widths allow.
    l->addWidget(a, stretchA, Qt::AlignTop);
    l->addWidget(b, stretchB, Qt::AlignTop);
    return w;
}

// ---- item rows

ItemRowsEditor::ItemRowsEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("itemRowsEditor"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);
    // Rows live in a container of their own, so appending to m_rowsLayout keeps them above the Add
    // button, and the line heading can be put at index 0 of the outer layout without disturbing
    // row positions.
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    lay->addWidget(rows);
    m_add = addButton(QStringLiteral("addItem"), QStringLiteral("Add Item"));
    // Directly connected slots run inside the emit, so a setRows they call still sees the pointer.
    // A handler that rebuilt the rows later, from the event loop, would find it null again and the
    // new row would not take the focus.
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The row the form adds while answering takes the focus in its first field.
        answeringAdd = this;
        emit addClicked();
        answeringAdd = nullptr;
    });
    lay->addWidget(m_add, 0, Qt::AlignLeft);
}

namespace {
// The shares of a line's width: product, quantity, rate, amount.
constexpr int kLineShares[] = {4, 2, 2, 2};
// Used both as the remove button's fixed width and as the gap that ends the heading, so that
// changing it moves the two together.
constexpr int kRemoveWidth = 32;

// Widths by the shares alone, so the heading words stand over their fields.
void byShare(QWidget* w)
{
    // With the Ignored policy the layout disregards a widget's width hint and divides by stretch
    // alone. Of 400 pixels to share, the shares 4, 2, 2, 2 give 160, 80, 80 and 80, whatever the
    // texts are. The vertical policy is kept as it was.
    w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
}
} // namespace

// Creates the heading, whose pointer also serves as the mode flag: setRows builds lines instead of
// cards once it is set. Cards that already exist are not converted by this call, which is why it
// belongs before the first rows. A second call returns at once, so there is one heading at most.
void ItemRowsEditor::useLineLayout()
{
    if (m_lineHeading)
        return;
    m_lineHeading = new QWidget;
    m_lineHeading->setObjectName(QStringLiteral("itemLinesHeading"));
    auto* line = new QHBoxLayout(m_lineHeading);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QStringList words{QStringLiteral("Product"), QStringLiteral("Qty"), QStringLiteral("Rate (₹)"),
                            QStringLiteral("Amount (₹)")};
    for (int i = 0; i < words.size(); ++i) {
        QLabel* word = caption(words.at(i));
        // Index 3 is the amount, right-aligned to match the figures that figure() aligns right
        // below it.
        if (i == 3)
            word->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        byShare(word);
        line->addWidget(word, kLineShares[i]);
    }
    line->addSpacing(kRemoveWidth);
    // The cast holds because the constructor installed a QVBoxLayout on this widget. The heading
    // goes above the rows container and stays hidden until setRows has a row to show.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_lineHeading);
    m_lineHeading->hide();
}

// Builds one row of the line layout and stores its widgets in `c`. Here just the remove button is
// connected; setRows connects the tile and the entries, then calls fill. The two caption pointers
// in `c` are left alone, since the heading line takes their place.
QWidget* ItemRowsEditor::lineFor(int index, const DocumentItemRow& row, Card& c)
{
    QHBoxLayout* line = nullptr;
    QWidget* widget = editorLine(QStringLiteral("itemRow"), index, &line);
    c.tile = new PickBox(QStringLiteral("Tap to Select Product *"), QStringLiteral("inventory_2"));
    c.tile->setObjectName(QStringLiteral("selectProduct"));
    c.qty = numberEdit(QStringLiteral("qtyCtrl"), row.qty);
    c.rate = numberEdit(QStringLiteral("rateCtrl"), row.rate);
    c.amount = figure(QStringLiteral("lineAmount"));
    QToolButton* remove = removeButton(QStringLiteral("removeItem"), QStringLiteral("Remove Item"));
    remove->setFixedWidth(kRemoveWidth);
    for (QWidget* w : {static_cast<QWidget*>(c.tile), static_cast<QWidget*>(c.qty), static_cast<QWidget*>(c.rate),
                       static_cast<QWidget*>(c.amount)})
        byShare(w);
    line->addWidget(c.tile, kLineShares[0]);
    line->addWidget(c.qty, kLineShares[1]);
    line->addWidget(c.rate, kLineShares[2]);
    line->addWidget(c.amount, kLineShares[3]);
    line->addWidget(remove);
    c.card = widget;
    connect(remove, &QToolButton::clicked, this, [this, index] { emit removeClicked(index); });
    return widget;
}

// Rebuilds from nothing rather than patching, because the handlers capture their row index by
// value. If row 1 of three were removed and the others kept, the old row 2 would go on reporting
// index 2 although it had become row 1.
void ItemRowsEditor::setRows(const QList<DocumentItemRow>& rows)
{
    for (const Card& c : std::as_const(m_cards))
        delete c.card;
    m_cards.clear();
    if (m_lineHeading)
        m_lineHeading->setVisible(!rows.isEmpty());
    for (int i = 0; i < rows.size(); ++i) {
        if (m_lineHeading) {
            // Value initialisation makes the pointers null, and the caption pointers stay so,
            // because lineFor does not set them.
            Card c{};
            m_rowsLayout->addWidget(lineFor(i, rows.at(i), c));
            connect(c.tile, &QPushButton::clicked, this, [this, i] { emit productTapped(i); });
            // textEdited fires for changes made by the user and not for setText, so values written
            // by fill are not reported back as typing.
            connect(c.qty, &QLineEdit::textEdited, this, [this, i](const QString& t) { emit qtyEdited(i, t); });
            connect(c.rate, &QLineEdit::textEdited, this, [this, i](const QString& t) { emit rateEdited(i, t); });
            fill(c, rows.at(i));
            m_cards.append(c);
            continue;
        }
        QVBoxLayout* col = nullptr;
        QFrame* card = DocumentWidgets::card({}, &col, QStringLiteral("itemRow"));
        card->setProperty("row", i);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* tile = new PickBox(QStringLiteral("Tap to Select Product *"), QStringLiteral("inventory_2"));
        tile->setObjectName(QStringLiteral("selectProduct"));
        top->addWidget(tile, 1);
        QToolButton* remove = removeButton(QStringLiteral("removeItem"), QStringLiteral("Remove Item"));
        top->addWidget(remove);
        col->addLayout(top);

        auto* numbers = new QHBoxLayout;
        numbers->setSpacing(12);
        auto* qtyCol = new QVBoxLayout;
        auto* rateCol = new QVBoxLayout;
        qtyCol->setSpacing(4);
        rateCol->setSpacing(4);
        QLabel* qtyLabel = caption({});
        QLabel* rateLabel = caption({});
        QLineEdit* qty = numberEdit(QStringLiteral("qtyCtrl"), rows.at(i).qty);
        QLineEdit* rate = numberEdit(QStringLiteral("rateCtrl"), rows.at(i).rate);
        qtyCol->addWidget(qtyLabel);
        qtyCol->addWidget(qty);
        rateCol->addWidget(rateLabel);
        rateCol->addWidget(rate);
        numbers->addLayout(qtyCol, 1);
        numbers->addLayout(rateCol, 1);
        col->addLayout(numbers);

        connect(tile, &QPushButton::clicked, this, [this, i] { emit productTapped(i); });
        connect(remove, &QToolButton::clicked, this, [this, i] { emit removeClicked(i); });
        connect(qty, &QLineEdit::textEdited, this, [this, i](const QString& t) { emit qtyEdited(i, t); });
        connect(rate, &QLineEdit::textEdited, this, [this, i](const QString& t) { emit rateEdited(i, t); });
        // The closing nullptr is the amount label. Cards have none, and fill takes that null as
        // the sign of the card layout.
        const Card c{card, tile, qty, rate, qtyLabel, rateLabel, nullptr};
        fill(c, rows.at(i));
        m_rowsLayout->addWidget(card);
        m_cards.append(c);
    }
    // Applies when this editor's own Add click is being answered; a rebuild for another reason
    // leaves the focus alone. The last card is taken as the added one, so the form is expected to
    // append new rows at the end.
    if (answeringAdd == this && !m_cards.isEmpty())
        KeyboardNav::focusAdded(m_cards.last().tile);
}

// Writes a row's current values into widgets that already exist. A non-null amount label means the
// line layout, where the captions are null and must not be touched; otherwise the captions and
// placeholders take the row's own hints.
void ItemRowsEditor::fill(const Card& c, const DocumentItemRow& row)
{
    const QString text = row.productText();
    // The tile is left without a value when there is neither text nor a product. A row that has a
    // product with an empty text still passes that empty text as a value.
    c.tile->setValue(text.isEmpty() && !row.hasProduct() ? std::nullopt : std::optional<QString>(text));
    // The first four characters are swapped for the form's word. With "Est. Rate", a hint such as
    // "Rate per kg" would become "Est. Rate per kg".
    QString rateHint = row.rateHint();
    if (!m_rateWord.isEmpty())
        rateHint.replace(0, 4, m_rateWord); // every hint starts with "Rate"
    if (c.amount) {
        c.qty->setPlaceholderText(QStringLiteral("Qty"));
        c.rate->setPlaceholderText(QStringLiteral("Rate"));
        // The line as the totals count it: to the paisa, "Invalid amount" out of bounds.
        Documents::LineInput line;
        line.quantity = row.quantity();
        line.rate = row.rateValue();
        c.amount->setText(Format::fixed2(Documents::lineFigures(line, false).gross));
    } else {
        c.qtyLabel->setText(row.qtyHint());
        c.rateLabel->setText(rateHint);
        c.qty->setPlaceholderText(row.qtyHint());
        c.rate->setPlaceholderText(rateHint);
    }
    setQuietly(c.qty, row.qty);
    setQuietly(c.rate, row.rate);
}

// Keeps the existing widgets, and with them focus and cursor, as long as the count is unchanged. A
// different count means the captured indexes no longer fit, so the rows are rebuilt.
void ItemRowsEditor::refresh(const QList<DocumentItemRow>& rows)
{
    if (rows.size() != m_cards.size()) {
        setRows(rows);
        return;
    }
    for (int i = 0; i < rows.size(); ++i)
        fill(m_cards.at(i), rows.at(i));
}

// Stores the word without touching rows already shown; it appears at the next setRows or refresh,
// and in the card layout, since lines use fixed placeholders.
void ItemRowsEditor::setRateWord(const QString& word)
{
    m_rateWord = word;
}

// QList::value gives a default Card with null pointers for an index out of range, so callers get
// null instead of a failed assertion. The accessors below work the same way.
QLineEdit* ItemRowsEditor::qtyEdit(int index) const { return m_cards.value(index).qty; }
QLineEdit* ItemRowsEditor::rateEdit(int index) const { return m_cards.value(index).rate; }
PickBox* ItemRowsEditor::productTile(int index) const { return m_cards.value(index).tile; }
// Also null for an existing row in the card layout, which has no amount label.
QLabel* ItemRowsEditor::amountLabel(int index) const { return m_cards.value(index).amount; }

// ---- charges

ChargesEditor::ChargesEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chargesEditor"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    lay->addWidget(rows);
    QPushButton* add = addButton(QStringLiteral("addCharge"), QStringLiteral("Add Charge"));
    connect(add, &QPushButton::clicked, this, [this] {
        answeringAdd = this;
        emit addClicked();
        answeringAdd = nullptr;
    });
    lay->addWidget(add, 0, Qt::AlignLeft);
}

// Rebuilds the lines for the same reason as the item rows: handlers hold a fixed index. Names,
// enabled states and read-only looks are left to refresh, so they are set in one place for new and
// existing lines alike.
void ChargesEditor::setRows(const QList<DocumentChargeRow>& rows)
{
    for (const Line& l : std::as_const(m_lines))
        delete l.line;
    m_lines.clear();
    for (int i = 0; i < rows.size(); ++i) {
        QHBoxLayout* lay = nullptr;
        QWidget* line = editorLine(QStringLiteral("chargeRow"), i, &lay);
        auto* tile = new PickBox(QStringLiteral("Select Charge"), QStringLiteral("receipt_long"));
        tile->setObjectName(QStringLiteral("selectCharge"));
        QLineEdit* amount = numberEdit(QStringLiteral("amountCtrl"), rows.at(i).amount);
        amount->setPlaceholderText(QStringLiteral("Amount"));
        amount->setToolTip(QStringLiteral("Amount"));
        amount->setMaximumWidth(180);
        QToolButton* remove = removeButton(QStringLiteral("removeCharge"), QStringLiteral("Remove Charge"));
        lay->addWidget(tile, 2);
        lay->addWidget(amount, 1);
        lay->addWidget(remove);
        connect(tile, &QPushButton::clicked, this, [this, i] { emit chargeTapped(i); });
        connect(remove, &QToolButton::clicked, this, [this, i] { emit removeClicked(i); });
        connect(amount, &QLineEdit::textEdited, this, [this, i](const QString& t) { emit amountEdited(i, t); });
        m_rowsLayout->addWidget(line);
        m_lines.append({line, tile, amount, remove});
    }
    // The list must be complete before this call. refresh compares the counts, and a shorter list
    // would send it back into setRows without end.
    refresh(rows);
    if (answeringAdd == this && !m_lines.isEmpty())
        KeyboardNav::focusAdded(m_lines.last().tile);
}

void ChargesEditor::refresh(const QList<DocumentChargeRow>& rows)
{
    if (rows.size() != m_lines.size()) {
        setRows(rows);
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const Line& l = m_lines.at(i);
        const DocumentChargeRow& row = rows.at(i);
        l.tile->setValue(row.name);
        l.tile->setEnabled(!row.readOnly);
        // The colour is set for read-only rows: green for an addition, red for a deduction. Other
        // rows get an invalid QColor, which clears what an earlier state of the same line left
        // behind.
        l.tile->setProperty("emphasis", row.readOnly ? QColor(row.isAddition() ? Brand::green : Brand::red) : QColor());
        // Changing a dynamic property does not repaint a widget by itself, so the tile is asked
        // to.
        l.tile->update();
        // Style sheet rules that test a property are evaluated when a widget is polished, so a new
        // "role" shows after unpolish and polish. The comparison limits that work to actual
        // changes. A new entry starts editable, so a read-only row gets its role on the first
        // refresh.
        if (l.amount->isReadOnly() != row.readOnly) {
            l.amount->setReadOnly(row.readOnly);
            l.amount->setProperty("role", row.readOnly ? QStringLiteral("deduction") : QString());
            l.amount->style()->unpolish(l.amount);
            l.amount->style()->polish(l.amount);
        }
        l.remove->setEnabled(!row.readOnly);
        // A focused entry keeps the user's text, for example "12." halfway to "12.5". Percent and
        // read-only rows are written even when focused, so they follow the amount held in the row.
        if (!l.amount->hasFocus() || row.percent || row.readOnly)
            setQuietly(l.amount, row.amount);
    }
}

QLineEdit* ChargesEditor::amountEdit(int index) const { return m_lines.value(index).amount; }
PickBox* ChargesEditor::chargeTile(int index) const { return m_lines.value(index).tile; }

// ---- payment

PaymentBlock::PaymentBlock(const QList<QPair<QString, QString>>& methods, const QString& amountLabel,
                           const QString& amountName, QWidget* parent)
    : QWidget(parent), m_methods(methods)
{
    setObjectName(QStringLiteral("paymentBlock"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    m_method->setMinimumHeight(40);
    // The stored value goes in as item data, where setState looks it up. Filling in list order
    // keeps the box's indexes equal to those of m_methods, which the handler below depends on.
    for (const auto& [value, shown] : methods)
        m_method->addItem(shown, value);
    lay->addWidget(new FormField(QStringLiteral("Payment Method"), m_method));
    m_amount = new QLineEdit;
    m_amount->setObjectName(amountName);
    m_amount->setMinimumHeight(40);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->addAction(Icons::icon(QStringLiteral("currency_rupee"), Brand::green, 20), QLineEdit::LeadingPosition);
    m_amountField = new FormField(amountLabel, m_amount);
    lay->addWidget(m_amountField);
    // activated fires on a choice by the user and not on setCurrentIndex. It also fires when the
    // current entry is chosen again, so methodChosen can repeat the same value.
    connect(m_method, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_methods.size())
            emit methodChosen(m_methods.at(i).first);
    });
    connect(m_amount, &QLineEdit::textEdited, this, &PaymentBlock::amountEdited);
}

// Shows the given state without reporting it as a choice. A method missing from the list makes
// findData return -1, and the box then keeps its selection while the amount and its visibility are
// still updated.
void PaymentBlock::setState(const PaymentFollower& payment)
{
    const int i = m_method->findData(payment.method);
    if (i >= 0 && i != m_method->currentIndex()) {
        const bool blocked = m_method->blockSignals(true);
        m_method->setCurrentIndex(i);
        m_method->blockSignals(blocked);
    }
    setQuietly(m_amount, payment.amount);
    m_amountField->setVisible(payment.amountShown());
}

// Asks whether the field was hidden explicitly. isVisible() would also be false while the
// surrounding form is not on screen yet.
bool PaymentBlock::amountShown() const { return !m_amountField->isHidden(); }

// ---- footer

void TotalsFooter::putChargesBeforeTax()
{
    auto* col = static_cast<QVBoxLayout*>(layout());
    col->removeWidget(m_chargesLine);
    col->insertWidget(col->indexOf(m_taxLine), m_chargesLine);
}

void TotalsFooter::setSaveColour(const QColor& colour)
{
    // The disabled fill is the same colour at 0.6 alpha. setSaving disables the button, so this is
    // the look it has while a save runs.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                         "font-size: 15px; font-weight: 700; } QPushButton:disabled { background: %2; }")
                              .arg(Theme::rgba(colour), Theme::rgba(Theme::withAlpha(colour, 0.6))));
}

TotalsFooter::TotalsFooter(const QString& saveText, QWidget* parent) : QFrame(parent), m_saveText(saveText)
{
    setObjectName(QStringLiteral("totalsFooter"));
    Notice::keepClear(this);
    setStyleSheet(QStringLiteral("QFrame#totalsFooter { background: %1; border-top: 1px solid %2; }")
                      .arg(Theme::rgba(Theme::surface()), Theme::rgba(Theme::border())));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 14);
    col->setSpacing(6);
    // The lambda below leaves the caption label it made last in this variable, so m_taxCaption and
    // m_chargesCaption must each be taken right after their own line is built, before the next
    // call replaces it.
    QLabel* name = nullptr;
    auto line = [&](const QString& text, QLabel* value, const QString& style) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        name = new QLabel(text);
        name->setStyleSheet(style);
        value->setStyleSheet(style);
        l->addWidget(name);
        l->addStretch();
        l->addWidget(value);
        col->addWidget(w);
        return w;
    };
    m_subtotal = figure(QStringLiteral("subtotal"));
    m_tax = figure(QStringLiteral("taxAmount"));
    m_charges = figure(QStringLiteral("chargesTotal"));
    m_grand = figure(QStringLiteral("grandTotal"));
    m_subtotalLine = line(QStringLiteral("Subtotal"), m_subtotal, labelStyle(Theme::textColor(), 14, 500));
    m_taxLine = line(QStringLiteral("GST Amount"), m_tax, labelStyle(Brand::green, 14, 600));
    m_taxCaption = name;
    m_chargesLine = line(QStringLiteral("Charges/Taxes"), m_charges, labelStyle(Brand::orange, 14, 600));
    m_chargesCaption = name;
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::rgba(Theme::divider())));
    col->addWidget(divider);
    m_divider = divider;
    auto* grandLine = new QWidget;
    auto* gl = new QHBoxLayout(grandLine);
    gl->setContentsMargins(0, 0, 0, 0);
    auto* grandName = new QLabel(QStringLiteral("Grand Total"));
    m_grandName = grandName;
    grandName->setStyleSheet(labelStyle(Theme::textColor(), 18, 700));
    m_grand->setStyleSheet(labelStyle(Brand::green, 24, 800));
    gl->addWidget(grandName);
    gl->addStretch();
    gl->addWidget(m_grand);
    col->addWidget(grandLine);

    m_save = new QPushButton(saveText);
    m_save->setObjectName(Dialogs::objectNameFor(saveText));
    m_save->setMinimumHeight(48);
    m_save->setCursor(Qt::PointingHandCursor);
    setSaveColour(Brand::green);
    // A layout on the button centres the spinner over it, in the space of the button's text, which
    // is why setSaving empties the text while the spinner shows.
    auto* saveLay = new QHBoxLayout(m_save);
    saveLay->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(m_save, Qt::white, 22, 2);
    m_spinner->hide();
    saveLay->addWidget(m_spinner, 0, Qt::AlignCenter);
    col->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &TotalsFooter::saveClicked);
    // Comes last because it writes to the labels and lines created above. The tax line stays
    // hidden until a form passes showTax as true.
    setTotals({}, false);
}

void TotalsFooter::setTotals(const DocumentTotals& t, bool showTax)
{
    m_subtotal->setText(Format::money(t.subtotal));
    m_tax->setText(QStringLiteral("+ ") + Format::money(t.taxAmount));
    // m_totalOnly is checked here as well as in showTotalOnly; without it, the next update of the
    // totals would bring the hidden lines back.
    m_taxLine->setVisible(showTax && !m_totalOnly);
    m_chargesLine->setVisible(!t.chargesTotal.isZero() && !m_totalOnly);
    m_charges->setText(signedChargesText(t.chargesTotal));
    // Zero falls on the red side, but the charges line is hidden then, so the colour matters for
    // non-zero totals.
    const QColor c = t.chargesTotal > Money() ? Brand::orange : Brand::red;
    m_charges->setStyleSheet(labelStyle(c, 14, 600));
    m_grand->setText(Format::money(t.grandTotal));
    // A total out of bound reads "Invalid amount", in red.
    const bool invalid = !Bounds::isAmount(t.grandTotal.rupees());
    // The property remembers the last state, so the style sheet is set again just when validity
    // flips. Before the first flip it is unset and reads as false, which matches the green style
    // given in the constructor.
    if (m_grand->property("invalid").toBool() != invalid) {
        m_grand->setProperty("invalid", invalid);
        m_grand->setStyleSheet(labelStyle(invalid ? Brand::red : Brand::green, 24, 800));
    }
}

void TotalsFooter::setCaptions(const QString& taxCaption, const QString& chargesCaption, const QColor& chargesColor)
{
    m_taxCaption->setText(taxCaption);
    m_chargesCaption->setText(chargesCaption);
    // The default argument is an invalid colour and leaves the caption's style as it is. The
    // charges figure is not affected, since setTotals colours it by sign.
    if (chargesColor.isValid())
        m_chargesCaption->setStyleSheet(labelStyle(chargesColor, 14, 600));
}

// Can be called before or after setTotals, because the flag holds for later updates too. Nothing
// in this class clears it, so the footer stays in this form.
void TotalsFooter::showTotalOnly(const QString& title)
{
    m_totalOnly = true;
    m_grandName->setText(title);
    m_subtotalLine->hide();
    m_taxLine->hide();
    m_chargesLine->hide();
    m_divider->hide();
}

void TotalsFooter::setSaving(bool saving)
{
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : m_saveText);
    m_spinner->setVisible(saving);
}

// ---- date

DateField::DateField(const QDate& date, QWidget* parent) : QPushButton(parent), m_date(date)
{
    setObjectName(QStringLiteral("selectedDate"));
    KeyboardNav::setDatePicker(this);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    // The button has no text of its own, as paintEvent draws the date, so the accessible name is
    // what tells assistive tools the value. The setters that change the shown text renew it.
    setAccessibleName(shownText(date));
    connect(this, &QPushButton::clicked, this, &DateField::pick);
}

QString DateField::shownText(const QDate& date)
{
    return date.isValid() ? QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year()) : QString();
}

// Sets the date without emitting dateChosen and without checking it against the range. An invalid
// date empties the field, which then shows the placeholder.
void DateField::setDate(const QDate& date)
{
    m_date = date;
    setAccessibleName(shownValue());
    update();
}

void DateField::setDisplayFormat(const QString& format)
{
    m_format = format;
    setAccessibleName(shownValue());
    update();
}

void DateField::setPlaceholder(const QString& text, const QDate& openAt)
{
    m_placeholder = text;
    m_openAt = openAt;
    setAccessibleName(shownValue());
    update();
}

void DateField::setIcon(const QString& icon, const QColor& color)
{
    m_icon = icon;
    m_iconColor = color;
    update();
}

// Both the painting and the accessible name after a change come from here, so they agree. An
// invalid date gives the placeholder, which may be empty; a valid one uses the set format, or
// d/M/yyyy when there is none.
QString DateField::shownValue() const
{
    if (!m_date.isValid())
        return m_placeholder;
    return m_format.isEmpty() ? shownText(m_date) : m_date.toString(m_format);
}

// The limits are read when the picker opens. A date already held is kept even if it lies outside
// them, and a picker that is already open is not changed.
void DateField::setRange(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last;
}

// The calendar starts at the field's date. With no valid date it starts at the placeholder's
// openAt date, if that one is valid; otherwise it receives the invalid date itself.
void DateField::pick()
{
    // Opened from the field, so it goes with the form the field is on.
    auto* dialog = new OverlayHost(this, {.maxWidth = 380, .minWidth = 320});
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Select Date"));
    auto* lay = new QVBoxLayout(dialog->panel());
    lay->setContentsMargins(20, 20, 20, 16);
    lay->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Select Date"), dialog->panel());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    lay->addWidget(heading);
    // Typed in the form the field shows, or picked on the calendar.
    auto* picker = new DateCalendar(m_date.isValid() || !m_openAt.isValid() ? m_date : m_openAt, m_first, m_last,
                                    m_format.isEmpty() ? QStringLiteral("d/M/yyyy") : m_format, dialog->panel());
    lay->addWidget(picker);
    // Kept for keyPressEvent, which passes the first key on right after this method returns. Being
    // a QPointer, it turns null by itself when the entry is destroyed with the dialog.
    m_entry = picker->entry();
    connect(picker, &DateCalendar::chosen, dialog, [this, dialog](const QDate& d) {
        dialog->accept();
        // Picking the date already shown closes the picker without a signal. For a new one,
        // setDate runs before the emit, so a handler that reads date() gets the new value.
        if (d.isValid() && d != m_date) {
            setDate(d);
            emit dateChosen(d);
        }
    });
    dialog->open();
}

void DateField::keyPressEvent(QKeyEvent* e)
{
    // A date typed on the field: the picker opens with its entry taking the
    // keys, the first one among them.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString text = e->text();
    // Shift and keypad flags were masked out above, so a 5 from the keypad opens the picker, while
    // Ctrl+5 goes on to the button. Space is excluded because it presses a button, and Enter
    // because its text is not printable.
    if (isEnabled() && mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
        pick();
        if (m_entry) {
            // event() is protected in QWidget but public in QObject, so the cast makes the call
            // possible. It is virtual, so the entry's own handling still runs and the typed
            // character lands in it.
            static_cast<QObject*>(m_entry.data())->event(e);
            e->accept();
            return;
        }
    }
    QPushButton::keyPressEvent(e);
}

void DateField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts a 1-pixel pen exactly on the outermost pixels; on the bare
    // rectangle half of the stroke would be cut off at the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? Brand::green : Theme::border(), hasFocus() ? 1.5 : 1.0));
    p.setBrush(Theme::isDark() ? Theme::card() : QColor(Qt::white));
    p.drawRoundedRect(r, 8, 8);
    p.drawPixmap(10, (height() - 20) / 2,
                 Icons::pixmap(m_icon, m_iconColor.isValid() ? m_iconColor : Brand::green, 20));
    QFont f = font();
    f.setWeight(QFont::Normal);
    p.setFont(f);
    p.setPen(m_date.isValid() ? Theme::textColor() : Theme::mutedText());
    // The text starts at 38, which is the icon's left edge at 10, its width of 20 and a gap of 8.
    // Taking 46 from the width leaves 8 free on the right: in a field 200 wide the text runs from
    // 38 to 192.
    p.drawText(QRect(38, 0, width() - 46, height()), Qt::AlignVCenter | Qt::AlignLeft, shownValue());
}
