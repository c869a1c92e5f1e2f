#pragma once

#include "services/outcome.h"
#include "services/pos_service.h"

#include <QFuture>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class PosMetricCard;
class Spinner;

// The cash register: opens a shift with the cash in the drawer, shows the
// open shift's figures with the expected drawer, and closes it with the cash
// counted.
class PosRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosRegisterScreen(QWidget* parent = nullptr);

    void fetchRegisterStatus();
    void openShift();
    void closeShift();

    bool isLoading() const { return m_loading; }
    bool isProcessing() const { return m_processing; }
    bool isRegisterOpen() const { return m_shift.has_value(); }
    const std::optional<PosService::Shift>& shift() const { return m_shift; }
    QLineEdit* openingCashField() const { return m_openingCash; }
    QLineEdit* countedCashField() const { return m_countedCash; }

protected:
    void resizeEvent(QResizeEvent* e) override;

signals:
    // A load ended and the screen shows its result.
    void loaded();

private:
    QWidget* buildOpenRegisterForm();
    QWidget* buildActiveShiftDashboard();
    void render();
    void setProcessing(bool on);
    // Opening and closing a shift: the page is held while the shift is written.
    template <typename Write>
    void writeShift(Write&& write);
    // The one ending of opening and closing a shift.
    void finishShift(const Outcome& o);
    void placeCards(int columns);
    // The focus through a load: kept on the page while a view hides, then
    // given where the next work is.
    void keepFocusInPage();
    void focusAfterLoad();

    bool m_loading = true;
    bool m_processing = false;
    bool m_openingShift = false;
    bool m_shiftJustOpened = false;
    std::optional<PosService::Shift> m_shift;
    QStackedWidget* m_stack;
    QWidget* m_closedView;
    QWidget* m_dashboard;
    QLineEdit* m_openingCash;
    QLineEdit* m_countedCash;
    QPushButton* m_launch;
    QPushButton* m_openButton;
    Spinner* m_openSpinner;
    QPushButton* m_closeButton;
    Spinner* m_closeSpinner;
    QLabel* m_openedAt;
    PosMetricCard* m_openingCard;
    PosMetricCard* m_cashCard;
    PosMetricCard* m_onlineCard;
    PosMetricCard* m_expectedCard;
    QGridLayout* m_cards;
    int m_cardColumns = 0;
};
