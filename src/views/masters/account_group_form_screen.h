#pragma once

#include "services/database_handle.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class FormField;
class FormFrame;
class QLineEdit;
class QPushButton;

// What the group form holds, free of widgets.
class AccountGroupFormScreenState {
public:
    QString name;
    Rows candidates; // every group but the one being edited
    std::optional<qint64> parentId;
    std::optional<QString> parentName;
    bool loading = true;
    bool saving = false;

    // The loaded groups without the edited one (ids compared as text).
    static Rows candidatesFrom(const Rows& groups, const std::optional<Row>& edited);
    // Name and parent from the edited row, once the candidates are known.
    void fillFrom(const Row& group);
    void chooseParent(const QVariant& id, const QString& text);
    void clearParent();
    QString nameError() const;
    // No nature is sent: a new group gets the table's own, an edit keeps its.
    Row buildRow(const std::optional<Row>& edited) const;
};

// New and edit form of an account group.
class AccountGroupFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountGroupFormScreen(std::optional<Row> accountGroup = std::nullopt, QWidget* parent = nullptr);

    const std::optional<Row>& accountGroup() const { return m_group; }
    const AccountGroupFormScreenState& state() const { return m_state; }
    FormFrame* frame() const { return m_frame; }

    void initForm();
    void openSearchableDropdown(const Rows& rows, std::function<void(const QVariant&, const QString&)> onSelected);
    void saveGroup();

signals:
    void ready();

private:
    void build();
    void showParent();

    std::optional<Row> m_group;
    AccountGroupFormScreenState m_state;
    FormFrame* m_frame;
    FormField* m_nameField = nullptr;
    FormField* m_parentField = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_clearParent = nullptr;
};
