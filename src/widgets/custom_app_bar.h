#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// The gradient title bar of every screen (height 56): an optional caption
// above the title (without one the title is centred), an optional back
// arrow and an optional single trailing control.
class CustomAppBar : public QWidget {
    Q_OBJECT
public:
    explicit CustomAppBar(const QString& title, const QString& subtitle = {}, bool showBackButton = false,
                          QWidget* action = nullptr, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool showBackButton() const { return m_showBackButton; }
    QWidget* action() const { return m_action; }

    // Set by the frame when the page has an overlay drawer: the automatic
    // leading control becomes a menu button that calls this.
    void setDrawerOpener(std::function<void()> open);
    // What the leading control currently is: "back", "menu" or "none".
    QString leadingKind() const;
    // The title block (caption and title), for layout checks.
    QWidget* titleBlock() const { return m_titleBlock; }

    QSize sizeHint() const override { return {800, 56}; }
    QSize minimumSizeHint() const override { return {0, 56}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void updateLeading();
    void placeChildren();

    QString m_title;
    QString m_subtitle;
    bool m_showBackButton;
    QWidget* m_action;
    std::function<void()> m_openDrawer;
    QToolButton* m_leading;
    QWidget* m_titleBlock;
};
