/*
 * Records that open() was called and ignores its options; no answer comes until the test calls
 * succeed(), fail() or chooseWallet().
 */
#pragma once

#include "platform/payment_checkout.h"

// A checkout whose answer the test chooses.
class FakePaymentCheckout : public PaymentCheckout {
public:
    void open(const QVariantMap&) override { m_opened = true; }
    bool opened() const { return m_opened; }
    void succeed(const Success& s) const { answerSuccess(s); }
    void fail(const Failure& f) const { answerFailure(f); }
    void chooseWallet(const QString& name) const { answerExternalWallet(name); }

private:
    bool m_opened = false;
};
