#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

// One piece of text of a painted card; "\n" breaks it into lines.
struct CardText {
    QString text;
    QColor color; // invalid: the theme's text colour
    int pixelSize = 13;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    int share = 1;  // the cell's share of the line's width
    QString icon{}; // a Material icon before the text, in its colour
};

// A line of a card: its texts share the width by their shares; or a divider.
struct CardLine {
    QList<CardText> cells;
    bool divider = false;
};

// A card of figures painted in one go: a tinted or plain rounded box with
// lines of text, so a summary costs no widget per figure.
class FigureCard : public QWidget {
    Q_OBJECT
public:
    explicit FigureCard(QWidget* parent = nullptr);
    // fill invalid: the theme's surface; border invalid: the theme's border.
    void setColors(const QColor& fill, const QColor& border);
    // Square corners where the card meets another (a band at the foot of a
    // card: the card joined below, the band joined above).
    void setJoined(bool top, bool bottom);
    void setLines(const QList<CardLine>& lines);
    // Where each cell of a line ends, in the card's coordinates (totals set
    // under the columns of a table above); empty, or not fitting the card in
    // order: the cells share the width.
    void setCellRights(const QList<int>& rights);
    // Where a cell of a line is drawn, across the card (its height aside).
    QRect cellSpan(const CardLine& line, int cell) const;
    // Every text of the card, lines joined by "|" (for tests).
    QString readable() const;
    const QList<CardLine>& lines() const { return m_lines; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int lineHeight(const CardLine& line, int width) const;
    // A cell's left edge and width on a card whose lines are `width` wide inside its padding.
    std::pair<int, int> spanAt(const CardLine& line, int cell, int width) const;
    QColor m_fill;
    QColor m_border;
    QList<CardLine> m_lines;
    QList<int> m_rights;
    bool m_joinedTop = false;
    bool m_joinedBottom = false;
};
