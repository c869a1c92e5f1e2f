#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QFuture>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SaveHold;
class Spinner;

// The field checks of a form, free of widgets. They first run when a save is
// asked for (then again at each change of a judged field); each check
// answers its message, or empty text when it passes.
class FormChecks {
public:
    using Check = std::function<QString()>;
    void add(const QString& field, Check check) { m_checks.append({field, std::move(check)}); }
    // Runs every check; the failed fields with their messages, in the order added.
    QList<QPair<QString, QString>> run() const;

private:
    QList<QPair<QString, Check>> m_checks;
};

// One save at a time: begin() refuses while a save runs (button and keyboard alike).
class SaveGuard {
public:
    bool begin()
    {
        if (m_saving)
            return false;
        m_saving = true;
        return true;
    }
    void end() { m_saving = false; }
    bool saving() const { return m_saving; }

private:
    bool m_saving = false;
};

// A labelled field of a form: caption, the input, and the check's message
// under it (objectName: the input's name followed by "Error").
class FormField : public QWidget {
    Q_OBJECT
public:
    FormField(const QString& label, QWidget* input, QWidget* parent = nullptr);
    QWidget* input() const { return m_input; }
    QLineEdit* lineEdit() const;
    QComboBox* comboBox() const;
    QPlainTextEdit* textArea() const;
    QLabel* errorLabel() const { return m_error; }
    QString errorText() const;
    // Shows `message` (empty clears it). From the first call on the field
    // counts as judged: its message then follows the value (judgedValueChanged).
    void setError(const QString& message);
    bool isJudged() const { return m_judged; }
    // The field's own check, for a form whose checks are not a FormFrame's:
    // judge() shows its message, and once judged each change of the value
    // shows it anew, so a mended value loses its message at once.
    void setCheck(std::function<QString()> check);
    bool judge();

signals:
    // The input's value changed after the field was judged: its message is due again.
    void judgedValueChanged();

private slots:
    void inputValueChanged();

private:
    void followValue();

    QWidget* m_input;
    QLabel* m_error;
    std::function<QString()> m_check;
    bool m_judged = false;
    bool m_following = false;
    bool m_recheckQueued = false;
};

// The read-only box of a pick-list field: shows the chosen text, or the
// placeholder in the muted colour, and a drop-down arrow; a click opens the list.
class PickBox : public QPushButton {
    Q_OBJECT
    // The value as the field's value: a judged pick box follows it as an entry follows its text.
    Q_PROPERTY(QString shownText READ shownText NOTIFY valueChanged USER true)
public:
    PickBox(const QString& placeholder, const QString& icon, QWidget* parent = nullptr);
    void setValue(const std::optional<QString>& text);
    std::optional<QString> value() const { return m_value; }
    // What the box shows: the value, or the placeholder.
    QString shownText() const;

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_placeholder;
    QString m_icon;
    std::optional<QString> m_value;
};

// The body of a master form: "Loading..." with a spinner until the form is
// filled, then a centred scrolling column of sections and fields, checks run
// first on save (a judged field's message then follows its value), and a save
// button with its spinner that blocks a second save.
class FormFrame : public QWidget {
    Q_OBJECT
public:
    // withAppBar: a title bar with back button over the page ("Loading..." while
    // loading); without, the screen frames the body itself.
    explicit FormFrame(const QString& title, bool withAppBar = true, int maxWidth = 800, QWidget* parent = nullptr);
    // A frame with a title bar filling `screen` edge to edge.
    static FormFrame* fill(QWidget* screen, const QString& title, int maxWidth);
    // The same inside the page frame (title bar with a back button, drawer) of `route`.
    static FormFrame* fillFramed(QWidget* screen, const QString& title, const QString& route, int maxWidth);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // Whether the entries differ from what the form showed when its load
    // finished; a way out asks before it leaves such a form.
    bool hasChangedEntries() const;
    // CANCEL's way out: asks first where entries changed, then closes with no result.
    void cancelAsking();

    // Layout, top to bottom.
    QLabel* addSection(const QString& heading);
    void addWidget(QWidget* w);
    // Fields side by side; stretches default to equal shares.
    void addRow(const QList<QWidget*>& fields, const QList<int>& stretches = {});
    // The save button (or another), right-aligned.
    void addButtonRight(QWidget* button);
    // The card that ends a form: "CANCEL" (closes it with no result) and the
    // save button (saveButton()), both `height` tall, at the right.
    void addCancelAndSave(const QString& saveText, std::function<void()> onSave, int height = 48);
    // What is added until endCard() goes into a framed card under `heading`.
    QFrame* beginCard(const QString& heading);
    void endCard();
    QVBoxLayout* column() const { return m_column; }

