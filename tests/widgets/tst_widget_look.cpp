// What the theme's style sheet draws for the shared controls, checked on
// their pixels in both themes.
#include "ui/app_style.h"
#include "ui/theme.h"
#include "views/accounting/summary_box.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/figure_card.h"
#include "widgets/form_frame.h"
#include "ui/icons.h"

#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QDateTimeEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
void useTheme(bool dark)
{
    ThemeManager::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    Theme::apply();
}

// Colours this close count as the same (antialiasing, alpha rounding).
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QImage shotOf(QWidget* w)
{
    w->ensurePolished();
    return w->grab().toImage();
}

// A page in the theme's background holding one control.
struct Page {
    QWidget window;
    QVBoxLayout* lay;
    Page()
    {
        window.setObjectName(QStringLiteral("screenPage"));
        window.setAttribute(Qt::WA_StyledBackground);
        lay = new QVBoxLayout(&window);
        window.resize(400, 200);
    }
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};
} // namespace

class TestWidgetLook : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { useTheme(false); }

    void themes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // The drop-down is one rounded field: no bevelled button beside the arrow,
    // and the same fill as an entry (the surface colour).
    void dropDownIsOneField_data() { themes_data(); }
    void dropDownIsOneField()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        auto* combo = new QComboBox;
        combo->addItems({QString(), QStringLiteral("Goods")});
        auto* entry = new QLineEdit;
        page.lay->addWidget(combo);
        page.lay->addWidget(entry);
        page.show();
        const QImage c = shotOf(combo);
        const QImage e = shotOf(entry);
        const QColor fill = Theme::surface();
        QVERIFY(near(e.pixelColor(12, e.height() / 2), fill));
        QVERIFY(near(c.pixelColor(12, c.height() / 2), fill));
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
        QVERIFY(!arrow.isEmpty());
        // Everything in the arrow's area but the chevron itself is field fill.
        const QRect chevron(arrow.center() - QPoint(8, 8), QSize(17, 17));
        const QRect inside = arrow.intersected(c.rect().adjusted(2, 8, -8, -8));
        int off = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (!chevron.contains(x, y) && !near(c.pixelColor(x, y), fill, 10))
                    ++off;
        QCOMPARE(off, 0);
        // And a chevron is drawn.
        bool drawn = false;
        for (int y = chevron.top(); y <= chevron.bottom() && !drawn; ++y)
            for (int x = chevron.left(); x <= chevron.right() && !drawn; ++x)
                drawn = !near(c.pixelColor(x, y), fill, 30);
        QVERIFY(drawn);
    }

    // A drop-down whose text does not fit ends it with an ellipsis; one that
    // fits shows it whole. Also a placeholder, and a drop-down with a field icon.
    void dropDownElidesItsText_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"item", "placeholder", "icon"}) {
            QTest::newRow(qPrintable(QStringLiteral("light %1").arg(QLatin1String(kind)))) << false << kind;
            QTest::newRow(qPrintable(QStringLiteral("dark %1").arg(QLatin1String(kind)))) << true << kind;
        }
    }
    void dropDownElidesItsText()
    {
        QFETCH(bool, dark);
        QFETCH(QString, kind);
        useTheme(dark);
        Page page;
        page.window.resize(500, 300);
        const QString longText = QStringLiteral("Payable (We owe them)");
        FormFrame frame(QString(), false, 400);
        auto make = [&](const QString& text, int width) {
            QComboBox* combo = nullptr;
            if (kind == QLatin1String("icon")) {
                FormField* field = frame.comboBox(QStringLiteral("type%1").arg(width), QString(), {}, std::nullopt,
                                                  QStringLiteral("category"));
                page.lay->addWidget(field);
                combo = field->comboBox();
            } else {
                combo = new QComboBox;
                page.lay->addWidget(combo);
            }
            if (kind == QLatin1String("placeholder"))
                combo->setPlaceholderText(text);
            else
                combo->addItem(text);
            combo->setFixedWidth(width);
            // Neither wears the focus frame: the pictures compare the text alone.
            combo->setFocusPolicy(Qt::NoFocus);
            return combo;
        };
        QComboBox* narrow = make(longText, 150);
        QComboBox* wide = make(longText, 400);
        page.show();
        const QString shown = AppStyle::shownText(narrow);
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.size() > 3);
        QVERIFY(longText.startsWith(shown.chopped(1)));
        QCOMPARE(AppStyle::shownText(wide), longText);
        // What is painted is the shortened text: a twin holding it as its text looks the same.
        QComboBox* twin = make(shown, 150);
        QTRY_VERIFY(twin->isVisible());
        QCOMPARE(AppStyle::shownText(twin), shown);
        QCOMPARE(shotOf(narrow), shotOf(twin));
    }

    // A switch shows a track and a thumb; off is visible on a dark page too.
    void switchHasTrackAndThumb_data() { themes_data(); }
    void switchHasTrackAndThumb()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        QCheckBox* box = nullptr;
        page.lay->addWidget(CatalogueWidgets::statusSwitch(QStringLiteral("isActive"), QStringLiteral("Status"),
                                                           QStringLiteral("On"), QStringLiteral("Off"), false, &box));
        page.show();
        QCOMPARE(box->property("role").toString(), QStringLiteral("switch"));
        const QColor pageColour = shotOf(&page.window).pixelColor(2, 2);
        QImage off = shotOf(box);
        const QPoint thumbOff(12, box->height() / 2);
        const QPoint trackOff(34, box->height() / 2);
        QVERIFY(qAbs(off.pixelColor(trackOff).lightness() - pageColour.lightness()) > 15);
        QVERIFY(qAbs(off.pixelColor(thumbOff).lightness() - off.pixelColor(trackOff).lightness()) > 15);
        box->setChecked(true);
        const QImage on = shotOf(box);
        QVERIFY(near(on.pixelColor(thumbOff), Brand::green, 12)); // the track, where the thumb was
        QVERIFY(near(on.pixelColor(trackOff), Qt::white, 12));    // the thumb has moved across
    }

    // Scrollbars are thin and have no arrow buttons.
    void thinScrollBars()
    {
        Page page;
        auto* area = new QScrollArea;
        auto* tall = new QWidget;
        tall->setMinimumSize(800, 2000);
        area->setWidget(tall);
        page.lay->addWidget(area);
        page.show();
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            QVERIFY(bar->isVisible());
            const int thickness = bar->orientation() == Qt::Vertical ? bar->width() : bar->height();
            QCOMPARE(thickness, Theme::scrollBarThickness);
            QStyleOptionSlider opt;
            opt.initFrom(bar);
            opt.orientation = bar->orientation();
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.pageStep = bar->pageStep();
            for (auto sc : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
                const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar);
                QVERIFY(r.width() <= 0 || r.height() <= 0);
            }
        }
    }

    // Hovering a row's icon button tints it lightly, never a dark square.
    void iconHoverIsLight_data() { themes_data(); }
    void iconHoverIsLight()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        auto* b = new QToolButton;
        b->setIcon(Icons::icon(QStringLiteral("delete"), Brand::red, 20));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        page.lay->addWidget(b);
        page.show();
        // Read on the window, so that the tint is seen over what lies beneath.
        const QPoint at = b->mapTo(&page.window, QPoint(3, b->height() / 2));
        const QColor resting = shotOf(&page.window).pixelColor(at);
        b->setAttribute(Qt::WA_UnderMouse, true);
        const QColor hovered = shotOf(&page.window).pixelColor(at);
        if (dark)
            QVERIFY(hovered.lightness() >= resting.lightness());
        else
            QVERIFY2(hovered.lightness() >= 200, qPrintable(hovered.name()));
    }

    // Pills and chips are round at their ends when built at the theme's height.
    void pillsAndChipsAreRound_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("height");
        QTest::newRow("layout switch") << "pill" << Theme::pillHeight;
        QTest::newRow("financial-year chip") << "chip" << Theme::chipHeight;
    }
    void pillsAndChipsAreRound()
    {
        QFETCH(QString, role);
        QFETCH(int, height);
        QWidget host;
        host.setObjectName(QStringLiteral("host"));
        host.setAttribute(Qt::WA_StyledBackground);
        host.setStyleSheet(QStringLiteral("#host { background: rgb(40, 60, 20); }"));
        auto* lay = new QHBoxLayout(&host);
        auto* pill = new QLabel(QStringLiteral("FY 2025-26"));
        pill->setProperty("role", role);
        pill->setAttribute(Qt::WA_StyledBackground);
        pill->setFixedHeight(height);
        lay->addWidget(pill);
        lay->addStretch();
        host.resize(300, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage shot = shotOf(&host);
        const QPoint origin = pill->geometry().topLeft();
        const QColor behind = shot.pixelColor(2, 2);
        const QColor body = shot.pixelColor(origin + QPoint(pill->width() / 2, 3));
        QVERIFY(!near(body, behind));
        QVERIFY(near(shot.pixelColor(origin + QPoint(1, 1)), behind));
        QVERIFY(near(shot.pixelColor(origin + QPoint(1, height - 2)), behind));
    }

    // A label given a tone is drawn in it, whatever the sheet's text colour;
    // a figure role makes it larger than the body text. A tone given once the
    // label shows (Theme::setTone) repaints it at once; an entry takes tones too.
    void tonedLabels_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("late");
        QTest::newRow("red figure, light") << false << "red" << "figure" << QColor(Brand::red) << false;
        QTest::newRow("red figure, dark") << true << "red" << "figure" << QColor(Brand::red) << false;
        QTest::newRow("green big figure") << false << "green" << "bigFigure" << QColor(Brand::green) << false;
        QTest::newRow("orange text") << false << "orange" << "" << QColor(Brand::orange) << false;
        QTest::newRow("blue big figure") << false << "blue" << "bigFigure" << QColor(Brand::blue) << false;
        QTest::newRow("amber note, set late") << false << "amber" << "" << QColor(Brand::amber) << true;
        QTest::newRow("emerald, dark, set late") << true << "emerald" << "" << QColor(Brand::emerald) << true;
        QTest::newRow("dark orange stock") << false << "darkOrange" << "" << Brand::orange.darker(115) << true;
        QTest::newRow("indigo figure") << false << "indigo" << "bigFigure" << QColor(Brand::indigo) << false;
        QTest::newRow("muted, dark") << true << "muted" << "" << QColor(Brand::faint) << true;
    }
    void tonedLabels()
    {
        QFETCH(bool, dark);
        QFETCH(QString, tone);
        QFETCH(QString, role);
        QFETCH(QColor, ink);
        QFETCH(bool, late);
        useTheme(dark);
        QCOMPARE(Theme::toneColor(tone), ink);
        Page page;
        auto* plain = new QLabel(QStringLiteral("MMMM"));
        auto* toned = new QLabel(QStringLiteral("MMMM"));
        auto* entry = new QLineEdit(QStringLiteral("MMMM"));
        if (!late) {
            toned->setProperty("tone", tone);
            entry->setProperty("tone", tone);
        }
        if (!role.isEmpty())
            toned->setProperty("role", role);
        page.lay->addWidget(plain);
        page.lay->addWidget(toned);
        page.lay->addWidget(entry);
        page.show();
        if (late) {
            Theme::setTone(toned, tone);
            Theme::setTone(entry, tone);
        }
        const auto inked = [&ink](const QImage& shot) {
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (near(shot.pixelColor(x, y), ink, 24))
                        return true;
            return false;
        };
        QVERIFY(inked(shotOf(toned)));
        QVERIFY(inked(shotOf(entry)));
        if (!role.isEmpty())
            QVERIFY(toned->sizeHint().height() > plain->sizeHint().height() + 4);
        // Grey lies among the edge shades of plain text: only a coloured tone
        // tells itself from the text colour.
        if (tone == QLatin1String("muted"))
            return;
        QVERIFY(!inked(shotOf(plain)));
        // No tone: the plain text colour again.
        Theme::setTone(toned, QString());
        QVERIFY(!inked(shotOf(toned)));
    }

    // A date-and-time field looks like the other entries: the same fill and
    // rounded corners showing the page behind them.
    void dateTimeFieldIsAnEntry_data() { themes_data(); }
    void dateTimeFieldIsAnEntry()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        auto* when = new QDateTimeEdit(QDateTime(QDate(2025, 3, 5), QTime(10, 30)));
        when->setCalendarPopup(true);
        page.lay->addWidget(when);
        page.show();
        const QImage whole = shotOf(&page.window);
        const QColor pageColour = whole.pixelColor(2, 2);
        const QPoint corner = when->geometry().topLeft();
        QVERIFY(near(whole.pixelColor(corner + QPoint(1, 1)), pageColour));
        QVERIFY(near(whole.pixelColor(corner + QPoint(when->width() / 2, 4)), Theme::surface()));
    }

    // A date field's calendar pop-up shows all six weeks of a month: the
    // sheet's cell padding must not push the last week out of its size.
    void calendarShowsEveryWeek_data() { themes_data(); }
    void calendarShowsEveryWeek()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        auto* date = new QDateEdit(QDate(2026, 12, 14));
        date->setCalendarPopup(true);
        page.lay->addWidget(date);
        page.show();
        QCalendarWidget* calendar = date->calendarWidget();
        QWidget* popup = calendar->window();
        popup->resize(popup->sizeHint());
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        auto* view = calendar->findChild<QTableView*>();
        QVERIFY(view);
        const int last = view->model()->rowCount() - 1;
        QVERIFY(view->rowViewportPosition(last) + view->rowHeight(last) <= view->viewport()->height());
        popup->hide();
    }

    // A switch with a caption leaves a gap between its track and the text.
    void switchCaptionHasGap()
    {
        Page page;
        auto* sw = new QCheckBox(QStringLiteral("Earn Commission on transfer"));
        sw->setProperty("role", QStringLiteral("switch"));
        page.lay->addWidget(sw);
        page.show();
        QStyleOptionButton opt;
        opt.initFrom(sw);
        opt.text = sw->text();
        const QRect track = sw->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, sw);
        const QRect text = sw->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, sw);
        QVERIFY(text.left() - track.right() >= 8);
    }

    // Shared pieces whose look is a rule, in both themes: a form card with an
    // accent is bordered in it; a drop-down of a field with an icon shows the
    // icon also while nothing is chosen; a figure over its caption on a narrow
    // card keeps one line a line (its type gets smaller) while a sentence wraps.
    void accentedCardBorder_data() { themes_data(); }
    void accentedCardBorder()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        QFrame* card = CatalogueWidgets::formCard(QStringLiteral("Close Register"), nullptr);
        card->setProperty("accent", QStringLiteral("orange"));
        card->setFixedSize(200, 80);
        page.lay->addWidget(card);
        page.show();
        const QImage shot = shotOf(card);
        QVERIFY(near(shot.pixelColor(100, 0), Brand::orange, 30));
        QVERIFY(near(shot.pixelColor(0, 40), Brand::orange, 30));
    }

    void dropDownShowsFieldIcon_data() { themes_data(); }
    void dropDownShowsFieldIcon()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        Page page;
        FormFrame frame(QString(), false, 400);
        FormField* field = frame.comboBox(QStringLiteral("selectedType"), QStringLiteral("Account Type *"), {},
                                          std::nullopt, QStringLiteral("category"));
        page.lay->addWidget(field);
        page.show();
        QComboBox* combo = field->comboBox();
        QCOMPARE(combo->currentIndex(), -1);
        const QImage shot = shotOf(combo);
        bool green = false;
        for (int y = 0; y < shot.height() && !green; ++y)
            for (int x = 0; x < 40 && !green; ++x)
                green = near(shot.pixelColor(x, y), Brand::green, 30);
        QVERIFY(green);
        // The value starts after the icon.
        combo->addItems({QStringLiteral("Customer")});
        combo->setCurrentIndex(0);
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        QVERIFY2(text.left() >= 32, qPrintable(QString::number(text.left())));
    }

    void figureCardFitsItsFigures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("caption and figure, narrow") << "NET PAYABLE TO FARMERS\n₹123456.00" << 220 << true;
        QTest::newRow("figure alone, narrow") << "₹18000000.00" << 120 << true;
        QTest::newRow("caption and figure, wide") << "NET PAYABLE TO FARMERS\n₹123456.00" << 900 << false;
        QTest::newRow("sentence wraps, same type") << "Check this if the cheque is kept for security" << 200 << false;
    }
    void figureCardFitsItsFigures()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, smaller);
        FigureCard card;
        card.resize(width, 10);
        card.setLines({{{CardText{text, {}, 20, true}}}});
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        QFont full = card.font();
        full.setPixelSize(20);
        full.setBold(true);
        const int oneLineEach = lines * QFontMetrics(full).height() + 2 * 16;
        if (smaller) {
            // Each line stays one line: no taller than at full size.
            QVERIFY2(card.height() <= oneLineEach, qPrintable(QStringLiteral("%1 > %2").arg(card.height()).arg(oneLineEach)));
        } else if (text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('\n'))) {
            QVERIFY(card.height() > oneLineEach); // wrapped at full size
        } else {
            QVERIFY2(qAbs(card.height() - oneLineEach) <= 2, qPrintable(QString::number(card.height())));
        }
    }

    // Summary boxes in a row share it equally whatever their amounts, and an
    // amount too wide for its box shrinks rather than being cut.
    void summaryBoxesShareAndFit()
    {
        Page page;
        page.window.resize(480, 200);
        auto* row = new QHBoxLayout;
        auto* cash = new SummaryBox(QStringLiteral("cashTotal"), QStringLiteral("Total Cash In Hand"));
        auto* liquidity = new SummaryBox(QStringLiteral("totalLiquidity"), QStringLiteral("Total Liquidity (Funds Available)"));
        cash->setAmount(QStringLiteral("₹18000000.00"), Brand::orange);
        liquidity->setAmount(QStringLiteral("₹-2.00"), Brand::red);
        row->addWidget(cash);
        row->addWidget(liquidity);
        page.lay->addLayout(row);
        page.show();
        QCOMPARE(cash->width(), liquidity->width());
        QVERIFY(cash->amountFont().pixelSize() < 24);
        QCOMPARE(liquidity->amountFont().pixelSize(), 24);
        QVERIFY(QFontMetrics(cash->amountFont()).horizontalAdvance(cash->amountText()) <= cash->width());
    }

    // The icon font comes with the program.
    void iconFontFromResources()
    {
        QVERIFY(QFile::exists(Icons::fontResource()));
        QVERIFY(Icons::available());
        const QImage home = Icons::pixmap(QStringLiteral("home"), Qt::black, 24).toImage();
        int inked = 0;
        for (int y = 0; y < home.height(); ++y)
            for (int x = 0; x < home.width(); ++x)
                inked += qAlpha(home.pixel(x, y)) > 128;
        // A glyph, not the word "home" in a fallback font squeezed into the box.
        QVERIFY(inked > 60);
    }
};

QTEST_MAIN(TestWidgetLook)
#include "tst_widget_look.moc"
