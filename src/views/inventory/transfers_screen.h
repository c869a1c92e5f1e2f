/*
 * Declares a screen widget built around one RegisterFrame, which frame() hands to callers, with
 * public entry points for fetching transfers and navigating to a form.
 */
#pragma once

#include "services/database_handle.h"
#include "services/inventory_service.h"

#include <QWidget>

class RegisterFrame;

// The register of recorded godown transfers, newest first.
class TransfersScreen : public QWidget {
    Q_OBJECT
public:
    explicit TransfersScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchTransfers();
    void navigateToForm();

private:
    RegisterFrame* m_frame;
};
