#pragma once

#include "services/database_handle.h"

#include <QWidget>

class RegisterFrame;

// What the batch register knows without widgets.
struct BatchesListScreenState {
    // "12.5 Kg"
    static QString stockText(const Row& row);
    // "28 Feb 2026", or "No Expiry" without an expiry text.
    static QString expiryText(const Row& row);
    // "-", "Expired 3 days ago" or "12 Days Left".
    static QString statusText(const Row& row);
};

// Received batches with their days to expiry.
class BatchesListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BatchesListScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchBatches();
    void navigateToForm();

private:
    RegisterFrame* m_frame;
};
