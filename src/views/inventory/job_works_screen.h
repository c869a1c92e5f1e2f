#pragma once

#include "services/database_handle.h"
#include "services/manufacturing_service.h"
#include "ui/overlay_host.h"

#include <QFuture>
#include <QWidget>

#include <functional>

class DateField;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RegisterFrame;

// The job-work pick-lists' second line: brand, category and unit joined by
// " • " for a product, else the phone.
std::optional<QString> jobWorkSubtitle(const Row& item);

// The sheet that sends goods to a vendor under a challan.
class SendGoodsSheet : public OverlayHost {
    Q_OBJECT
public:
    struct ItemRow {
        std::optional<qint64> productId;
        QString productName;
        QString unit;
        QString qty;
        QString rate;
    };

    SendGoodsSheet(QWidget* anchor, bool isDesktop, Rows vendorList, Rows productList,
                   std::function<void(const Manufacturing::SendEntry&)> onSubmit);

    void addItemRow();
    void removeItemRow(int index);
    void openVendorSelector();
    void openProductSelector(int row);
    // Checks the sheet; hands the payload on and closes when it passes.
    void submit();

    std::optional<qint64> accountId;
    QString vendorName;
    QList<ItemRow> itemRows;

private:
    void showRows();

    Rows m_vendors;
    Rows m_products;
    std::function<void(const Manufacturing::SendEntry&)> m_onSubmit;
    QPushButton* m_vendor = nullptr;
    QLineEdit* m_challan = nullptr;
    DateField* m_date = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// The sheet that takes goods back from a vendor.
class ReceiveGoodsSheet : public OverlayHost {
    Q_OBJECT
public:
    struct ReceiveLine {
        qint64 itemId = 0;
        QString productName;
        std::optional<qint64> returnProductId;
        QString returnProductName;
        QVariant jobRate;
        double pending = 0;
        QString qty;
    };

    ReceiveGoodsSheet(QWidget* anchor, bool isDesktop, Row jobWorkOrder, Rows productList,
                      std::function<void(const Manufacturing::ReceiveEntry&)> onSubmit);

    // One line per order line with goods outstanding.
    static QList<ReceiveLine> initItems(const Row& order);
    void openReturnProductSelector(int line);
    void submit();

    QList<ReceiveLine> receiveLines;

private:
    void showLines();

    Row m_order;
    Rows m_products;
    std::function<void(const Manufacturing::ReceiveEntry&)> m_onSubmit;
    DateField* m_date = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QList<QLabel*> m_errors;
};

// Job work sent to outside vendors: the register, dispatch and receipt.
class JobWorksScreen : public QWidget {
    Q_OBJECT
public:
    explicit JobWorksScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchJobWorks();
    SendGoodsSheet* openSendModal();
    ReceiveGoodsSheet* openReceiveModal(const Row& order);
    void submitSend(const Manufacturing::SendEntry& entry);
    void submitReceive(const Manufacturing::ReceiveEntry& entry);

private:
    void finishSave(const Outcome& o);

    RegisterFrame* m_frame;
    Rows m_vendors;
    Rows m_products;
};
