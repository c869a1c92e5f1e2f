#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class SearchableListModel;

// The one pick-list of the application: a form hands it rows it already
// holds, the user narrows them by typing and clicks one, and the row goes
// back through onSelected. It reads and writes nothing.
//
// Open it with SearchableListModal::show(this, {...}). On a window at least
// 800 wide (isDesktopFor) it is a centred dialog, else a bottom sheet.
class SearchableListModal : public QWidget {
    Q_OBJECT
public:
    // Item-model roles of the list beside Qt::DisplayRole (the row title).
    enum Role { SubtitleRole = Qt::UserRole + 1, PriceRole };

    using OnSelected = std::function<void(const QVariant& id, const QString& displayText, const Row& item)>;
    // The second line of a row; nullopt means none.
    using SubtitleBuilder = std::function<std::optional<QString>(const Row& item)>;

    struct Options {
        QString title{};
        Rows items{};
        bool isDesktop = true;
        OnSelected onSelected{};
        QString displayKey = QStringLiteral("name");
        QString idKey = QStringLiteral("id");
        std::optional<QString> priceKey{};
        QString searchHint = QStringLiteral("Search here...");
        QStringList searchKeys{}; // empty: displayKey alone
        SubtitleBuilder subtitleBuilder{};
        // Shown when nothing matches; nullopt leaves the list area empty.
        std::optional<QString> emptyText = QStringLiteral("No matches found");
        bool denseRows = true;
        bool showSearchIcon = true;
        // Colour of the second line; invalid means the usual grey.
        QColor subtitleColor{};
    };

    explicit SearchableListModal(Options options, QWidget* parent = nullptr);

    // Opens the pick-list over the window of `parent` and returns the open
    // dialog (deleted when it closes). Does not wait: the choice arrives only
    // through onSelected, after which the pick-list closes itself.
    static QDialog* show(QWidget* parent, Options options);
    using QWidget::show;

    // The dialog form on a window at least 800 wide, else the sheet.
    static bool isDesktopFor(const QWidget* anyWidgetOfWindow);

    // A value as a row shows and searches it: absent or null is empty text,
    // reals keep ".0" on whole numbers (120.0), integers plain digits.
    static QString textOf(const QVariant& value);

    const Options& options() const { return m_options; }
    const Rows& filteredItems() const { return m_filtered; }
    QString displayTextOf(const Row& item) const;
    std::optional<QString> subtitleOf(const Row& item) const;
    std::optional<QString> priceTextOf(const Row& item) const;
    QLineEdit* searchField() const { return m_search; }

    // Reruns the search from the search field's text and redraws.
    void filterList();
    // What a click on the filtered row does: onSelected, then close.
    void selectRow(int filteredIndex);

signals:
    // Asked to close without a selection (close button, drag of the sheet).
    void dismissRequested();
    // A row was chosen and onSelected has returned.
    void selectionFinished();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void applyTheme();
    void updateEmptyState();

    Options m_options;
    Rows m_filtered;
    QStringList m_searchIndex;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_title = nullptr;
    QStackedLayout* m_stack = nullptr;
    SearchableListModel* m_model = nullptr;
    std::optional<int> m_dragStartY;
};
