#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// Staff who may sign in, with their roles; opens the user form.
class UsersScreen : public QWidget {
    Q_OBJECT
public:
    explicit UsersScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    const Rows& roles() const { return m_roles; }
    void fetchData();
    void openForm(const std::optional<Row>& user = std::nullopt);

    // The badge letter: the name's first letter in capitals, "U" for none.
    static QString initial(const Row& user);

private:
    RegisterFrame* m_frame;
    Rows m_roles;
};
