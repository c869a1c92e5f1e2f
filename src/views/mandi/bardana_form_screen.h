/*
 * Declares the form for a single bag movement and the entry it fills, along with the account and
 * bag type rows handed in at construction. Whether it changes a movement or adds one depends on
 * the optional row passed in.
 */
#pragma once

#include "services/database_handle.h"
#include "services/mandi_service.h"

#include <QWidget>

#include <optional>

class DateField;
class FormField;
class FormFrame;
class QLabel;
class QLineEdit;
class QWidget;

// Records one bag movement (bags in, out, or both) or changes one, keeping
// both of its sides.
class BardanaFormScreen : public QWidget {
    Q_OBJECT
public:
    BardanaFormScreen(Rows accounts = {}, Rows bagTypes = {}, std::optional<Row> entry = std::nullopt,
                      QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    bool isEdit() const { return m_entryRow.has_value(); }
    const Bardana::MovementEntry& entry() const { return m_entry; }
    // Worked out from m_entry on each call and not stored, so it follows the entry's current
    // figures.
    double totalCommission() const { return Bardana::commissionTotal(m_entry); }
    void saveTransaction();
    void openSearchableDropdown(bool fromSide);

private:
    void addDateCard(DateField*& date, FormField*& bag);
    void addInCard();
    void addOutCard();
    void addCommissionCard();
    void wireDateAndBag(DateField* date, FormField* bag);
    void calculateCommission();

    Rows m_accounts;
    Rows m_bagTypes;
    // Empty for a new movement. isEdit() asks only whether a row is held, not what is in it.
    std::optional<Row> m_entryRow;
    Bardana::MovementEntry m_entry;
    FormFrame* m_frame;
    FormField* m_from = nullptr;
    FormField* m_to = nullptr;
    QLineEdit* m_rate = nullptr;
    QWidget* m_rateLine = nullptr;
    QLabel* m_total = nullptr;
};
