#pragma once

#include "services/database_handle.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class RegisterFrame;

// The chart of accounts: the register of account groups.
class AccountGroupsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountGroupsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }

    void fetchGroups();
    void navigateToForm(const std::optional<Row>& group = std::nullopt);
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteGroup(std::optional<qint64> id);

    // A row's parent as the table shows it ("-" when there is none).
    static QString parentNameForTable(const Row& row, const Rows& all);
    // A row's parent as the search reads it (empty when there is none).
    static QString parentNameForSearch(const Row& row, const Rows& all);
    static QStringList searchedTexts(const Row& row, const Rows& all);

private:
    RegisterFrame* m_frame;
};
