#pragma once
// The comment box of the record editors: plain text in which web addresses and file links
// are highlighted as the user types, and a click on one opens it through the link service.

#include "foundation/HVPanels.h"

class QSyntaxHighlighter;

class THVLinkMemo : public THVRichEdit {
    Q_OBJECT
public:
    explicit THVLinkMemo(QWidget *AOwner = nullptr);

    // A link found in a text: where it starts, how long it is, and the address it opens.
    struct TLink {
        int start = 0;
        int length = 0;
        QString address;
    };
    // The links of one line: http, https, mailto and file addresses, and names starting
    // with "www." (opened as http). Closing punctuation after an address is not part of it.
    static QList<TLink> FindLinks(const QString &ALine);
    // The address of the link at a character position of the text; empty when none.
    QString LinkAt(int APosition) const;
    // Opens the link at the position; false when there is none or it may not be opened.
    bool OpenLinkAt(int APosition);

protected:
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    int CharacterAt(const QPoint &APoint) const;  // -1 when the pointer is on no character
    QSyntaxHighlighter *FHighlighter = nullptr;
};

// The "[Tip...]" popup of the comment boxes, and the link that opens it.
void ShowLinkTip();
class THVHyperLink;
THVHyperLink *NewLinkTip(QWidget *AParent);
