#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// The register of cheques received and issued: clears, bounces or returns a
// pending cheque and opens the cheque form. Nothing here moves money.
class ChequesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChequesScreen(QWidget* parent = nullptr);
    RegisterFrame* frame() const { return m_frame; }

    void fetchCheques();
    void openForm(const std::optional<Row>& cheque = std::nullopt);
    void showBounceDialog(const Row& cheque);
    void showClearChequeDialog(const Row& cheque);
    void processClearance(qint64 chequeId, qint64 bankId, const QDate& clearedOn);
    // The cheque register's rows: every cheque with its party and status.
    static Rows loadRegister(DatabaseHandle& db);

private:
    void writeStatus(const Row& row, const QString& successText);
    RegisterFrame* m_frame;
};
