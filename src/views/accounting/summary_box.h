#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

// A summary card of the books' reports: a caption over an amount in its colour.
class SummaryBox : public QFrame {
public:
    SummaryBox(const QString& objectName, const QString& title, QWidget* parent = nullptr) : QFrame(parent)
    {
        setObjectName(objectName);
        setFrameShape(QFrame::StyledPanel);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(16, 12, 16, 12);
        m_header = new QVBoxLayout;
        lay->addLayout(m_header);
        m_title = new QLabel(title, this);
        m_title->setObjectName(objectName + QStringLiteral("Title"));
        m_amount = new QLabel(this);
        m_amount->setObjectName(objectName + QStringLiteral("Amount"));
        QFont f = m_amount->font();
        f.setPixelSize(22);
        f.setBold(true);
        m_amount->setFont(f);
        lay->addWidget(m_title);
        lay->addWidget(m_amount);
    }
    void setTitle(const QString& title) { m_title->setText(title); }
    void setAmount(const QString& text, const QColor& colour)
    {
        m_amount->setText(text);
        QPalette p = m_amount->palette();
        p.setColor(QPalette::WindowText, colour);
        m_amount->setPalette(p);
    }
    QString amountText() const { return m_amount->text(); }
    QColor amountColour() const { return m_amount->palette().color(QPalette::WindowText); }
    QVBoxLayout* header() const { return m_header; }

private:
    QVBoxLayout* m_header;
    QLabel* m_title;
    QLabel* m_amount;
};
