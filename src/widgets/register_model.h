#pragma once

#include "widgets/register_rows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// A button painted in a row's actions cell.
struct RegisterAction {
    QString icon{};    // Material icon name
    QString tooltip{}; // also gives the name tests use ("Edit Ledger" -> "editLedger")
    QColor color{};
    std::function<void()> run{};
    // The Delete key runs the row's action that has this set.
    bool isDelete = false;
    // A button with words: this label after the icon (none: the icon alone).
    QString label{};
    // A labelled button filled in `color` with white words (else its words in
    // `color` on a light tint).
    bool filled = false;

    // A button with words, its label also its tooltip (and so its name).
    static RegisterAction worded(const QString& icon, const QString& label, const QColor& color,
                                 std::function<void()> run, bool filled = false)
    {
        RegisterAction a{icon, label, color, std::move(run)};
        a.label = label;
        a.filled = filled;
        return a;
    }
    // The room of an icon this row lacks (e.g. "Receive Payment" on a paid
    // bill), so the row's other icons stay in the columns of the rows above.
    static RegisterAction vacant() { return {}; }
    bool isVacant() const { return icon.isEmpty() && label.isEmpty(); }
};

// One painted cell of a register. Its parts, left to right: an optional
// lead (icon, initial badge or picture tile), the text (up to maxLines lines,
// then an ellipsis) with an optional second line under it, and a small
// trailing tag; or a chip; or action buttons.
struct RegisterCell {
    enum class Lead { None, Icon, Badge, Picture, TintedIcon };

    QString text;
    std::optional<QColor> color; // default: the theme's text colour (muted: its muted colour)
    bool bold = false;
    bool semiBold = false;
    bool italic = false;
    bool muted = false;
    bool monospaced = false; // e.g. an IP address
    int pixelSize = 0; // 0: the table's font
    int maxLines = 1;

    std::optional<QString> second; // "\n" breaks it into more lines
    QColor secondColor;
    int secondPixelSize = 12;
    bool secondBadge = false; // the second line as a small pill of its colour (e.g. "Security")
    QStringList secondIcons;  // a Material icon before each line of the second text, in its colour

    Lead lead = Lead::None;
    QString leadText; // icon name, badge letter or picture file path
    QColor leadColor;

    QString tag; // e.g. "Dr" after a balance
    QColor tagColor;

    bool chip = false;
    QColor chipColor;
    QString chipIcon;        // a Material icon inside the pill, before its text
    bool chipBorder = false; // a border of the chip's colour at 30 %

    QList<RegisterAction> actions;

    std::optional<QColor> fill; // a background of its own (e.g. a row set apart)

    static RegisterCell plain(const QString& text);
    static RegisterCell mutedText(const QString& text);
    static RegisterCell strong(const QString& text); // bold text
    // A stored amount, bold, as Format::money; one out of bound (an Inf of an
    // earlier build: services/bounds.h) reads "Invalid amount" in red.
    static RegisterCell money(const QVariant& stored);
    // A rounded pill in `color` on a light tint of it.
    static RegisterCell chipOf(const QString& text, const QColor& color);
    // A round initial badge before a semi-bold text.
    static RegisterCell badged(const QString& letter, const QString& text);
    // A 20 px icon before the text.
    static RegisterCell iconText(const QString& icon, const QColor& iconColor, const QString& text, bool semiBold = false);
    // The icon on a small rounded square tinted with its colour, then the text.
    static RegisterCell tintedIconText(const QString& icon, const QColor& iconColor, const QString& text,
                                       bool semiBold = false);
    // A bold first line and a smaller second line (none: one line).
    static RegisterCell twoLines(const QString& first, const std::optional<QString>& second, const QColor& secondColor,
                                 int secondPixelSize = 12, bool firstBold = true);
    // A 48 px picture tile (the file at `path`, else a box icon) before a bold name of up to two lines.
    static RegisterCell picture(const QString& path, const QString& text);
    static RegisterCell buttons(const QList<RegisterAction>& actions);
    // The non-empty text parts a reader sees, joined by "|": badge letter, text, second line, tag.
    QString readable() const;
};

struct RegisterColumn {
    QString header{};
    bool numeric = false; // right-aligned header and cells
    int minWidth = 0;
    int maxWidth = 0; // 0: no limit; a wrapped text column keeps to it
    // Orders the rows when the header is clicked; none: the column does not sort.
    std::function<bool(const Row&, const Row&)> less{};
    // The column's part of the width where a screen names proportions (e.g.
    // 3 : 2 : 2 : 2); 0: by content. Kept while every column has its minimum.
    int share = 0;
    bool centred = false; // header and cells centred (numeric aside)
    Qt::Alignment alignment() const
    {
        return (numeric ? Qt::AlignRight : centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    }
};

// The table model over a frame's shown rows: one painted cell per column.
// Qt::DisplayRole gives a cell's readable text, CellRole the RegisterCell.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { CellRole = Qt::UserRole + 1 };
    using CellBuilder = std::function<RegisterCell(const Row& row, int column)>;

    RegisterModel(const RegisterRows* rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}
    void setColumns(const QList<RegisterColumn>& columns, CellBuilder cells);
    const QList<RegisterColumn>& columns() const { return m_columns; }
    const RegisterRows& rows() const { return *m_rows; }
    RegisterCell cell(int row, int column) const;
    // Tells the views that the shown rows were replaced.
    void rowsReplaced();
    // Runs `append`, which adds `count` rows after the shown ones, and tells the views.
    void rowsAppended(int count, const std::function<void()>& append);
    // A register read a window at a time: whether more rows can be read, and the read.
    void setFetcher(std::function<bool()> canFetch, std::function<void()> fetch);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RegisterRows* m_rows;
    QList<RegisterColumn> m_columns;
    CellBuilder m_cells;
    std::function<bool()> m_canFetch;
    std::function<void()> m_fetch;
    // The last row read as a Row: a row's cells are asked for one after
    // another (painting, column widths), and a compact row is rebuilt per ask.
    mutable qsizetype m_cachedRow = -1;
    mutable Row m_cachedData;
};
