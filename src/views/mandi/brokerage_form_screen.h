/*
 * Declares the form that gathers one brokerage entry in m_entry and saves it from there, with the
 * accounts to choose from handed in at construction.
 */
#pragma once

#include "services/database_handle.h"
#include "services/mandi_service.h"

#include <QWidget>

class FormField;
class FormFrame;

// Posts one brokerage entry for a broker or party.
class BrokerageFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit BrokerageFormScreen(Rows accounts = {}, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const Brokerage::BrokerageEntry& entry() const { return m_entry; }
    void postBrokerage();
    void openSearchableDropdown();

private:
    Rows m_accounts;
    Brokerage::BrokerageEntry m_entry;
    FormFrame* m_frame;
    FormField* m_party;
};
