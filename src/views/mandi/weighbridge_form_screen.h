#pragma once

#include "services/database_handle.h"
#include "services/mandi_service.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class QLabel;
class TypedDateTimeEdit;

// New and edit form of one weighbridge slip: net weight as the weights are
// typed, weights locked while a purchase bill holds the slip.
class WeighbridgeFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit WeighbridgeFormScreen(std::optional<Row> slip = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const Weighbridge::SlipEntry& entry() const { return m_entry; }
    double netWeight() const { return Weighbridge::netWeight(m_entry.gross, m_entry.tare); }
    // The net the slip shows as the weights are typed: "—" while either
    // weight is one Save refuses.
    static QString netWeightText(const QString& gross, const QString& tare);
    void saveSlip();

private:
    // The entries wired to the slip once the form is laid out.
    struct Fields {
        FormField *vehicle = nullptr, *slipNo = nullptr, *gross = nullptr, *tare = nullptr;
        TypedDateTimeEdit* when = nullptr;
    };

    void addLockBanner();
    void addVehicleCard(Fields& f);
    void addWeightCard(Fields& f);
    void wireFields(const Fields& f);
    void calculateNetWeight();

    std::optional<Row> m_slip;
    Weighbridge::SlipEntry m_entry;
    bool m_locked = false;
    FormFrame* m_frame;
    QLabel* m_net;
};
