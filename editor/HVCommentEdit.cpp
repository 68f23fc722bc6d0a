/*
 * Finds web, mail and file addresses in the comment text with one shared pattern, underlines them
 * through a highlighter on the document, and opens the one under a click through the link service.
 * The highlighter, the hover cursor, OpenLinkAt and the click all use the same pattern and the
 * same trimming of trailing punctuation, so what is underlined is exactly what opens. A release
 * counts as a click only when it stays within three pixels of the stored press point and leaves no
 * selection.
 */
#include "editor/HVCommentEdit.h"
#include "platform/ui/LinkService.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {

const QRegularExpression &LinkPattern() {
    static const QRegularExpression re(QStringLiteral(R"((?:https?://|mailto:|file://|www\.)[^\s<>"]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Punctuation that ends a sentence rather than the address.
QString TrimLink(QString ALink) {
    // Characters are chopped one at a time from the end until one not in the list is reached, so a
    // match ending in ")." loses both characters.
    while (!ALink.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(ALink.back()))
        ALink.chop(1);
    return ALink;
}

class TLinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &AText) override {
        QTextCharFormat link;
        link.setForeground(QColor(0, 0, 238));
        link.setFontUnderline(true);
        auto it = LinkPattern().globalMatch(AText);
        while (it.hasNext()) {
            const auto m = it.next();
            // The start is the match's but the length is the trimmed one, so trailing punctuation
            // keeps the text's own format.
            setFormat(int(m.capturedStart()), int(TrimLink(m.captured()).size()), link);
        }
    }
};

} // namespace

QString CommentLinkAt(const QString &AText, int APosition) {
    auto it = LinkPattern().globalMatch(AText);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString link = TrimLink(m.captured());
        // APosition counts within AText, and the end bound is exclusive: the character just past
        // the trimmed link finds nothing.
        if (APosition >= m.capturedStart() && APosition < m.capturedStart() + link.size())
            return link.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + link : link;
    }
    return QString();
}

THVCommentEdit::THVCommentEdit(QWidget *AParent) : QTextEdit(AParent) {
    // Pasted text stays plain, since the pattern and positions work on plain block text.
    setAcceptRichText(false);
    // Tracking makes moves arrive without a button held, so the cursor shape follows links while
    // hovering.
    viewport()->setMouseTracking(true);
    // Parented to the document, the highlighter lives as long as it; no member keeps it.
    new TLinkHighlighter(document());
}

bool THVCommentEdit::OpenLinkAt(int APosition) {
    const QString link = CommentLinkAt(toPlainText(), APosition);
    return !link.isEmpty() && hv::openLink(link);
}

QString THVCommentEdit::LinkUnder(const QPoint &APos) const {
    const QTextCursor cursor = cursorForPosition(APos);
    const QTextBlock block = cursor.block();
    // Only the block's text and the offset within it are searched, so a link is found only within
    // its own paragraph.
    return CommentLinkAt(block.text(), cursor.position() - block.position());
}

void THVCommentEdit::mouseMoveEvent(QMouseEvent *AEvent) {
    QTextEdit::mouseMoveEvent(AEvent);
    viewport()->setCursor(LinkUnder(AEvent->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void THVCommentEdit::mousePressEvent(QMouseEvent *AEvent) {
    // Kept for the release, which ignores a release more than three pixels (Manhattan distance)
    // from here.
    FPressPos = AEvent->position().toPoint();
    QTextEdit::mousePressEvent(AEvent);
}

void THVCommentEdit::mouseReleaseEvent(QMouseEvent *AEvent) {
    QTextEdit::mouseReleaseEvent(AEvent);
    // A click, not the end of a selection.
    if (AEvent->button() != Qt::LeftButton || textCursor().hasSelection() ||
        (AEvent->position().toPoint() - FPressPos).manhattanLength() > 3)
        return;
    const QString link = LinkUnder(AEvent->position().toPoint());
    if (!link.isEmpty())
        hv::openLink(link);
}
