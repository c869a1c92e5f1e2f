#pragma once

#include "widgets/document_rows.h"

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class TypedDateEdit;
class PickBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class Spinner;

// The pieces every document form assembles itself from. They show the rows
// of document_rows.h and report what the user did; the form's state applies
// it and hands the rows back. Text the form sets never reports as typing.
namespace DocumentWidgets {
// A bordered card with an optional heading; `column` receives its layout.
QFrame* card(const QString& heading, QVBoxLayout** column, const QString& objectName = QStringLiteral("documentCard"));
// A section heading over a list of rows ("Items Sold").
QLabel* heading(const QString& text);
// Two fields side by side, 12 apart, tops aligned, sharing the width by the stretches.
QWidget* pair(QWidget* a, QWidget* b, int stretchA = 1, int stretchB = 1, int spacing = 12);
} // namespace DocumentWidgets

// The item lines: one card per row with the product tile (`selectProduct`),
// a remove button (`removeItem`), the quantity (`qtyCtrl`) and rate
// (`rateCtrl`) entries, and "Add Item" (`addItem`) below. Each card is named
// `itemRow` and carries its index in the property "row". In the line layout
// (`useLineLayout`) each row is one line under a heading line, with its
// amount (`lineAmount`, quantity x rate) read-only after the rate.
class ItemRowsEditor : public QWidget {
    Q_OBJECT
public:
    explicit ItemRowsEditor(QWidget* parent = nullptr);

    // Rebuilds the cards after rows were added or removed.
    void setRows(const QList<DocumentItemRow>& rows);
    // Refreshes the texts of the existing cards (a product chosen, re-priced).
    void refresh(const QList<DocumentItemRow>& rows);
    int rowCount() const { return m_cards.size(); }
    QLineEdit* qtyEdit(int index) const;
    QLineEdit* rateEdit(int index) const;
    PickBox* productTile(int index) const;
    // The word that heads the rate entry ("Rate" unless set, "Est. Rate" on an order).
    void setRateWord(const QString& word);
    // One line per row under the heading "Product", "Qty", "Rate (₹)",
    // "Amount (₹)" (shown while there is a row); call before the first rows.
    void useLineLayout();
    // "Add Item", for a form that places it elsewhere (a card's heading).
    QPushButton* addItemButton() const { return m_add; }
    QLabel* amountLabel(int index) const;

signals:
    void productTapped(int index);
    void removeClicked(int index);
    void addClicked();
    void qtyEdited(int index, const QString& text);
    void rateEdited(int index, const QString& text);

private:
    struct Card {
        QWidget* card;
        PickBox* tile;
        QLineEdit* qty;
        QLineEdit* rate;
        QLabel* qtyLabel;
        QLabel* rateLabel;
        QLabel* amount;
    };
    void fill(const Card& c, const DocumentItemRow& row);
    QWidget* lineFor(int index, const DocumentItemRow& row, Card& c);
    QPushButton* m_add;
    QWidget* m_lineHeading = nullptr;
    QVBoxLayout* m_rowsLayout;
    QList<Card> m_cards;
    QString m_rateWord;
};

// Wires the item lines to a form's state: adding or removing a line shows the
// whole form again (`render`), a typed quantity or rate only the totals.
template <typename State, typename Render, typename RenderTotals>
void connectItemRows(ItemRowsEditor* editor, QObject* context, State& state, Render render, RenderTotals renderTotals)
{
    QObject::connect(editor, &ItemRowsEditor::addClicked, context, [&state, render] {
        state.addItemRow();
        render();
    });
    QObject::connect(editor, &ItemRowsEditor::removeClicked, context, [&state, render](int i) {
        state.removeItemRow(i);
        render();
    });
    QObject::connect(editor, &ItemRowsEditor::qtyEdited, context, [&state, renderTotals](int i, const QString& t) {
        state.typeQty(i, t);
        renderTotals();
    });
    QObject::connect(editor, &ItemRowsEditor::rateEdited, context, [&state, renderTotals](int i, const QString& t) {
        state.typeRate(i, t);
        renderTotals();
    });
}

// The charge and deduction lines: the charge tile (`selectCharge`, "Select
// Charge" while none), the amount (`amountCtrl`) and a remove button
// (`removeCharge`) per line named `chargeRow`, and "Add Charge" (`addCharge`).
// A read-only row shows its name bold (red for a deduction, else green), its
// amount bold red and unchangeable, and its remove button disabled.
class ChargesEditor : public QWidget {
    Q_OBJECT
public:
    explicit ChargesEditor(QWidget* parent = nullptr);

    void setRows(const QList<DocumentChargeRow>& rows);
    // Refreshes names and amounts; an entry being typed into keeps its text.
    void refresh(const QList<DocumentChargeRow>& rows);
    int rowCount() const { return m_lines.size(); }
    QLineEdit* amountEdit(int index) const;
    PickBox* chargeTile(int index) const;

signals:
    void chargeTapped(int index);
    void removeClicked(int index);
    void addClicked();
    void amountEdited(int index, const QString& text);

private:
    struct Line {
        QWidget* line;
        PickBox* tile;
        QLineEdit* amount;
        QToolButton* remove;
    };
    QVBoxLayout* m_rowsLayout;
    QList<Line> m_lines;
};

