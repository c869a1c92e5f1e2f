#pragma once

#include <QWidget>

#include <optional>

class RegisterFrame;

// Every stored voucher with the sum of its debit lines; opens the voucher form.
class VouchersScreen : public QWidget {
    Q_OBJECT
public:
    explicit VouchersScreen(QWidget* parent = nullptr);
    RegisterFrame* frame() const { return m_frame; }
    void fetchVouchers();
    void openForm(std::optional<qint64> voucherId = std::nullopt);

private:
    RegisterFrame* m_frame;
};
