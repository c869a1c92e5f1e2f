#pragma once

#include "services/admin/topup.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// The payment checkout: opened with an options record, it answers later
// through one of three handlers. No gateway is reachable from this offline
// program, so the standard checkout answers at once with a failure; tests
// use a fake that answers as they say (tests/support/fake_payment_checkout.h).
class PaymentCheckout {
public:
    using Success = TopUp::CheckoutSuccess;
    using Failure = TopUp::CheckoutFailure;
    struct Handlers {
        std::function<void(const Success&)> onSuccess;
        std::function<void(const Failure&)> onFailure;
        std::function<void(const QString& walletName)> onExternalWallet;
    };

    virtual ~PaymentCheckout() = default;
    // Handlers are held until clear(); a checkout answer after clear() reaches no one.
    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }
    void clear() { m_handlers = {}; }
    // Throws when the checkout cannot be opened.
    virtual void open(const QVariantMap& options) = 0;

    // A new standard checkout (offline: it answers every opening with a failure).
    static std::unique_ptr<PaymentCheckout> create();

protected:
    void answerSuccess(const Success& s) const
    {
        if (m_handlers.onSuccess)
            m_handlers.onSuccess(s);
    }
    void answerFailure(const Failure& f) const
    {
        if (m_handlers.onFailure)
            m_handlers.onFailure(f);
    }
    void answerExternalWallet(const QString& name) const
    {
        if (m_handlers.onExternalWallet)
            m_handlers.onExternalWallet(name);
    }

private:
    Handlers m_handlers;
};