// Wires the charge lines to a form's state as connectItemRows does the item
// lines; choosing a charge is the form's own (its list, its guards).
template <typename State, typename Render, typename RenderTotals>
void connectChargeRows(ChargesEditor* editor, QObject* context, State& state, Render render, RenderTotals renderTotals)
{
    QObject::connect(editor, &ChargesEditor::addClicked, context, [&state, render] {
        state.addChargeRow();
        render();
    });
    QObject::connect(editor, &ChargesEditor::removeClicked, context, [&state, render](int i) {
        state.removeChargeRow(i);
        render();
    });
    QObject::connect(editor, &ChargesEditor::amountEdited, context, [&state, renderTotals](int i, const QString& t) {
        state.typeChargeAmount(i, t);
        renderTotals();
    });
}

// The payment block: the method drop-down (`paymentMethod`) and, while the
// method is not "Credit", the amount entry (`amountReceivedController` unless
// named otherwise) with a rupee icon.
class PaymentBlock : public QWidget {
    Q_OBJECT
public:
    // methods: stored value and shown text, in order.
    PaymentBlock(const QList<QPair<QString, QString>>& methods, const QString& amountLabel,
                 const QString& amountName = QStringLiteral("amountReceivedController"), QWidget* parent = nullptr);

    void setState(const PaymentFollower& payment);
    QComboBox* methodBox() const { return m_method; }
    QLineEdit* amountEdit() const { return m_amount; }
    bool amountShown() const;

signals:
    void methodChosen(const QString& method);
    void amountEdited(const QString& text);

private:
    QList<QPair<QString, QString>> m_methods;
    QComboBox* m_method;
    QWidget* m_amountField;
    QLineEdit* m_amount;
};

// The sticky footer: subtotal, GST (green, only on a GST bill), charges
// (orange +, red -, hidden at 0), the grand total in large green figures and
// the full-width save button that shows a spinner while a save runs.
class TotalsFooter : public QFrame {
    Q_OBJECT
public:
    explicit TotalsFooter(const QString& saveText, QWidget* parent = nullptr);

    void setTotals(const DocumentTotals& totals, bool showTax);
    // Other names for the tax and charges lines ("Tax Amount", "Discount"),
    // and the charges caption's colour when given.
    void setCaptions(const QString& taxCaption, const QString& chargesCaption, const QColor& chargesColor = {});
    void setSaving(bool saving);
    // A document of estimates (order, challan): only the total, under `title`.
    void showTotalOnly(const QString& title);
    QPushButton* saveButton() const { return m_save; }
    // The charges line above the tax line (a quotation: Subtotal, Discount, Tax Amount).
    void putChargesBeforeTax();
    // The save button's fill (brand green unless a form names another).
    void setSaveColour(const QColor& colour);
    QLabel* subtotalLabel() const { return m_subtotal; }
    QLabel* taxLabel() const { return m_tax; }
    QLabel* chargesLabel() const { return m_charges; }
    QLabel* grandTotalLabel() const { return m_grand; }

signals:
    void saveClicked();

private:
    QWidget* m_subtotalLine;
    QWidget* m_taxLine;
    QWidget* m_chargesLine;
    QLabel* m_taxCaption = nullptr;
    QLabel* m_chargesCaption = nullptr;
    QWidget* m_divider;
    QLabel* m_grandName;
    bool m_totalOnly = false;
    QLabel* m_subtotal;
    QLabel* m_tax;
    QLabel* m_charges;
    QLabel* m_grand;
    QPushButton* m_save;
    Spinner* m_spinner;
    QString m_saveText;
};

// A date shown d/M/yyyy with a calendar icon; a click, or a date typed on it,
// opens an entry over a calendar limited to the range, taking a date typed
// in the form the field shows; a picked date that differs is reported.
class DateField : public QPushButton {
    Q_OBJECT
public:
    explicit DateField(const QDate& date, QWidget* parent = nullptr);
    void setDate(const QDate& date);
    QDate date() const { return m_date; }
    void setRange(const QDate& first, const QDate& last);
    static QString shownText(const QDate& date); // 5/3/2025
    // A QDate pattern in place of d/M/yyyy ("dd/MM/yyyy").
    void setDisplayFormat(const QString& format);
    // An optional date: the muted text shown while there is none, and where
    // the calendar then opens.
    void setPlaceholder(const QString& text, const QDate& openAt);
    void setIcon(const QString& icon, const QColor& color);
    QString shownValue() const; // what the field shows
    // Opens the entry and calendar (also what a click does).
    void pick();

signals:
    void dateChosen(const QDate& date);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<TypedDateEdit> m_entry; // of the picker open, if any
    QDate m_date;
    QDate m_first{2020, 1, 1};
    QDate m_last{2030, 1, 1};
    QString m_format;
    QString m_placeholder;
    QDate m_openAt;
    QString m_icon = QStringLiteral("calendar_today");
    QColor m_iconColor;
};
