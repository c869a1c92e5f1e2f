#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The administration screens check the signed-in user again on the database
// thread, whatever the menu showed: the body stays hidden until the check
// passes, and a refusal shows the reason in its place.
namespace AdminGate {

// Runs `allowed` once the check passes; otherwise shows AdminAccess::kAdminOnly
// (objectName "adminOnlyText") in `screen` and leaves `body` hidden.
void guard(QWidget* screen, QWidget* body, std::function<void()> allowed);

} // namespace AdminGate
