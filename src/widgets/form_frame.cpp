/*
 * Builds entry forms and carries them from loading through checking to saving. FormField puts a
 * caption and an error line around an input, PickBox is a painted button that reads as an entry,
 * and FormFrame stacks them in a scrolled column beside a loading page. Checks stay quiet until
 * validate judges the fields; after that each change of a judged input runs them again. A save
 * goes from requestSave to the form's handler, and must be bracketed by beginSave and endSave,
 * which finishSave and finishSaveStaying call once the outcome is in.
 */
#include "widgets/form_frame.h"

#include "services/bounds.h"

#include "ui/app_style.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/held_keys.h"
#include "ui/theme.h"
#include "services/api_service.h"
#include "services/async.h"
#include "services/format.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "services/local_db_service.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "widgets/responsive_layout.h"
#include "widgets/save_ending.h"
#include "widgets/searchable_list_modal.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

QList<QPair<QString, QString>> FormChecks::run() const
{
    // Goes through the whole list rather than stopping at the first failure, so each failing field
    // can show its message at once. A check that is not set counts as passed.
    QList<QPair<QString, QString>> failed;
    for (const auto& [field, check] : m_checks) {
        const QString message = check ? check() : QString();
        if (!message.isEmpty())
            failed.append({field, message});
    }
    return failed;
}

std::optional<qint64> idFromText(const QVariant& id)
{
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    bool ok = false;
    // The whole trimmed text must be a number: "42" gives 42, while "4.5", "12a" or empty text
    // gives no id rather than 0.
    const qint64 v = Format::plain(id).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString fieldText(const Row& row, const QString& key, const QString& nullText)
{
    const QVariant v = row.value(key);
    if (!v.isValid() || v.isNull())
        return nullText;
    return Format::plain(v);
}

namespace {
// A plain-text box whose icon sits in a left margin.
class MarginTextEdit : public QPlainTextEdit {
public:
    // setViewportMargins is protected in Qt, hence this subclass.
    void setLeftMargin(int px) { setViewportMargins(px, 0, 0, 0); }
};

// A drop-down that shows its field's icon before the value, as an entry
// does, also while nothing is chosen (the sheet leaves it room: leadIcon).
class IconComboBox : public QComboBox {
public:
    explicit IconComboBox(const QString& icon) : m_icon(icon)
    {
        setProperty("leadIcon", true);
        setProperty("paintsOwnLabel", true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The box first, then the icon on top of it.
        AppStyle::paintComboBox(this);
        QPainter p(this);
        const int size = 18;
        p.drawPixmap(12, (height() - size) / 2, Icons::pixmap(m_icon, isEnabled() ? Brand::green : Theme::mutedText(), size));
    }

private:
    QString m_icon;
};
} // namespace

// ---- FormField

FormField::FormField(const QString& label, QWidget* input, QWidget* parent) : QWidget(parent), m_input(input)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(Theme::rgba(Theme::mutedText())));
    input->setParent(this);
    m_error = new QLabel(this);
    // Reads the input's name here, so the name must be set before the field is built: "price"
    // gives "priceError".
    m_error->setObjectName(input->objectName() + QStringLiteral("Error"));
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::rgba(Brand::red)));
    m_error->hide();
    // A field without a label (a line of a table) starts level with its neighbours.
    caption->setVisible(!label.isEmpty());
    col->addWidget(caption);
    col->addWidget(input);
    col->addWidget(m_error);
    // Spare height goes below the error line, so the input stays up under its caption.
    col->addStretch();
}

QLineEdit* FormField::lineEdit() const
{
    // Null when the input is of another kind; comboBox and textArea work the same way.
    return qobject_cast<QLineEdit*>(m_input);
}

QComboBox* FormField::comboBox() const
{
    return qobject_cast<QComboBox*>(m_input);
}

QPlainTextEdit* FormField::textArea() const
{
    return qobject_cast<QPlainTextEdit*>(m_input);
}

