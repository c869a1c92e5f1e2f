#include "ui/dialogs.h"

#include "ui/icons.h"
#include "ui/overlay_host.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// The text with its own key marked: Alt and the underlined letter, the first
// one unless the text marks another.
QString withOwnKey(const QString& text)
{
    if (text.contains(u'&'))
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetterOrNumber())
            return text.left(i) + u'&' + text.mid(i);
    }
    return text;
}

// Alt and the answer's underlined letter press it. The dialog takes every key
// ahead of the window's shortcuts, so the answer's own key is heard here.
class OwnKeyOfDialogs : public QObject {
public:
    OwnKeyOfDialogs(QPushButton* answer, QWidget* dialog) : QObject(dialog), m_answer(answer)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence own = QKeySequence::mnemonic(m_answer->text());
        const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
        if (own.isEmpty() || QKeySequence(pressed) != own)
            return false;
        key->accept();
        if (m_answer->isVisible() && m_answer->isEnabled())
            m_answer->click();
        return true;
    }

private:
    QPushButton* m_answer;
};
} // namespace

QString Dialogs::objectNameFor(const QString& text)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), Qt::SkipEmptyParts);
    QString out;
    for (int i = 0; i < words.size(); ++i) {
        const QString w = words.at(i).toLower();
        out += i == 0 ? w : w.left(1).toUpper() + w.mid(1);
    }
    return out;
}

Dialogs::ButtonRow Dialogs::buttonRow(QWidget* parent, const QString& confirmText, const QString& confirmName,
                                      bool autoDefault)
{
    auto* layout = new QHBoxLayout;
    layout->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(confirmText, parent);
    confirm->setObjectName(confirmName);
    if (!autoDefault) {
        cancel->setAutoDefault(false);
        confirm->setAutoDefault(false);
    }
    layout->addWidget(cancel);
    layout->addWidget(confirm);
    return {layout, cancel, confirm};
}

QVBoxLayout* Dialogs::titledColumn(QWidget* panel, const QString& title)
{
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(12);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(heading);
    return col;
}

QDialog* Dialogs::confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                          bool destructive, std::function<void(bool)> answer, const ConfirmLook& look)
{
    auto* dlg = new OverlayHost(parent, {.maxWidth = 420, .minWidth = 380});
    dlg->setObjectName(QStringLiteral("confirmDialog"));
    dlg->setWindowTitle(title);
    QWidget* panel = dlg->panel();
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(24, 24, 24, 16);
    lay->setSpacing(12);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto* body = new QLabel(text, panel);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);
    if (look.icon.isEmpty()) {
        lay->addWidget(heading);
    } else {
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        auto* icon = new QLabel(panel);
        icon->setObjectName(QStringLiteral("dialogIcon"));
        icon->setProperty("icon", look.icon);
        icon->setPixmap(Icons::pixmap(look.icon, look.iconColour, 26));
        titleRow->addWidget(icon);
        titleRow->addWidget(heading, 1);
        lay->addLayout(titleRow);
    }
    lay->addWidget(body);
    const ButtonRow buttons = buttonRow(panel, confirmText, objectNameFor(confirmText));
    QPushButton* cancel = buttons.cancel;
    QPushButton* ok = buttons.confirm;
    if (!look.cancelVariant.isEmpty())
        cancel->setProperty("variant", look.cancelVariant);
    if (!look.cancelText.isEmpty()) {
        cancel->setText(look.cancelText);
        cancel->setObjectName(objectNameFor(look.cancelText));
    }
    if (!look.confirmVariant.isEmpty())
        ok->setProperty("variant", look.confirmVariant);
    else if (destructive)
        ok->setProperty("variant", QStringLiteral("danger"));
    if (destructive) {
        // An answer that throws work away is taken by a click or by its own
        // key, never by the keys that walk a dialog: Tab, Shift+Tab or the
        // arrows never put it under a reflex Enter.
        ok->setText(withOwnKey(confirmText));
        ok->setFocusPolicy(Qt::NoFocus);
        new OwnKeyOfDialogs(ok, dlg);
    }
    lay->addLayout(buttons.layout);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(dlg, &QDialog::finished, dlg, [answer](int result) {
        if (answer)
            answer(result == QDialog::Accepted);
    });
    dlg->open();
    // Enter answers with the default: the confirm button, but Cancel for a
    // destructive question, so a stray Enter never deletes. Escape cancels.
    QPushButton* safe = destructive ? cancel : ok;
    safe->setDefault(true);
    safe->setFocus(Qt::OtherFocusReason);
    return dlg;
}
