/*
 * Declares the cheque form, which holds the cheque being edited, the accounts offered as parties
 * and the values that no widget stores, and hands its contents out through entries().
 */
#pragma once

#include "services/cheque_service.h"
#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class DateField;
class FormFrame;
class FormField;
class QCheckBox;
class QComboBox;
class QPushButton;

// Logs a new cheque or edits one; writes the cheque row alone.
class ChequeFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChequeFormScreen(std::optional<Row> cheque = std::nullopt, QWidget* parent = nullptr);
    FormFrame* frame() const { return m_frame; }
    ChequeService::ChequeEntries entries() const;
    void chooseParty(qint64 id, const QString& name);
    void saveCheque();

private:
    void build();
    void initForm();
    void showDates();

    // Empty for a new cheque; when set, its id goes into entries().
    std::optional<Row> m_cheque;
    Rows m_accounts;
    std::optional<qint64> m_accountId;
    // Must stay declared before m_due, which the constructor initialises from it.
    QDate m_issue;
    QDate m_due;
    FormFrame* m_frame;
    QComboBox* m_type = nullptr;
    FormField* m_party = nullptr;
    FormField* m_amount = nullptr;
    FormField* m_chequeNo = nullptr;
    FormField* m_bank = nullptr;
    FormField* m_notes = nullptr;
    DateField* m_issueButton = nullptr;
    DateField* m_dueButton = nullptr;
    QCheckBox* m_security = nullptr;
};