QString FormField::errorText() const
{
    // isHidden asks about the label's own flag, so the message can be read also while the form
    // itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void FormField::setError(const QString& message)
{
    // The first call marks the field as judged even when the message is empty, and from then on
    // its changes are followed.
    if (!m_judged) {
        m_judged = true;
        followValue();
    }
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    m_input->setProperty("error", !message.isEmpty());
    // A style sheet does not look at a changed property by itself; unpolish and polish make it
    // apply the rules for "error" again.
    m_input->style()->unpolish(m_input);
    m_input->style()->polish(m_input);
}

void FormField::setCheck(std::function<QString()> check)
{
    // A later check replaces the earlier one and uses the same connection, as judge reads m_check
    // when it runs. The signal comes only after the first judgement, so setting a check shows
    // nothing yet.
    const bool first = !m_check;
    m_check = std::move(check);
    if (first)
        connect(this, &FormField::judgedValueChanged, this, [this] { judge(); });
}

bool FormField::judge()
{
    const QString message = m_check ? m_check() : QString();
    setError(message);
    return message.isEmpty();
}

void FormField::followValue()
{
    if (m_following)
        return;
    // Connected only now, once judged: the form's own handlers of the same
    // signal (which copy the value into its state) were connected when it
    // was built, so they run first and the check reads the new value.
    const QMetaObject* meta = m_input->metaObject();
    // Qt's user property is the one the user edits: the text of a line edit, the current text of a
    // drop-down. Its notify signal serves any input without a case for each class. An input
    // without such a signal is not followed, and is judged again only when judge or setError is
    // called.
    const QMetaProperty value = meta->userProperty();
    if (!value.isValid() || !value.hasNotifySignal())
        return;
    m_following = true;
    // Looked up by its text, so inputValueChanged must stay a slot of this name without arguments;
    // after a rename this would still compile but connect nothing.
    const QMetaMethod recheck = metaObject()->method(metaObject()->indexOfSlot("inputValueChanged()"));
    connect(m_input, value.notifySignal(), this, recheck);
    // A drop-down's form takes its choice on activated, which comes after the change of text.
    if (auto* combo = qobject_cast<QComboBox*>(m_input))
        connect(combo, &QComboBox::activated, this, &FormField::inputValueChanged);
}

void FormField::inputValueChanged()
{
    emit judgedValueChanged();
    // Once more after the event that changed it: a form may take the value
    // into its state after the widget's signal (a pick box set before its id).
    if (m_recheckQueued)
        return;
    // Several changes within one event share one later round: three changes give three signals at
    // once and a single queued one.
    m_recheckQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the signal, so a change made by a handler can queue a round of its own.
        m_recheckQueued = false;
        emit judgedValueChanged();
    }, Qt::QueuedConnection);
}

// ---- PickBox

PickBox::PickBox(const QString& placeholder, const QString& icon, QWidget* parent)
    : QPushButton(parent), m_placeholder(placeholder), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("pickBox", true);

}

void PickBox::setValue(const std::optional<QString>& text)
{
    // Compared before the value is replaced; the signal goes out last, so a handler reads the new
    // text.
    const bool changed = m_value != text;
    m_value = text;
    // The text is painted rather than set on the button, so a screen reader has to be given it
    // here.
    setAccessibleName(shownText());
    update();
    if (changed)
        emit valueChanged();
}

QString PickBox::shownText() const
{
    // Only a missing value shows the placeholder; a chosen empty text stays blank.
    return m_value ? *m_value : m_placeholder;
}

void PickBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool error = property("error").toBool();
    // The same fill and chevron as an entry and a drop-down; grey when it cannot be changed.
    const QColor fill = isEnabled() ? Theme::surface() : Theme::isDark() ? Brand::darkBackground : Brand::paleSlate;
    // An error outranks the focus: a wrong box stays red while the keyboard is in it.
    const QColor edge = error ? Brand::red : (hasFocus() ? Brand::green : Theme::border());
    p.setPen(QPen(edge, error || hasFocus() ? 1.5 : 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
    int x = 10;
    if (!m_icon.isEmpty()) {
        p.drawPixmap(x, (height() - 20) / 2, Icons::pixmap(m_icon, Brand::green, 20));
        x += 28;
    }
    const QIcon chevron(Theme::isDark() ? QStringLiteral(":/assets/images/controls/chevron_dark.svg")
                                        : QStringLiteral(":/assets/images/controls/chevron_light.svg"));
    chevron.paint(&p, QRect(width() - 28 + 8, (height() - 12) / 2, 12, 12));
    // The box reads as an entry, not as a button: regular weight.
    QFont f = font();
    // "emphasis": a colour for a value shown bold (a read-only line, a linked slip).
    const QColor emphasis = property("emphasis").value<QColor>();
    f.setWeight(m_value && emphasis.isValid() ? QFont::Bold : QFont::Normal);
    p.setFont(f);
    // "tone": a colour of the theme for a value in regular weight (a chosen expiry date).
    const QString tone = property("tone").toString();
    const QColor valueColour = emphasis.isValid() ? emphasis : tone.isEmpty() ? Theme::textColor() : Theme::toneColor(tone);
    p.setPen(m_value ? valueColour : Theme::mutedText());
    // The 36 pixels on the right keep the text off the chevron. In a box 200 wide with an icon the
    // text runs from 38 to 164 and the chevron starts at 180.
    const QRect textRect(x, 0, width() - x - 36, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(shownText(), Qt::ElideRight, textRect.width()));
}

// ---- FormFrame

FormFrame::FormFrame(const QString& title, bool withAppBar, int maxWidth, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formFrame"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of the pages matters: setLoading shows index 0 for the spinner and index 1 for the
    // form.
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto* loadingPage = new QWidget(m_pages);
    auto* loadingCol = new QVBoxLayout(loadingPage);
    loadingCol->setContentsMargins(0, 0, 0, 0);
    if (withAppBar)
        loadingCol->addWidget(new CustomAppBar(QStringLiteral("Loading..."), {}, true, nullptr, loadingPage));
    loadingCol->addWidget(centredSpinner(loadingPage), 1);
    m_pages->addWidget(loadingPage);

    auto* readyPage = new QWidget(m_pages);
    auto* readyCol = new QVBoxLayout(readyPage);
    readyCol->setContentsMargins(0, 0, 0, 0);
    readyCol->setSpacing(0);
    if (withAppBar)
        readyCol->addWidget(new CustomAppBar(title, {}, true, nullptr, readyPage));
    auto* scroll = new QScrollArea(readyPage);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 24);
    m_content = new QWidget(holder);
    m_content->setMaximumWidth(maxWidth);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // The add methods append to m_target: the column itself, or the card that beginCard opened.
    m_target = m_column;
    centre->addStretch(1);
    // With 100 against 1 on either side the content takes nearly the whole width, until its
    // maximum is reached; the side stretches then share the rest and centre it.
    centre->addWidget(m_content, 100, Qt::AlignTop);
    centre->addStretch(1);
    scroll->setWidget(holder);
    readyCol->addWidget(scroll, 1);
    m_pages->addWidget(readyPage);

    // A form opens on the spinner; its screen must call setLoading(false) to show the fields.
    setLoading(true);
}

FormFrame* FormFrame::fill(QWidget* screen, const QString& title, int maxWidth)
{
    auto* frame = new FormFrame(title, true, maxWidth, screen);
    // The screen must not have a layout yet, as Qt does not let a second one take its place.
    auto* lay = new QVBoxLayout(screen);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(frame);
    return frame;
}

FormFrame* FormFrame::fillFramed(QWidget* screen, const QString& title, const QString& route, int maxWidth)
{
    // No bar and no title of its own: the bar goes to the ResponsiveLayout around it, and would
    // otherwise show twice.
    auto* frame = new FormFrame(QString(), false, maxWidth);
    auto* lay = new QVBoxLayout(screen);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(frame, route, new CustomAppBar(title, {}, true), nullptr, screen));
    return frame;
}

void FormFrame::setLoading(bool loading)
{
    m_loading = loading;
    m_pages->setCurrentIndex(loading ? 0 : 1);
    // The keyboard starts in the form's first field.
    if (!loading)
        KeyboardNav::focusFirstIn(m_content);
    // What the fields hold now is what hasChangedEntries compares with, so opening values belong
    // in the fields before loading ends.
    if (!loading)
        keepOpeningEntries();
}

void FormFrame::keepOpeningEntries()
{
    // What the form opened with, for the ways out to compare against.
    TypedEntries::watch(m_content);
}

bool FormFrame::hasChangedEntries() const
{
    return TypedEntries::changed(m_content);
}

void FormFrame::cancelAsking()
{
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // The answer may come after the form has gone; the pointer is then null and nothing is closed.
    QPointer<FormFrame> self(this);
    nav->leave(Navigator::Leaving::Top, [self] {
        if (self)
            self->closeWith(QVariant());
    });
}