    // Field makers; the input carries `name` as its objectName.
    FormField* lineEdit(const QString& name, const QString& label, const QString& icon = {}, const QString& text = {});
    FormField* textArea(const QString& name, const QString& label, const QString& icon = {}, int lines = 2);
    // A drop-down of fixed texts; `chosen` none leaves it empty.
    FormField* comboBox(const QString& name, const QString& label, const QStringList& items,
                        const std::optional<QString>& chosen, const QString& icon = {});
    FormField* pickBox(const QString& name, const QString& label, const QString& placeholder,
                       std::function<void()> onClick, const QString& icon = {});
    static PickBox* pickBoxOf(FormField* field) { return qobject_cast<PickBox*>(field->input()); }
    // Enter in `from` moves the focus to `to`.
    static void moveOnEnter(QLineEdit* from, QWidget* to);
    // Enter in `from` asks for a save.
    void saveOnEnter(QLineEdit* from);

    // Checks: run by validate(), which shows each message under its field;
    // from then on a change of a checked field runs them again at once.
    void addCheck(FormField* field, FormChecks::Check check);
    // The check of a typed figure in `field`'s line edit: `figureCheck`
    // (Bounds::amountText unless given) answers its refusal of text that is
    // not a number or is out of bound; blank passes unless `required` names
    // its refusal. Digit grouping ("10,000") reads as the figure.
    using FigureCheck = QString (*)(const QString&);
    void addFigureCheck(FormField* field, FigureCheck figureCheck = nullptr, const QString& required = {});
    bool validate();

    // The save button: text, size, and the screen's save. A second request
    // while a save runs is ignored.
    QPushButton* saveButton(const QString& text, std::function<void()> onSave, int width = 200, int height = 48);
    void requestSave();
    // The screen's save begins here; false when one is already running.
    bool beginSave();
    void endSave();
    bool isSaving() const { return m_guard.saving(); }

    // The one way a form's save ends, whether it is a facade save
    // (ApiService::save) or a service function run on the database thread:
    // done: green `successText` and the form closes with the saved row's id
    // (Navigator::savedResult: true where the save named none); refused or
    // failed: red message (or "Failed to save"), the form stays; a thrown
    // failure: red "Error: " and the error, after the debug line
    // `failureLog` + error when one is given. The saving flag clears if the
    // form is still shown.
    void finishSave(QFuture<Outcome> outcome, const QString& successText, const QString& failureLog = {});
    // The same ending for a screen that stays open after its save (a
    // settings screen): done shows the outcome's own green text, `saved`
    // puts the values as stored into the entries, and these become the
    // form's starting point, all before the save's hold ends, so no way out
    // taken during or after the save asks about them. A refusal or failure
    // shows red and keeps the old starting point.
    void finishSaveStaying(QFuture<Outcome> outcome, std::function<void(const Outcome&)> saved,
                           const QString& failureLog = {});
    // A save checked by the service before it writes: its refusal
    // (`problem`) shows as a red notice and nothing runs; otherwise `write`
    // runs on the database thread and the save ends as finishSave does.
    void saveUnlessRefused(const QString& problem, std::function<Outcome(DatabaseHandle&)> write,
                           const QString& successText);
    // Closes the screen holding this frame with `result`.
    void closeWith(const QVariant& result);

    // Opens the pick-list over `rows` (name shown, id returned).
    void openPicker(const QString& title, const Rows& rows,
                    std::function<void(const QVariant& id, const QString& text)> onSelected);

    // The look of a section heading and of the save spinner, for screens that build their own.
    QStackedWidget* pages() const { return m_pages; }

signals:
    void saveFinished(bool ok);

private:
    void updateSaveButton();
    void keepOpeningEntries();
    // Runs the checks again for the fields already judged, after a change of one of them.
    void recheckJudged();

    bool m_loading = true;
    SaveGuard m_guard;
    QPointer<SaveHold> m_saveHold; // what is typed while the save runs
    FormChecks m_checks;
    QList<FormField*> m_checkedFields;
    std::function<void()> m_onSave;
    QPushButton* m_saveButton = nullptr;
    QString m_saveText;
    Spinner* m_saveSpinner = nullptr;
    QStackedWidget* m_pages;
    QWidget* m_content;
    QVBoxLayout* m_column;
    QVBoxLayout* m_target = nullptr; // the open card's column, else m_column
};

// The first refusal among typed figures, each checked by its field's check
// (blank passes): for the figures of a form's line rows, checked at save.
QString figuresProblem(const QList<QPair<QString, FormFrame::FigureCheck>>& figures);

// The text of an id read as an integer: none when it is not a whole number.
std::optional<qint64> idFromText(const QVariant& id);
// A row's value as form text: empty (or `nullText`) when absent or null.
QString fieldText(const Row& row, const QString& key, const QString& nullText = {});
