#include "platform/payment_checkout.h"

namespace {

// Offline: nothing can take a payment, so every opening fails at once, as a
// checkout without a merchant key would.
class UnavailableCheckout : public PaymentCheckout {
public:
    void open(const QVariantMap& options) override
    {
        if (options.value(QStringLiteral("key")).toString().isEmpty())
            answerFailure({1, QStringLiteral("No merchant key was given")});
        else
            answerFailure({2, QStringLiteral("The payment gateway cannot be reached from this computer")});
    }
};

} // namespace

std::unique_ptr<PaymentCheckout> PaymentCheckout::create()
{
    return std::make_unique<UnavailableCheckout>();
}
