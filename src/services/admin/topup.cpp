/*
 * Holds the steps of a wallet top-up as functions without shared state; sending the requests and
 * opening the checkout are left to the caller. The typed amount is read and checked, then wrapped
 * as the initiate request. readInitiate turns the answer into a failure, a checkout to open or a
 * notice about another gateway. After a payment, verifyRow joins the ids from that answer with the
 * checkout's result, and readVerify reads the final reply.
 */
#include "services/admin/topup.h"

#include "services/stored_number.h"

#include "services/stored_value.h"

#include <cmath>

namespace TopUp {

double readAmount(const QString& entry)
{
    // Unreadable text becomes 0, which amountRefusal then turns down as below the minimum, so it
    // needs no message of its own.
    return Format::readTyped(entry).value_or(0.0);
}

std::optional<QString> amountRefusal(double amount)
{
    // 99.99 is refused and 100 passes.
    if (amount < kMinimum)
        return kBelowMinimum;
    return std::nullopt;
}

QVariantMap initiateRow(double amount)
{
    return {{QStringLiteral("amount"), amount}};
}

namespace {
bool statusIs200(const QVariantMap& envelope)
{
    bool ok = false;
    // toInt also converts text, so "200" passes like the number 200; a missing status reads as 0
    // and fails.
    return envelope.value(QStringLiteral("status")).toInt(&ok) == 200 && ok;
}
} // namespace

QVariantMap checkoutOptions(const QVariantMap& data)
{
    // Key, amount and order_id are handed on exactly as the answer gave them, with no conversion
    // of the amount; only the prefill values are turned into text.
    return {{QStringLiteral("key"), data.value(QStringLiteral("key"))},
            {QStringLiteral("amount"), data.value(QStringLiteral("amount"))},
            {QStringLiteral("name"), QStringLiteral("Kestro ERP")},
            {QStringLiteral("description"), QStringLiteral("WhatsApp Credit Recharge")},
            {QStringLiteral("order_id"), data.value(QStringLiteral("order_id"))},
            {QStringLiteral("prefill"),
             QVariantMap{{QStringLiteral("name"), StoredValue::textOf(data.value(QStringLiteral("prefill_name")))},
                         {QStringLiteral("contact"), StoredValue::textOf(data.value(QStringLiteral("prefill_contact")))},
                         {QStringLiteral("email"), StoredValue::textOf(data.value(QStringLiteral("prefill_email")))}}},
            {QStringLiteral("theme"), QVariantMap{{QStringLiteral("color"), QStringLiteral("#10B981")}}}};
}

Initiate readInitiate(const QVariantMap& envelope)
{
    Initiate r;
    const QVariant data = envelope.value(QStringLiteral("data"));
    // A 200 without data is a failure too, since there would be no order to open. The kind is not
    // set here because Initiate starts as Failed.
    if (!statusIs200(envelope) || !data.isValid() || data.isNull()) {
        const QString message = StoredValue::textOf(envelope.value(QStringLiteral("message")));
        r.message = message.isEmpty() ? QStringLiteral("Failed to initiate") : message;
        return r;
    }
    const QVariantMap d = data.toMap();
    // The match is case-sensitive, and every other gateway value falls through to the notice
    // below.
    if (StoredValue::textOf(d.value(QStringLiteral("gateway"))) == QStringLiteral("razorpay")) {
        r.kind = Initiate::Kind::OpenCheckout;
        // The caller must keep both ids until the payment ends, as verifyRow needs them again.
        r.orderId = StoredValue::textOf(d.value(QStringLiteral("order_id")));
        r.localTxnId = StoredValue::textOf(d.value(QStringLiteral("local_txn_id")));
        r.options = checkoutOptions(d);
        return r;
    }
    r.kind = Initiate::Kind::OtherGateway;
    r.message = QStringLiteral("Cashfree is not integrated in this build yet.");
    return r;
}

// The order id comes from the argument, not from success.orderId, so the caller decides which
// order the row names.
QVariantMap verifyRow(const QString& orderId, const QString& localTxnId, const CheckoutSuccess& success)
{
    return {{QStringLiteral("gateway"), QStringLiteral("razorpay")},
            {QStringLiteral("order_id"), orderId},
            {QStringLiteral("local_txn_id"), localTxnId},
            {QStringLiteral("razorpay_payment_id"), success.paymentId},
            {QStringLiteral("razorpay_signature"), success.signature}};
}

Verify readVerify(const QVariantMap& envelope)
{
    const QString message = StoredValue::textOf(envelope.value(QStringLiteral("message")));
    // The status alone decides success; the message only replaces the default wording, so a failed
    // answer with a friendly text stays a failure.
    if (statusIs200(envelope))
        return {true, message.isEmpty() ? QStringLiteral("Recharged Successfully!") : message};
    return {false, message.isEmpty() ? QStringLiteral("Verification Failed") : message};
}

QString paymentFailedNotice(const CheckoutFailure& failure)
{
    return QStringLiteral("Payment Failed: ") + failure.message;
}

QString externalWalletNotice(const QString& walletName)
{
    return QStringLiteral("External Wallet Selected: ") + walletName;
}

} // namespace TopUp
