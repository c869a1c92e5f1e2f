/*
 * Declares a form whose entry lines live in m_lines, with the row widgets rebuilt from that list.
 * The editing methods are public, so lines can be added, removed and assigned from code, and the
 * accessors show the resulting state.
 */
#pragma once

#include "services/database_handle.h"
#include "services/voucher_service.h"

#include <QWidget>

#include <optional>

class DateField;
class FormFrame;
class QComboBox;
class PaintedText;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Creates a double-entry voucher or edits one made here; a voucher posted by
// another part of the program opens read-only.
class VoucherFormScreen : public QWidget {
    Q_OBJECT
public:
    // Without an id the form starts a new voucher; with one it loads that voucher after
    // construction.
    explicit VoucherFormScreen(std::optional<qint64> voucherId = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const QList<VoucherService::VoucherLine>& lines() const { return m_lines; }
    // Summed from m_lines on each call, so there is no stored total to keep in step.
    VoucherService::Totals totals() const { return VoucherService::totalsOf(m_lines); }
    // Stays false until the load has delivered, even for a voucher that then turns out to be
    // read-only.
    bool isReadOnly() const { return !m_postedFrom.isEmpty(); }
    QDate date() const { return m_date; }

    void addEntryRow();
    void removeEntryRow(int index);
    void chooseAccount(int index, qint64 id, const QString& name);
    void setDate(const QDate& date);
    void saveVoucher();

private:
    void build();
    void initForm();
    void rebuildRows();
    void refreshTotals();
    VoucherService::VoucherEntry entry() const;

    std::optional<qint64> m_voucherId;
    Rows m_accounts;
    QList<VoucherService::VoucherLine> m_lines;
    // Starts as the current day and gives way to the loaded voucher's date.
    QDate m_date;
    QString m_postedFrom;
    FormFrame* m_frame;
    QComboBox* m_type = nullptr;
    QLineEdit* m_ref = nullptr;
    QLineEdit* m_narration = nullptr;
    DateField* m_dateButton = nullptr;
    QPushButton* m_addRow = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_rowsBox = nullptr;
    QLabel* m_totalDr = nullptr;
    QLabel* m_totalCr = nullptr;
    PaintedText* m_status = nullptr;
    PaintedText* m_readOnly = nullptr;
    QPushButton* m_post = nullptr;
};
