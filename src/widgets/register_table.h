#pragma once

#include "widgets/register_model.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThreadPool>

#include <functional>
#include <optional>

// Picture tiles of the registers: each file is read and scaled on a worker
// thread the first time a visible row asks for it; `ready` tells the view
// to paint it.
class PictureTiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kTile = 48;

    explicit PictureTiles(QObject* parent = nullptr);
    ~PictureTiles() override;
    // The scaled tile of `path`, or nullptr while it loads or when it cannot be read.
    const QImage* tile(const QString& path);
    bool isPending(const QString& path) const { return m_pending.contains(path); }
    // Reads and crops a picture to a square tile of `px` pixels (any thread).
    static QImage scaledTile(const QString& path, int px);

signals:
    void ready();

private:
    QThreadPool m_pool;
    QCache<QString, QImage> m_done;
    QSet<QString> m_failed;
    QSet<QString> m_pending;
};

// Paints the cells of a register and places their parts; the same places
// answer clicks, tooltips and the hand cursor.
class RegisterDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kPad = 12;
    static constexpr int kButton = 32;

    explicit RegisterDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width a cell's content needs on one line (wrapped texts: up to `cap`).
    int naturalWidth(const RegisterCell& cell, const QFont& base, int cap) const;
    static QRect actionRect(const RegisterCell& cell, const QRect& cellRect, int action);
    void setHovered(const QModelIndex& index, int action)
    {
        m_hovered = index;
        m_hoveredAction = action;
    }
    PictureTiles* pictures() const { return m_pictures; }
    void setCardRows(bool cards) { m_cardRows = cards; }
    // The gap between two card rows; a card is its row less the gap.
    static constexpr int kCardGap = 10;

private:
    // The parts of a painted cell: the row's background, then its content by kind.
    void paintBackground(QPainter* p, const QStyleOptionViewItem& option, const QRect& r, const RegisterCell& cell) const;
    void paintActions(QPainter* p, const RegisterCell& cell, const QRect& r, const QModelIndex& index) const;
    void paintChip(QPainter* p, const RegisterCell& cell, const QRect& r, const QFont& base, bool numeric, bool centred) const;
    void paintText(QPainter* p, const RegisterCell& cell, const QRect& r, const QFont& base, bool numeric, bool centred) const;
    // The icon, badge or picture tile before a cell's text, in `box`.
    void paintLead(QPainter* p, const RegisterCell& cell, const QRect& box, const QFont& base) const;

    PictureTiles* m_pictures;
    bool m_cardRows = false;
    QPersistentModelIndex m_hovered;
    int m_hoveredAction = -1;
};

// The table of a register: painted cells, actions reached by click and
// by key (Enter opens the row, Delete asks to delete it, the Menu key and
// Shift+F10 list the row's actions as a menu), columns that share
// the card's width by their content, and, on a page with a floating button,
// room after the last row to scroll it clear of the button.
class RegisterTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int kBottomRoom = 88;

    explicit RegisterTable(QWidget* parent);
    // A row's own action: a click on it outside its actions, and Enter (none:
    // Enter runs the row's first action).
    void setRowActivated(std::function<void(int row)> onRow) { m_onRow = std::move(onRow); }
    // The Delete key on a row.
    void setRowDeleted(std::function<void(int row)> onDelete) { m_onDelete = std::move(onDelete); }
    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The row whose "id" is `id` is the current one once the rows are read
    // again (a document just saved from the register's New button).
    void setCurrentId(const QVariant& id) { m_currentId = id; }
    QVariant currentId() const { return m_currentId; }
    void fitColumns();
    // Widths in the columns' shares of `room`; false (widths untouched) when
    // no column has a share or a column would fall below its minimum.
    static bool shareWidths(const QList<RegisterColumn>& columns, const QList<int>& minimum, int room,
                            QList<int>* widths);
    // The least a text column is given, eliding its texts, before the table
    // scrolls sideways: room for the start of a name or a whole date.
    static constexpr int kLeastTextWidth = 104;
    // What a text column gives up to, below its least, when that keeps the
    // table from scrolling sideways (a few letters and the ellipsis).
    static constexpr int kFloorTextWidth = 72;
    // Narrows `widths` to fit `room`: the text columns give first, down to
    // their `comfortable` width (each in the share of what it can give); then
    // the widest columns, down to a common width but none below its `least`
    // (a text column's kLeastTextWidth; the contents of a column that keeps
    // its width: figures, chips, buttons), so that only texts and headers
    // elide. Then, when that is not enough and `lowest` is given, the widest
    // columns again down to a common width, none below its lowest (a text
    // column's kFloorTextWidth, else its least). Returns the width still
    // over (above 0: the table scrolls sideways).
    static int narrowWidths(const QList<int>& comfortable, const QList<int>& least, int room, QList<int>* widths,
                            const QList<int>& lowest = {});
    // The room kept after the last row: kBottomRoom on a page with a
    // floating button, else none.
    int bottomRoom() const;
    QRect actionRect(const QModelIndex& index, int action) const;
    // The cell and action under a viewport point (action -1: none).
    std::pair<QModelIndex, int> actionAt(const QPoint& pos) const;
    void setCardRows(bool cards);
    // A cell's painted room: its visual rect, less the gap under a card row.
    QRect cellRect(const QModelIndex& index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Reached by the keyboard (or given back to it), the current row shows as chosen.
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The actions of `row` as a menu under it, in their order and with their
    // words; false when the row has none.
    bool showRowActions(int row);
    // The rows the model shows (none: a model of another kind).
    const RegisterRows* shownRows() const;
    // Enter on a row: the row action, else the row's first action that is not a delete.
    void openRow(int row);
    // The columns' widths by their content, for the rows from `first` on.
    struct ContentWidths {
        int first = 0;
        QString fontKey;
        QList<int> natural, minimum, least, lowest;
    };
    ContentWidths contentWidths(const RegisterModel& model, int first, const QString& fontKey) const;
    // Cuts the widest of `widths` down to a common width, none below its
    // `least`, by `over` at most; returns what is still over.
    static int cutToCommonWidth(const QList<int>& least, int over, QList<int>* widths);

    std::function<void(int)> m_onRow;
    std::function<void(int)> m_onDelete;
    RegisterDelegate* m_delegate;
    bool m_cardRows = false;
    std::optional<ContentWidths> m_widths;
    // The id of the current row: it is current again once the rows are re-read.
    QVariant m_currentId;
    QPersistentModelIndex m_pressed;
    int m_pressedAction = -1;
};