QLabel* FormFrame::addSection(const QString& heading)
{
    auto* l = new QLabel(heading, m_content);
    l->setObjectName(QStringLiteral("sectionHeading"));
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700; margin-top: 8px;").arg(Theme::rgba(Brand::green)));
    m_target->addWidget(l);
    return l;
}

void FormFrame::addWidget(QWidget* w)
{
    // The content is the parent for now; Qt moves the widget to the card when the layout below
    // belongs to one.
    w->setParent(m_content);
    m_target->addWidget(w);
}

void FormFrame::addRow(const QList<QWidget*>& fields, const QList<int>& stretches)
{
    auto* row = new QWidget(m_content);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(16);
    for (int i = 0; i < fields.size(); ++i) {
        fields.at(i)->setParent(row);
        // A field without a given stretch gets 1, so {2} for three fields divides the row 2:1:1.
        // Aligned to the top, inputs stay level when one field grows by an error line.
        lay->addWidget(fields.at(i), i < stretches.size() ? stretches.at(i) : 1, Qt::AlignTop);
    }
    m_target->addWidget(row);
}

void FormFrame::addButtonRight(QWidget* button)
{
    auto* row = new QWidget(m_content);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 8, 0, 0);
    lay->addStretch();
    button->setParent(row);
    lay->addWidget(button);
    m_target->addWidget(row);
}

void FormFrame::addCancelAndSave(const QString& saveText, std::function<void()> onSave, int height)
{
    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QString(), &col);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setFixedHeight(height);
    cancel->setMinimumWidth(120);
    // Goes by way of cancelAsking rather than closing outright, so leaving passes through the
    // navigator.
    connect(cancel, &QPushButton::clicked, this, &FormFrame::cancelAsking);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton(saveText, std::move(onSave), 200, height));
    col->addLayout(buttons);
    // Lands in an open card if there is one; call endCard first to have it stand by itself.
    addWidget(card);
}

QFrame* FormFrame::beginCard(const QString& heading)
{
    auto* card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("formCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 12, 20, 20);
    col->setSpacing(16);
    // Added to the column, not to m_target, so cards do not nest: a second beginCard without
    // endCard starts the next card below.
    m_column->addWidget(card);
    // Set before the heading is added, or the heading would land above the card.
    m_target = col;
    if (!heading.isEmpty())
        addSection(heading);
    return card;
}

void FormFrame::endCard()
{
    m_target = m_column;
}

FormField* FormFrame::lineEdit(const QString& name, const QString& label, const QString& icon, const QString& text)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    e->setMinimumHeight(40);
    if (!icon.isEmpty())
        e->addAction(Icons::icon(icon, Brand::green, 20), QLineEdit::LeadingPosition);
    return new FormField(label, e);
}

FormField* FormFrame::textArea(const QString& name, const QString& label, const QString& icon, int lines)
{
    auto* e = new MarginTextEdit;
    e->setObjectName(name);
    // Tab goes on to the next field instead of being typed into the text.
    e->setTabChangesFocus(true);
    const int lineHeight = e->fontMetrics().lineSpacing();
    // The 32 pixels are room around the text: three lines of 16 give a height of 80.
    e->setFixedHeight(lineHeight * lines + 32);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (!icon.isEmpty()) {
        // A plain-text box has no leading action: the icon sits in the margin.
        e->setLeftMargin(28);
        // A child of the box and not of its viewport, so the icon stays put while the text
        // scrolls.
        auto* pic = new QLabel(e);
        pic->setPixmap(Icons::pixmap(icon, Brand::green, 20));
        pic->move(10, 10);
    }
    return new FormField(label, e);
}

FormField* FormFrame::comboBox(const QString& name, const QString& label, const QStringList& items,
                               const std::optional<QString>& chosen, const QString& icon)
{
    QComboBox* c = icon.isEmpty() ? new QComboBox : new IconComboBox(icon);
    c->setObjectName(name);
    c->setMinimumHeight(40);
    // A long choice is cut in a narrow window rather than widening the form past it.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    c->addItems(items);
    // Adding items selects the first one, so no choice has to be set as -1. A chosen text that is
    // not among the items gives -1 too, and the box shows nothing chosen.
    c->setCurrentIndex(chosen ? int(items.indexOf(*chosen)) : -1);
    return new FormField(label, c);
}

