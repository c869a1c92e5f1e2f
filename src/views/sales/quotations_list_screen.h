#pragma once

#include "services/database_handle.h"

#include <QString>
#include <QWidget>

#include <optional>

class OverlayHost;
class RegisterFrame;

// The register of quotations: search, new, edit, print, delete and the
// conversion of a pending quotation into a credit sale.
class QuotationsListScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuotationsListScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchQuotations();
    void deleteQuotation(qint64 id);
    // Asks, then converts with an undismissable progress dialog over the register.
    void convertToSale(qint64 id, const QString& quotationNo);
    // New without an id; the register reloads only when the form saved.
    void openForm(std::optional<qint64> quotationId);
    void printQuotation(qint64 id);

    // "05 Jan 2026" from a stored yyyy-MM-dd date (English month names);
    // an unreadable date as it stands.
    static QString shownDate(const QVariant& date);
    // The progress dialog while a conversion runs (null otherwise).
    OverlayHost* progressDialog() const { return m_progress; }

private:
    RegisterFrame* m_frame;
    OverlayHost* m_progress = nullptr;
};
