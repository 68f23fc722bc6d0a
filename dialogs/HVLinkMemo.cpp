/*
 * Turns a rich edit into a text box whose web, mail and file addresses are coloured, underlined
 * and clickable. One static scanner, FindLinks, serves both the syntax highlighter, which formats
 * each text block as it changes, and the mouse handlers, which scan the block under the pointer
 * again, so what looks like a link is exactly what can be opened. Mouse tracking lets the pointer
 * turn into a hand over a link, and a left click with no selection opens it. NewLinkTip builds the
 * "[Tip...]" label whose click shows an explanation popup.
 */
#include "dialogs/HVLinkMemo.h"

#include "foundation/Form_Info.h"
#include "foundation/HVButtons.h"
#include "platform/ui/LinkService.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {

const QRegularExpression &LinkPattern() {
    static const QRegularExpression re(QStringLiteral(R"((?:https?://|mailto:|file:|www\.)[^\s<>"]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

class TLinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &AText) override {
        QTextCharFormat link;
        link.setForeground(QColor(0, 0, 238));
        link.setFontUnderline(true);
        // Each block is scanned on its own, so a link cannot run across a line break.
        for (const THVLinkMemo::TLink &l : THVLinkMemo::FindLinks(AText))
            setFormat(l.start, l.length, link);
    }
};

} // namespace

THVLinkMemo::THVLinkMemo(QWidget *AOwner) : THVRichEdit(AOwner) {
    FHighlighter = new TLinkHighlighter(document());
    viewport()->setMouseTracking(true);
}

QList<THVLinkMemo::TLink> THVLinkMemo::FindLinks(const QString &ALine) {
    QList<TLink> links;
    auto it = LinkPattern().globalMatch(ALine);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(0);
        while (!text.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(text.back()))
            text.chop(1);
        if (text.size() <= 4 || text.endsWith(QLatin1Char(':')))
            continue;
        TLink l;
        // The start comes from the match and the length from the stripped text, so the range
        // covers only the kept part.
        l.start = int(m.capturedStart(0));
        l.length = int(text.size());
        l.address = text.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + text : text;
        links << l;
    }
    return links;
}

QString THVLinkMemo::LinkAt(int APosition) const {
    const QTextBlock block = document()->findBlock(APosition);
    if (!block.isValid())
        return {};
    // FindLinks reports offsets within the block, so the document position is made relative to the
    // block's start.
    const int inBlock = APosition - block.position();
    for (const TLink &l : FindLinks(block.text()))
        if (inBlock >= l.start && inBlock < l.start + l.length)
            return l.address;
    return {};
}

bool THVLinkMemo::OpenLinkAt(int APosition) {
    const QString address = LinkAt(APosition);
    return !address.isEmpty() && hv::openLink(address);
}

int THVLinkMemo::CharacterAt(const QPoint &APoint) const {
    // The boundary nearest the pointer, then the character on the pointer's side of it;
    // past the end of a line there is none.
    const QTextCursor c = cursorForPosition(APoint);
    // Example: a pointer to the right of the boundary before index 5 picks character 5, and one to
    // its left picks character 4.
    const int position = APoint.x() >= cursorRect(c).x() ? c.position() : c.position() - 1;
    const QTextBlock block = c.block();
    // block.length() counts the block's closing separator, so the last real character sits at
    // position + length - 2; a boundary at the line end, or left of the first character, gives -1.
    if (position < block.position() || position >= block.position() + block.length() - 1)
        return -1;
    return position;
}

void THVLinkMemo::mouseMoveEvent(QMouseEvent *AEvent) {
    THVRichEdit::mouseMoveEvent(AEvent);
    const int position = CharacterAt(AEvent->position().toPoint());
    const bool overLink = position >= 0 && !LinkAt(position).isEmpty();
    // Set again on every move, so the pointer changes back to the text cursor as soon as it leaves
    // a link.
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void THVLinkMemo::mouseReleaseEvent(QMouseEvent *AEvent) {
    THVRichEdit::mouseReleaseEvent(AEvent);
    // A plain click opens the link; selecting text across one does not.
    if (AEvent->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const int position = CharacterAt(AEvent->position().toPoint());
    // A click on plain text finds no address, and OpenLinkAt then does nothing.
    if (position >= 0)
        OpenLinkAt(position);
}

void ShowLinkTip() {
    ShowInfoPopup(QStringLiteral("URL and File Links"),
                  QStringLiteral("Web addresses (such as www.example.com or https://example.com) and file links "
                                 "(such as file:///home/me/route.gpx) typed into the comment are highlighted.  "
                                 "Click one to open it."));
}

THVHyperLink *NewLinkTip(QWidget *AParent) {
    auto *tip = new THVHyperLink(AParent);
    tip->setObjectName(QStringLiteral("lblTip"));
    tip->setText(QStringLiteral("[Tip...]"));
    // The tip label is the connection's context, so the connection goes away with the label.
    QObject::connect(tip, &THVHyperLink::OnClick, tip, [] { ShowLinkTip(); });
    return tip;
}
