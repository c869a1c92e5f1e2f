#pragma once

#include "services/database_handle.h"

#include <QFuture>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FormField;
class FormFrame;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A chosen entry of a pick-list: its id and the name shown in the box. The id
// may stay chosen without a name (a stored group or city that is not offered).
struct Choice {
    std::optional<qint64> id;
    std::optional<QString> name;
    bool isSet() const { return id.has_value(); }
    void clear() { id.reset(), name.reset(); }
};

// What the account form holds, free of widgets: entries, loaded lists and
// choices, and the rules that fill them and build the saved row.
class AccountFormScreenState {
public:
    static QStringList accountTypeList();

    // Entries.
    QString name, phone, gstNo, address;
    QString interestRate = QStringLiteral("0");
    QString openingBalance = QStringLiteral("0");
    // Lists.
    Rows groups, states, cities;
    QStringList accountTypes;
    // Choices.
    Choice group, state, city;
    std::optional<QString> type;
    QString openingSide = QStringLiteral("Dr");
    bool loading = true;
    bool saving = false;

    // Fills entries and choices from the edited row (the city waits for the state's cities).
    void fillFrom(const Row& account);
    // The cities of `stateId` out of every city row; drops a chosen city that is not among them.
    void keepCitiesOf(const Rows& allCities, qint64 stateId);
    // Sets the city from the edited row once the state's cities are loaded.
    void fillCityFrom(const Row& account);
    // A pick-list selection: the id's text read as an integer (none when it is not one).
    static Choice choiceOf(const QVariant& id, const QString& text);
    // A new state: clears the city and its rows; the state id to load cities for.
    std::optional<qint64> chooseState(const QVariant& id, const QString& text);

    QString nameError() const;
    QString typeError() const;
    // "Enter a valid amount" / "Enter a valid rate" for a number out of its
    // bound (services/bounds.h), else empty.
    QString openingBalanceError() const;
    QString interestRateError() const;
    bool hasGroup() const { return group.isSet(); }
    // The row sent to the facade; never holds current_balance or its side.
    Row buildRow(const std::optional<Row>& account) const;
};

// New and edit form of a party or ledger account.
class AccountFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountFormScreen(std::optional<Row> account = std::nullopt, QWidget* parent = nullptr);

    const std::optional<Row>& account() const { return m_account; }
    const AccountFormScreenState& state() const { return m_state; }
    FormFrame* frame() const { return m_frame; }

    void initForm();
    // Loads the cities of a state; `then` runs afterwards, loaded or not.
    void fetchCities(qint64 stateId, std::function<void()> then = {});
    void openSearchableDropdown(const Rows& rows, std::function<void(const QVariant&, const QString&)> onSelected,
                                const QString& title);
    void saveAccount();

signals:
    // Loading ended and the fields show the row.
    void ready();

private:
    void build();
    void finishLoading();
    void showChoices();
    void readEntries();
    void openGroupPicker();
    void openStatePicker();
    void openCityPicker();

    std::optional<Row> m_account;
    AccountFormScreenState m_state;
    FormFrame* m_frame;
    FormField* m_nameField = nullptr;
    FormField* m_typeField = nullptr;
    FormField* m_groupField = nullptr;
    FormField* m_stateField = nullptr;
    FormField* m_cityField = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_gst = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_opening = nullptr;
    QComboBox* m_side = nullptr;
    QLineEdit* m_interest = nullptr;
};
