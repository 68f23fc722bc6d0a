#pragma once
// A print to a PDF file is written as the program's saves write a file: into a temporary file
// beside it, put in its place only when whole. A print that fails (a full disk) keeps the file
// that was there and says which file and why (hv::EFileNotWritten).

#include <QByteArray>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QRect;

namespace hv {

// The PDF file APrinter prints to (absolute); empty where it prints on a printer.
QString PrintFileOf(const QPrinter &APrinter);

// Prints one document by APaint, given a painter begun on the page and the page's rectangle
// in device pixels (from 0, 0). To a PDF file the page goes through a PDF writer of the
// printer's page layout, resolution, title and PDF version (a page to be printed in grey is
// APaint's to paint so); on a printer through the printer.
// Throws hv::EFileNotWritten where the file could not be written (the one there before stays),
// std::runtime_error where the document could not be started.
void PrintDocument(QPrinter &APrinter, const std::function<void(QPainter &, const QRect &)> &APaint);

// Writes APdf, a document printed to a PDF, whole as AFileName: throws hv::EFileNotWritten
// where it could not be (the file there before stays).
void SavePrintedFile(const QString &AFileName, const QByteArray &APdf);

} // namespace hv
