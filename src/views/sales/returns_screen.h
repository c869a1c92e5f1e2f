#pragma once

#include "services/database_handle.h"

#include <QString>
#include <QWidget>

#include <optional>

class RegisterFrame;

// The register of credit and debit notes: search, new, edit, print, delete.
class ReturnsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReturnsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchReturns();
    // Asks, then deletes the note and undoes its stock and balance.
    void deleteReturn(qint64 id);
    // New note without arguments; edit with the row's id and document kind.
    void openForm(std::optional<qint64> returnId, std::optional<QString> docType);
    void printNote(qint64 id, const QString& docType);

    // "₹" and the stored total as its plain text (1180.0).
    static QString amountText(const QVariant& total);

private:
    RegisterFrame* m_frame;
};
