#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class ResponsiveLayout;

// The loaded and shown rows of a register, free of widgets. A reload shows
// every row whatever the search holds; the search applies again only when
// its text next changes.
class RegisterRows {
public:
    // The texts of a row that the search looks in (absent values as empty text).
    using SearchedTexts = std::function<QStringList(const Row&)>;

    explicit RegisterRows(SearchedTexts searched = {}) : m_searched(std::move(searched)) {}
    void setSearchedTexts(SearchedTexts searched) { m_searched = std::move(searched); }

    void setLoaded(const Rows& rows);
    // Lower-cased, untrimmed substring match; an empty query keeps every row.
    void filter(const QString& searchText);

    const Rows& loaded() const { return m_loaded; }
    const Rows& shown() const { return m_shown; }
    bool matches(const Row& row, const QString& lowerQuery) const;

private:
    SearchedTexts m_searched;
    Rows m_loaded;
    Rows m_shown;
};

// One cell of a register table: a text (with its look) or a small widget
// (badge, chip, action buttons). A widget takes precedence over the text.
struct RegisterCell {
    QString text;
    QWidget* widget = nullptr;
    std::optional<QColor> color; // default: the theme's text colour
    bool bold = false;
    bool semiBold = false;
    bool muted = false;

    static RegisterCell of(QWidget* w)
    {
        RegisterCell c;
        c.widget = w;
        return c;
    }
    static RegisterCell plain(const QString& text)
    {
        RegisterCell c;
        c.text = text;
        return c;
    }
    static RegisterCell mutedText(const QString& text)
    {
        RegisterCell c = plain(text);
        c.muted = true;
        return c;
    }
};

struct RegisterColumn {
    QString header;
    bool numeric = false; // right-aligned header and cells
    int minWidth = 0;
};

// A button of a row's "Actions" cell.
struct RegisterAction {
    QString icon;    // Material icon name
    QString tooltip; // also gives the objectName ("Edit Ledger" -> "editLedger")
    QColor color;
    std::function<void()> run;
};

// The body of a master register: search field, spinner while loading, the
// empty text, and the data table of the shown rows. The screen supplies the
// columns, the cells, the searched texts and the loader; the frame keeps
// the rule that a reload shows every row until the search text next changes.
class RegisterFrame : public QWidget {
    Q_OBJECT
public:
    // Rows, or nullopt to keep the lists as they are (a status other than 200).
    using Loader = std::function<QFuture<std::optional<Rows>>()>;
    using CellBuilder = std::function<RegisterCell(const Row& row, int column)>;

    explicit RegisterFrame(QWidget* parent = nullptr);

    // The search field's hint and its share of the line (numerator/denominator).
    void setSearch(const QString& hint, int widthShare = 1, int widthOf = 1);
    void setSearchedTexts(RegisterRows::SearchedTexts searched);
    // The short text when nothing is shown; an optional large icon above it.
    void setEmptyText(const QString& text, const QString& icon = {});
    void setColumns(const QList<RegisterColumn>& columns, CellBuilder cells);
    void setRowActivated(std::function<void(const Row&)> onRow) { m_onRow = std::move(onRow); }
    // Loads the rows; the debug prefix heads the line printed when the load fails.
    void setLoader(Loader loader, const QString& debugPrefix);

    // Runs the loader: spinner in place of the table, then the table of every row.
    void reload();
    // Pushes the form makeForm builds on the navigator of `screen` (none: no
    // form is built); the register reloads when that form closes.
    void pushForm(QWidget* screen, const std::function<QWidget*()>& makeForm);

    // A delete: asks with the screen's title and text ("Cancel" / red "Delete"),
    // then runs `call`. Status 200: green `successText` and a reload; else red
    // message (or "Delete failed"); a thrown failure: red "Error: " and the error.
    void confirmDelete(const QString& title, const QString& text, std::function<QFuture<QVariantMap>()> call,
                       const QString& successText);

    // Puts `body` in a ResponsiveLayout filling `screen`, under a title bar
    // without back button, with `fab` floating. Returns the layout.
    static ResponsiveLayout* mount(QWidget* screen, QWidget* body, const QString& currentRoute, const QString& title,
                                   QWidget* fab);
    // The extended floating button: brand green, white text, plus icon.
    static QPushButton* floatingButton(const QString& text, std::function<void()> onClick, QWidget* parent = nullptr);
    // A loader over ApiService::getApi: status 200 gives parse(data); other statuses keep the lists.
    static Loader apiLoader(const QString& endpoint, std::function<Rows(const QVariant& data)> parse);

    // Small cell widgets.
    static QWidget* chip(const QString& text, const QColor& color);
    static QWidget* initialBadge(const QString& letter);
    static QWidget* iconText(const QString& icon, const QColor& iconColor, const QString& text, bool semiBold = false);
    static QWidget* actions(const QList<RegisterAction>& actions);

    const RegisterRows& rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    QLineEdit* searchField() const { return m_search; }
    QTableWidget* table() const { return m_table; }
    QLabel* emptyLabel() const { return m_emptyText; }

signals:
    // A load ended (whatever its outcome) and the body shows its result.
    void loadFinished();

private:
    void onSearchChanged(const QString& text);
    void setLoading(bool loading);
    void render();

    RegisterRows m_rows;
    QList<RegisterColumn> m_columns;
    CellBuilder m_cells;
    std::function<void(const Row&)> m_onRow;
    Loader m_loader;
    QString m_debugPrefix;
    bool m_loading = true;
    int m_loadSerial = 0;

    QWidget* m_searchRow;
    QLineEdit* m_search;
    QStackedWidget* m_stack;
    QWidget* m_spinnerPage;
    QWidget* m_emptyPage;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
    QTableWidget* m_table;
};
