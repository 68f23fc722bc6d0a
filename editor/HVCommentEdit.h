#pragma once
// A plain-text comment box in which typed web addresses, mail addresses and file links
// are underlined and open with a click, only through the link service (http, https,
// mailto, and files with the desktop's viewer).

#include <QTextEdit>

// The link under a position of a text ("www." gains "http://"); empty when there is none.
QString CommentLinkAt(const QString &AText, int APosition);

class THVCommentEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit THVCommentEdit(QWidget *AParent = nullptr);

    // Opens the link at a position of the text; false when there is none or it was refused.
    bool OpenLinkAt(int APosition);

protected:
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    QString LinkUnder(const QPoint &APos) const;
    QPoint FPressPos;
};
