/*
 * Builds a modal yes-or-no question and derives object names from button texts. Both buttons end
 * in the dialog's finished signal, the one place where the answer is given. The call does not
 * block, so the caller continues while the question is open and learns the result through its
 * callback.
 */
#include "widgets/dialogs.h"

#include "app/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

QString Dialogs::objectNameFor(const QString& text)
{
    // Skipping empty parts keeps leading punctuation from producing an empty first word. "Save &
    // Print" splits into "Save" and "Print" and gives "savePrint"; a text without ASCII letters or
    // digits gives an empty name.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), Qt::SkipEmptyParts);
    QString out;
    for (int i = 0; i < words.size(); ++i) {
        const QString w = words.at(i).toLower();
        out += i == 0 ? w : w.left(1).toUpper() + w.mid(1);
    }
    return out;
}

QDialog* Dialogs::confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                          bool destructive, std::function<void(bool)> answer)
{
    auto* dlg = new QDialog(parent ? parent->window() : nullptr);
    dlg->setObjectName(QStringLiteral("confirmDialog"));
    dlg->setWindowTitle(title);
    dlg->setModal(true);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setMinimumWidth(380);
    dlg->setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(Theme::rgba(Theme::card())));
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(24, 24, 24, 16);
    lay->setSpacing(12);
    auto* heading = new QLabel(title, dlg);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    auto* body = new QLabel(text, dlg);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);
    lay->addWidget(heading);
    lay->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(Theme::rgba(Theme::textColor())));
    auto* ok = new QPushButton(confirmText, dlg);
    ok->setObjectName(objectNameFor(confirmText));
    if (destructive)
        ok->setStyleSheet(QStringLiteral("background: #EF4444; color: white;"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    lay->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    // finished fires for acceptance and rejection alike, Escape included, so one handler covers
    // them; only the confirm button yields Accepted.
    QObject::connect(dlg, &QDialog::finished, dlg, [answer](int result) {
        if (answer)
            answer(result == QDialog::Accepted);
    });
    dlg->open();
    return dlg;
}
