#pragma once

#include "platform/payment_checkout.h"
#include "services/admin/communications.h"
#include "ui/overlay_host.h"

#include <QWidget>

#include <functional>
#include <memory>

class FormField;
class FormFrame;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The recharge sheet: an amount (₹100 at least) and three presets.
class RechargeSheet : public OverlayHost {
    Q_OBJECT
public:
    RechargeSheet(std::function<void(double amount)> onProceed, QWidget* parent = nullptr);
    QLineEdit* amount() const { return m_amount; }
    void proceed();

private:
    std::function<void(double)> m_onProceed;
    QLineEdit* m_amount;
};

// Messaging provider, its credentials (kept sealed), the SMS fallback, the
// auto-send rule and the wallet top-up.
class CommunicationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationsScreen(QWidget* parent = nullptr);
    ~CommunicationsScreen() override;

    FormFrame* frame() const { return m_frame; }
    Communications::Settings settings() const;
    void loadSettings();
    void saveSettings();
    void selectProvider(const QString& value);
    RechargeSheet* openTopupSheet();
    void initiateTopup(double amount);

private:
    // The page's parts, top to bottom: the provider cards, the three
    // providers' blocks (one shown), the rules.
    QWidget* buildProviderCards();
    QPushButton* providerCard(const Communications::Provider& provider, QWidget* row);
    QFrame* buildWalletBlock();
    QFrame* buildWabaBlock();
    QFrame* buildInstanceBlock();
    QFrame* buildRulesBlock();
    void fill(const Communications::Settings& s);
    void showProvider();
    void verify(const PaymentCheckout::Success& success);

    Communications::Settings m_settings;
    FormFrame* m_frame;
    QList<QPushButton*> m_cards;
    QStackedWidget* m_blocks;
    QLabel* m_balance;
    QLabel* m_messagesLeft;
    FormField* m_wabaToken;
    FormField* m_wabaPhoneId;
    FormField* m_wabaAccountId;
    FormField* m_url;
    FormField* m_instanceId;
    FormField* m_apiKey;
    FormField* m_sms;
    QCheckBox* m_autoSend;
    std::unique_ptr<PaymentCheckout> m_checkout;
    QString m_orderId;
    QString m_localTxnId;
};
