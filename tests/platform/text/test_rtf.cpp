// Plain text of rich-text documents: what a reader of a Tacx export sees.
#include "platform/text/RtfText.h"

#include <gtest/gtest.h>

using hv::RtfToPlainText;

TEST(RtfText, SkipsTablesAndPicturesAndKeepsBreaksTabsAndCodePageCharacters) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "{\\stylesheet{\\s0 Normal;}}{\\*\\generator Riched20;}{\\info{\\title T}}\\pard\\f0\\fs20 "
        "Caf\\'e9\\tab 12.5\\par {\\pict\\wmetafile8 0a0b}second\\line third\\par}";
    EXPECT_EQ(RtfToPlainText(rtf), QStringLiteral("Caf\u00e9\t12.5\nsecond\nthird\n"));
}

TEST(RtfText, ReadsEscapesOfEveryKind) {
    struct Case {
        const char *rtf;
        const char *text;   // UTF-8
    } cases[] = {
        {"{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        // \uN with its substitute character, and \uc0 without one; negative code points.
        {"{\\rtf1 x\\u8364?y\\uc0\\u233 z}", "x\u20acy\u00e9z"},
        {"{\\rtf1 \\u-3913?}", "\uf0b7"},
        // Another code page: 0xE9 of Windows-1251 is a Cyrillic letter.
        {"{\\rtf1\\ansi\\ansicpg1251 \\'e9}", "\u0439"},
        // Source line ends are no text; unknown control words are dropped with their delimiter.
        {"{\\rtf1 one\r\ntwo\\foo three}", "onetwothree"},
        // Damaged input: a control word at the end, a half escape, an unclosed group.
        {"{\\rtf1 ok\\", "ok"},
        {"{\\rtf1 ok\\'", "ok"},
        {"{\\rtf1 {\\b bold", "bold"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfToPlainText(c.rtf), QString::fromUtf8(c.text)) << c.rtf;
}

TEST(RtfText, DeepNestingEndsTheTextInsteadOfTheStack) {
    const QByteArray deep = "{\\rtf1 start" + QByteArray(100000, '{') + "lost" + QByteArray(100000, '}') + "}";
    EXPECT_EQ(RtfToPlainText(deep), QStringLiteral("start"));
}
