#pragma once

#include "services/print_document.h"

#include <QByteArray>
#include <QWidget>

#include <optional>

class QStackedWidget;

// What the print screen knows without widgets: the document asked for, the
// reading flag, and what was read.
struct PrintDocumentScreenState {
    QString docType;
    qint64 docId = 0;
    bool isLoading = true;
    std::optional<PrintDocument::PrintData> printData;

    // The kind of docType; an unknown text prints as a sale would (it never
    // reads a row, so it never gets that far).
    PrintDocument::Kind kind() const;
    PrintDocument::Printable printable() const;
    // Throws std::runtime_error when the PDF cannot be built.
    QByteArray generatePdf() const;
    QString documentNumber() const;
    QString jobName() const;
    static QString numberToWords(double amount) { return PrintDocument::numberToWords(amount); }
};

// The preview sheet: the printed page drawn with the preview's sizes.
class DocumentPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetWidth = 700;
    static constexpr int kPadding = 32;

    explicit DocumentPreview(PrintDocument::Printable doc, QWidget* parent = nullptr);
    const PrintDocument::Printable& document() const { return m_doc; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PrintDocument::Printable m_doc;
};

// One stored document as a preview of its printed page, printed or saved
// through the print dialog, or shared as a PDF file.
class PrintDocumentScreen : public QWidget {
    Q_OBJECT
public:
    PrintDocumentScreen(QString docType, qint64 docId, QWidget* parent = nullptr);

    const PrintDocumentScreenState& state() const { return m_state; }
    // "reading", "notFound" or "shown".
    QString shownState() const;

    void downloadPdf();
    void sharePdf();

signals:
    void loaded();

private:
    void fetchPrintData();
    void build();

    PrintDocumentScreenState m_state;
    QStackedWidget* m_pages;
};
