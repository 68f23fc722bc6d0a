/*
 * Carries out the shared typed-field behaviour. EndTypingIn ends every pending typing in a window.
 * RefusalMark adds a red spin-box rule to the field's style sheet and restores the old sheet when
 * its timer runs out. TypingClicks filters mouse presses for the whole application while a field
 * types or a click-refusal is pending. The filter uses the free helpers at the end: OwnsWidget and
 * AnswersBoxOver pick out presses that are not elsewhere, and Acts picks the ones to swallow.
 */
#include "platform/ui/TypedField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace hv {

namespace {

// Any spin box: the date, time and number fields alike.
const QString kRefusedSheet = QStringLiteral("\nQAbstractSpinBox { border: 2px solid #d01010; background: #ffe4e4; }");

} // namespace

bool EndTypingIn(const QWidget *AWindow) {
    bool taken = true;
    if (!AWindow)
        return taken;
    // Every TypedField in the window's tree, at any depth, is asked. EndTyping comes before &&
    // taken so that one refusal does not stop the other fields from ending their typing.
    for (QWidget *widget : AWindow->findChildren<QWidget *>())
        if (auto *field = dynamic_cast<TypedField *>(widget); field && field->Typing())
            taken = field->EndTyping() && taken;
    return taken;
}

RefusalMark::RefusalMark(QWidget *AField) : QObject(AField), m_field(AField), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RefusalMark::Clear);
}

void RefusalMark::Show(const QString &ATip) {
    QApplication::beep();
    // The old sheet is saved only on the first refusal. A second refusal while the field is red
    // neither stacks the rule nor saves the red sheet as the one to restore.
    if (!m_shown) {
        m_sheetBefore = m_field->styleSheet();
        m_field->setStyleSheet(m_sheetBefore + kRefusedSheet);
        m_shown = true;
    }
    // Once the keyboard has gone where the Tab or click sent it: a change of focus hides tips.
    QTimer::singleShot(0, this, [this, ATip] {
        if (m_shown && m_field->isVisible())
            QToolTip::showText(m_field->mapToGlobal(QPoint(0, m_field->height())), ATip, m_field, QRect(), 4000);
    });
    // The mark lasts a while from the last refusal.
    m_timer->start(2500);
}

void RefusalMark::Clear() {
    m_timer->stop();
    if (!m_shown)
        return;
    m_field->setStyleSheet(m_sheetBefore);
    m_shown = false;
    QToolTip::hideText();
}

TypingClicks::TypingClicks(QWidget *AField, TypedField &ATyped) : QObject(AField), m_field(AField), m_typed(ATyped) {}

TypingClicks::~TypingClicks() {
    if (m_watching)
        qApp->removeEventFilter(this);
}

void TypingClicks::Watch() {
    if (m_watching)
        return;
    qApp->installEventFilter(this);
    m_watching = true;
}

void TypingClicks::Unwatch() {
    // While a click-refusal is pending the filter must stay for that click, so Unwatch does
    // nothing here. eventFilter clears the flag first and then calls Unwatch.
    if (!m_watching || m_refusedByClick)
        return;
    qApp->removeEventFilter(this);
    m_watching = false;
}

void TypingClicks::Left(bool ATaken, Qt::FocusReason AReason) {
    // Only a refused typing that lost focus to a mouse press arms the flag, so the next outside
    // press is handled by eventFilter.
    if (ATaken || AReason != Qt::MouseFocusReason || m_refusedByClick)
        return;
    m_refusedByClick = true;
    Watch();
}

bool TypingClicks::eventFilter(QObject *AWatched, QEvent *AEvent) {
    const bool press = AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick;
    if (!press || !AWatched->isWidgetType() || !(m_typed.Typing() || m_refusedByClick))
        return false;
    auto *widget = static_cast<QWidget *>(AWatched);
    if (OwnsWidget(m_field, widget) || AnswersBoxOver(m_field, widget))
        return false;
    // A click on a widget that takes the keyboard has ended the typing already, as the field
    // lost the keyboard.
    bool taken = false;
    if (m_refusedByClick) {
        m_refusedByClick = false;
        Unwatch();
    } else {
        taken = m_typed.EndTyping();
    }
    // The press is swallowed only when the text was refused and the widget, or a parent up to its
    // window, is a button. A refused press on plain space still goes through.
    return !taken && Acts(widget);
}

bool IsEnterKey(int AKey) { return AKey == Qt::Key_Return || AKey == Qt::Key_Enter; }

bool IsModifierKey(int AKey) {
    switch (AKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

bool TypesCharacter(const QKeyEvent *AKey) {
    const QString text = AKey->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(AKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool Acts(QWidget *AWidget) {
    for (QWidget *w = AWidget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<QAbstractButton *>(w))
            return true;
    return false;
}

bool OwnsWidget(const QWidget *AField, const QWidget *AWidget) {
    for (const QWidget *w = AWidget; w; w = w->parentWidget())
        if (w == AField)
            return true;
    return false;
}

bool AnswersBoxOver(const QWidget *AField, const QWidget *AWidget) {
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || AWidget->window() != modal || OwnsWidget(AField, modal))
        return false;
    for (const QWidget *w = AField->window(); w; w = w->parentWidget())
        if (w == modal)
            return false;
    return true;
}

} // namespace hv
