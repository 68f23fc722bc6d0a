#include "platform/ui/PrintFile.h"
#include "platform/core/SaveFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

namespace hv {

namespace {

[[noreturn]] void NotStarted() { throw std::runtime_error("The printer could not start the document."); }

} // namespace

QString PrintFileOf(const QPrinter &APrinter) {
    if (APrinter.outputFormat() != QPrinter::PdfFormat || APrinter.outputFileName().isEmpty())
        return QString();
    return QFileInfo(APrinter.outputFileName()).absoluteFilePath();
}

void PrintDocument(QPrinter &APrinter, const std::function<void(QPainter &, const QRect &)> &APaint) {
    const QString file = PrintFileOf(APrinter);
    if (file.isEmpty()) {
        QPainter painter;
        if (!painter.begin(&APrinter))
            NotStarted();
        APaint(painter, QRect(QPoint(0, 0), APrinter.pageRect(QPrinter::DevicePixel).size().toSize()));
        painter.end();
        return;
    }
    // The printer's own PDF engine writes its file in place and stops at the first write that
    // falls short without a word (so does a PDF writer on any file): the page is made in memory
    // and then written whole into a file that is put in place only when all of it is there.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(APrinter.pdfVersion());
        writer.setResolution(APrinter.resolution());
        writer.setPageLayout(APrinter.pageLayout());
        writer.setTitle(APrinter.docName());
        writer.setCreator(APrinter.creator());
        QPainter painter;
        if (!painter.begin(&writer))
            NotStarted();
        APaint(painter, QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()));
        painter.end();
    }
    SavePrintedFile(file, pdf.data());
}

void SavePrintedFile(const QString &AFileName, const QByteArray &APdf) {
    QString why;
    if (!SaveFileWhole(AFileName, [&APdf](QSaveFile &AFile) { return WriteAll(AFile, APdf); }, &why))
        throw EFileNotWritten(AFileName, why);
}

} // namespace hv