FormField* FormFrame::pickBox(const QString& name, const QString& label, const QString& placeholder,
                              std::function<void()> onClick, const QString& icon)
{
    auto* b = new PickBox(placeholder, icon);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, b, [onClick] {
        if (onClick)
            onClick();
    });
    return new FormField(label, b);
}

void FormFrame::moveOnEnter(QLineEdit* from, QWidget* to)
{
    // The target is the context of the connection, which ends when either widget is deleted.
    connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(Qt::TabFocusReason); });
}

void FormFrame::saveOnEnter(QLineEdit* from)
{
    // The same way in as a click on the button, so Enter is ignored during a save as well.
    connect(from, &QLineEdit::returnPressed, this, &FormFrame::requestSave);
}

void FormFrame::addCheck(FormField* field, FormChecks::Check check)
{
    // Checks are filed under the input's object name and messages find their field by it, so names
    // must be set by now and differ within a form.
    m_checks.add(field->input()->objectName(), std::move(check));
    // A field may get several checks but is listed and connected once; otherwise one change would
    // run the whole form repeatedly.
    if (!m_checkedFields.contains(field)) {
        m_checkedFields.append(field);
        connect(field, &FormField::judgedValueChanged, this, &FormFrame::recheckJudged);
    }
}

void FormFrame::addFigureCheck(FormField* field, FigureCheck figureCheck, const QString& required)
{
    QLineEdit* edit = field->lineEdit();
    // Figure checks need a field built around a line edit. The check keeps this pointer, so the
    // input must live as long as the form's checks are run.
    Q_ASSERT(edit);
    const FigureCheck check = figureCheck ? figureCheck : &Bounds::amountText;
    addCheck(field, [edit, check, required] {
        const QString text = edit->text();
        // Blank text does not reach the figure check. It gives `required`, so an empty `required`
        // makes the figure optional and a message makes it compulsory.
        if (text.trimmed().isEmpty())
            return required;
        return check(text);
    });
}

QString figuresProblem(const QList<QPair<QString, FormFrame::FigureCheck>>& figures)
{
    for (const auto& [text, check] : figures) {
        // Blank figures are passed over, and the first problem in list order is returned. Each
        // entry needs a check that can be called, unlike in addFigureCheck, which has a default.
        if (text.trimmed().isEmpty())
            continue;
        if (const QString problem = check(text); !problem.isEmpty())
            return problem;
    }
    return {};
}

namespace {
// The first message among `failed` for the field named `name`, or empty text.
QString formFrameMessageOf(const QList<QPair<QString, QString>>& failed, const QString& name)
{
    for (const auto& [field, text] : failed) {
        if (field == name)
            return text;
    }
    return {};
}
} // namespace

bool FormFrame::validate()
{
    const auto failed = m_checks.run();
    // Goes over the passing fields too: this clears their old messages and marks them as judged,
    // so later changes are checked as they are typed.
    for (FormField* f : m_checkedFields)
        f->setError(formFrameMessageOf(failed, f->input()->objectName()));
    // Decided by the list and not by the fields, so a failure whose name matches no field still
    // refuses the save.
    return failed.isEmpty();
}

void FormFrame::recheckJudged()
{
    // The whole form again: a check may read another field than its own.
    // A field Save has not judged yet stays quiet.
    const auto failed = m_checks.run();
    // Setting an error leaves the input's value alone, so this does not set off another round.
    for (FormField* f : m_checkedFields) {
        if (f->isJudged())
            f->setError(formFrameMessageOf(failed, f->input()->objectName()));
    }
}

QPushButton* FormFrame::saveButton(const QString& text, std::function<void()> onSave, int width, int height)
{
    // The frame keeps one handler, one text and one button: a second call would replace what
    // requestSave runs and which button shows the spinner.
    m_onSave = std::move(onSave);
    m_saveText = text;
    m_saveButton = new QPushButton(text);
    m_saveButton->setObjectName(Dialogs::objectNameFor(text));
    m_saveButton->setFixedSize(width, height);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-weight: 700;"
                                               " letter-spacing: 0.5px; }"
                                               " QPushButton:disabled { background: %2; }")
                                    .arg(Theme::rgba(Brand::greenDark), Theme::rgba(Theme::withAlpha(Brand::greenDark, 0.6))));
    // The spinner lies centred inside the button, where updateSaveButton blanks the text while it
    // turns.
    auto* lay = new QHBoxLayout(m_saveButton);
    lay->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new Spinner(m_saveButton, Qt::white, 20, 2);
    lay->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    m_saveSpinner->hide();
    connect(m_saveButton, &QPushButton::clicked, this, &FormFrame::requestSave);
    // Scrolled to the foot of a long form, the button sits where a notice shows.
    Notice::keepClear(m_saveButton);
    return m_saveButton;
}

