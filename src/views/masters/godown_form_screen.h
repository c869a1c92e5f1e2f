/*
 * Declares the godown form and the plain state behind it. The screen owns the state and keeps the
 * row it was opened with, while callers get read-only access to the entries.
 */
#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class QCheckBox;

// The godown form's entries and rules, free of widgets.
struct GodownFormScreenState {
    QString name;
    QString location;
    // Kept as typed text; buildRow turns it into a number.
    QString capacity = QStringLiteral("0");
    bool isActive = true;

    void fillFrom(const Row& godown);
    QString nameError() const;
    Row buildRow(const std::optional<Row>& godown) const;
};

// New and edit form of one godown.
class GodownFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit GodownFormScreen(std::optional<Row> godown = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const GodownFormScreenState& state() const { return m_state; }
    void saveGodown();

private:
    // Empty for a new godown; otherwise it supplies the id when saving.
    std::optional<Row> m_godown;
    GodownFormScreenState m_state;
    FormFrame* m_frame;
    FormField* m_nameField;
};
