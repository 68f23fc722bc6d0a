#pragma once
// The plain text of a rich-text (RTF) document, as a rich-text control shows it: paragraph
// and line breaks become "\n", tabs "\t", and every group that is not text (font, colour and
// style tables, pictures, document information, "{\*...}" destinations) is left out.
// Escaped characters are read in the document's code page ("\ansicpg", Windows-1252 when
// absent) and "\uN" as a Unicode character, skipping the "\ucN" substitutes after it.
// Groups nested deeper than a limit end the reading there; damaged input never fails, it
// only gives less text.

#include <QByteArray>
#include <QString>

namespace hv {

QString RtfToPlainText(const QByteArray &ARtf);

} // namespace hv
