#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The wallet top-up: the amount check, the request rows, and how each
// answer of the facade and the checkout is read. The facade has no top-up
// tables, so a request ends with its missing-table message.
namespace TopUp {

inline constexpr const char* kInitiateEndpoint = "settings/topup/initiate";
inline constexpr const char* kVerifyEndpoint = "settings/topup/verify";
inline constexpr double kMinimum = 100.0;
inline const QString kBelowMinimum = QStringLiteral("Minimum top-up is ₹100");

// The checkout's answers, as the screen hands them over from the checkout
// (`PaymentCheckout`, which answers in these).
struct CheckoutSuccess {
    QString paymentId;
    QString orderId;
    QString signature;
};
struct CheckoutFailure {
    int code = 0;
    QString message;
};

// The amount entry read as a real number, 0 when it is not one.
double readAmount(const QString& entry);
// The notice when the amount is below the minimum (100 inclusive passes).
std::optional<QString> amountRefusal(double amount);
// {amount}
QVariantMap initiateRow(double amount);

// What the initiate answer leads to.
struct Initiate {
    enum class Kind { Failed, OpenCheckout, OtherGateway } kind = Kind::Failed;
    QString message;        // Failed: the red notice; OtherGateway: the orange notice
    QVariantMap options;    // OpenCheckout: the checkout options
    QString orderId;
    QString localTxnId;
};
Initiate readInitiate(const QVariantMap& envelope);
QVariantMap checkoutOptions(const QVariantMap& data);

// The verification row after a successful payment.
QVariantMap verifyRow(const QString& orderId, const QString& localTxnId, const CheckoutSuccess& success);

// The verify answer: done (green, then reload) or a red notice.
struct Verify {
    bool ok = false;
    QString message;
};
Verify readVerify(const QVariantMap& envelope);

QString paymentFailedNotice(const CheckoutFailure& failure);
QString externalWalletNotice(const QString& walletName);

} // namespace TopUp