void FormFrame::requestSave()
{
    // Tested here and not left to the disabled button, because Enter in a field arrives without
    // passing the button.
    if (m_guard.saving() || m_loading)
        return;
    if (m_onSave)
        m_onSave();
}

bool FormFrame::beginSave()
{
    // False means a save is already running, and the caller must then write nothing. After true,
    // endSave has to follow, or the button stays grey and further saves are ignored.
    if (!m_guard.begin())
        return false;
    // Before the button goes grey: it must not hand the focus to a field.
    m_saveHold = SaveHold::begin(this);
    updateSaveButton();
    return true;
}

void FormFrame::endSave()
{
    // Ended before the button is updated, as updateSaveButton reads the guard.
    m_guard.end();
    updateSaveButton();
    if (m_saveHold)
        m_saveHold->end();
}

void FormFrame::updateSaveButton()
{
    // A form without a save button of this frame can still use beginSave and endSave.
    if (!m_saveButton)
        return;
    const bool saving = m_guard.saving();
    m_saveButton->setEnabled(!saving);
    // The button has a fixed size, so blanking its text does not make it shrink.
    m_saveButton->setText(saving ? QString() : m_saveText);
    m_saveSpinner->setVisible(saving);
}

void FormFrame::finishSave(QFuture<Outcome> outcome, const QString& successText, const QString& failureLog)
{
    whenFinished(this, outcome, [this, successText, failureLog](QFuture<Outcome> done) {
        const Outcome o = outcomeOf(done, failureLog);
        const bool saved = SaveEnding::report(this, o, successText);
        // The form is ready again before anyone hears of the result, so a handler of saveFinished
        // may start another save.
        endSave();
        emit saveFinished(saved);
        // After a failed save the form stays open with its entries, for another try.
        if (saved)
            closeWith(Navigator::savedResult(o.id));
    });
}

void FormFrame::finishSaveStaying(QFuture<Outcome> outcome, std::function<void(const Outcome&)> saved,
                                  const QString& failureLog)
{
    whenFinished(this, outcome, [this, saved = std::move(saved), failureLog](QFuture<Outcome> done) {
        const Outcome o = outcomeOf(done, failureLog);
        // The text shown comes with the outcome itself, where finishSave is given it beforehand.
        const bool ok = SaveEnding::report(this, o, o.message);
        // Before the hold ends: a way out waiting on it compares with what was saved.
        if (ok) {
            // Runs before the entries are kept, so what it writes into the fields counts as saved
            // and not as a change.
            if (saved)
                saved(o);
            keepOpeningEntries();
        }
        endSave();
        emit saveFinished(ok);
    });
}

void FormFrame::saveUnlessRefused(const QString& problem, std::function<Outcome(DatabaseHandle&)> write,
                                  const QString& successText)
{
    // Settled before beginSave: returning after it would leave the save marked as running with
    // nothing to end it.
    if (!problem.isEmpty()) {
        Notice::error(this, problem);
        return;
    }
    if (!beginSave())
        return;
    // Both ways on from here, saved or failed, end the save in finishSave.
    finishSave(LocalDatabaseService::instance().run(std::move(write)), successText);
}

void FormFrame::closeWith(const QVariant& result)
{
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // Only the screen on top may close: never pop a screen this form is not part of.
    QWidget* top = nav->top();
    // The screen on top may be this form or may hold it at some depth. With another screen above,
    // nothing is closed and the result is dropped.
    if (top && (top == this || top->isAncestorOf(this)))
        nav->pop(result);
}

void FormFrame::openPicker(const QString& title, const Rows& rows,
                           std::function<void(const QVariant& id, const QString& text)> onSelected)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = rows;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    // The whole row is left out: the caller gets the id and the text, and a missing handler is
    // ignored.
    o.onSelected = [onSelected](const QVariant& id, const QString& text, const Row&) {
        if (onSelected)
            onSelected(id, text);
    };
    SearchableListModal::show(this, o);
}
