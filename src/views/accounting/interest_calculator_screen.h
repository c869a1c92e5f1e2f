/*
 * Keeps the choice of one account, a rate and an as-on date, together with the interest result
 * worked out for them, and offers separate calls to calculate and to post. The result is optional,
 * so a caller of result() must test that it holds a value before reading it.
 */
#pragma once

#include "services/books_service.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class DateField;
class PaintedText;
class PickBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RegisterFrame;

// Simple interest on one account's running balance (product method), posted
// as one general-ledger line on request.
class InterestCalculatorScreen : public QWidget {
    Q_OBJECT
public:
    explicit InterestCalculatorScreen(QWidget* parent = nullptr);
    RegisterFrame* frame() const { return m_frame; }
    const std::optional<BooksService::InterestResult>& result() const { return m_result; }

    void chooseAccount(qint64 id, const QString& name, const QString& rate);
    void setAsOn(const QDate& date);
    void calculateInterest();
    void postInterest();

private:
    QWidget* buildConfig();
    void setInterestColumns();
    void buildTotalPanel();
    void fetchAccounts();
    void showResult();

    Rows m_accounts;
    // Optional, so no id value has to be reserved to mean that no account is chosen.
    std::optional<qint64> m_accountId;
    QString m_accountName;
    QDateTime m_asOn;
    std::optional<BooksService::InterestResult> m_result;
    bool m_calculating = false;
    bool m_posting = false;
    RegisterFrame* m_frame;
    PickBox* m_account;
    QLineEdit* m_rate;
    DateField* m_dateButton;
    QPushButton* m_calculate;
    QWidget* m_totalPanel;
    PaintedText* m_total;
    QPushButton* m_post;
};
