#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QFrame;
class QVBoxLayout;
class QWidget;

// Pieces shared by the catalogue's forms (categories, products, godowns, charges).
namespace CatalogueWidgets {
// A bordered card holding an optional heading; `column` receives its layout for the fields.
QFrame* formCard(const QString& heading, QVBoxLayout** column);
// The switch line of a form: a title, a subtitle that follows the switch
// (onText / offText, the latter in `offTone` when given), and the switch
// itself (a check box named `name`).
QWidget* statusSwitch(const QString& name, const QString& title, const QString& onText, const QString& offText,
                      bool on, QCheckBox** box, const QString& offTone = {});
// Centres `inner` in a widget, at most maxWidth wide.
QWidget* centred(QWidget* inner, int maxWidth);
// A flag as stored: 1, true or "1" (when textOne) count as on.
bool isOn(const QVariant& value, bool textOne);

} // namespace CatalogueWidgets
