#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Our layer over the camera and the barcode decoder. Keyboard-wedge scanners
// need none of it: they type into a focused field and press Enter.
namespace BarcodeScanner {

// The answer of a scan the user cancelled.
inline const QString kCancelled = QStringLiteral("-1");

// The text of the first barcode found in the picture (EAN/UPC, Code 128,
// Code 39, QR and the other formats the decoder knows); nullopt when none.
std::optional<QString> decode(const QImage& image);

// Whether the system offers a camera.
bool hasCamera();

} // namespace BarcodeScanner

// The camera scanner page, pushed as a screen: the camera's picture with a
// red scan line and "Cancel". It answers once, with the code read or "-1"
// when cancelled. Without a camera it says so and offers a field for typing
// the code.
class BarcodeScannerPage : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeScannerPage(QWidget* parent = nullptr);
    ~BarcodeScannerPage() override;

    static QColor scanLineColor(); // #ff6666

    bool usesCamera() const;
    QLineEdit* codeField() const { return m_codeField; }

    // Answers "-1".
    void cancel();
    // Answers the typed code (trimmed); a blank field answers nothing.
    void submitTyped();
    // A picture from the camera (or a test): answers when a code is found.
    void offerFrame(const QImage& frame);

signals:
    void answered(const QString& code);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void answer(const QString& code);
    QRect viewfinder() const;

    struct Camera;
    std::unique_ptr<Camera> m_camera;
    QImage m_frame;
    double m_linePos = 0; // 0..1 down the viewfinder
    bool m_answered = false;
    QWidget* m_bar = nullptr;
    QLabel* m_message = nullptr;
    QLineEdit* m_codeField = nullptr;
    QPushButton* m_useCode = nullptr;
    QPushButton* m_cancel = nullptr;
};
