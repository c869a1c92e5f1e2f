#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <memory>

class RegisterFrame;

// Brokerage (dalali) entries, highest id first; entries are posted, never
// edited or deleted.
class BrokerageScreen : public QWidget {
    Q_OBJECT
public:
    explicit BrokerageScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchBrokerage();
    void openForm();

private:
    RegisterFrame* m_frame;
    std::shared_ptr<Rows> m_accounts = std::make_shared<Rows>();
};
