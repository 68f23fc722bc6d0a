#pragma once
// What the program's typed fields (dates, times, durations, numbers) share: keys typed into
// one are read as one text when the typing ends, and a text the field cannot take is refused
// where it was typed with the same mark (a beep, a red frame and a tip for a moment) while the
// field keeps its value.

#include <QObject>
#include <QString>

class QKeyEvent;
class QTimer;
class QWidget;

namespace hv {

class TypedField {
public:
    virtual ~TypedField() = default;
    // Whether keys typed into the field wait to be read.
    virtual bool Typing() const = 0;
    // Reads what was typed and ends the typing; false when it was refused (the field keeps
    // its value and says so). True when nothing was being typed.
    virtual bool EndTyping() = 0;
    // Whether the last text typed was refused and the field still says so.
    virtual bool ShowsRefusal() const = 0;
};

// Ends the typing of every typed field in AWindow; false when one refused its text.
bool EndTypingIn(const QWidget *AWindow);

// The refusal mark of a field: a beep, a red frame and a tip under the field, for a while
// from the last refusal.
class RefusalMark : public QObject {
public:
    explicit RefusalMark(QWidget *AField);
    void Show(const QString &ATip);
    void Clear();
    bool Shown() const { return m_shown; }

private:
    QWidget *m_field;
    QTimer *m_timer;
    QString m_sheetBefore;
    bool m_shown = false;
};

// What a press elsewhere in the program does to a typed field: while its keys wait, the press
// ends the typing before it does its work; a press on a widget that acts (a button, a command)
// does nothing where the text was refused, so nothing acts on a value the user did not mean.
// The press that took the keyboard away from a refused text (it reaches the program after the
// field lost the keyboard) does the same. The field's own widgets and a box over its window
// (answered, the typing goes on) are no press elsewhere.
class TypingClicks : public QObject {
public:
    TypingClicks(QWidget *AField, TypedField &ATyped);
    ~TypingClicks() override;
    // The typing started; it stopped (the watch stays while a refused click is pending).
    void Watch();
    void Unwatch();
    // The field lost the keyboard for AReason, its typing read (ATaken) or refused.
    void Left(bool ATaken, Qt::FocusReason AReason);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QWidget *m_field;
    TypedField &m_typed;
    bool m_watching = false;
    bool m_refusedByClick = false;   // the keyboard went with a click: that click is not to act
};

// Keys as a typed field tells them apart.
bool IsEnterKey(int AKey);
// A key that only changes the others (Ctrl pressed before S).
bool IsModifierKey(int AKey);
// A key that types a character (a shortcut such as Ctrl+A types none).
bool TypesCharacter(const QKeyEvent *AKey);

// Whether a press on AWidget would make something happen (a button, a ribbon command): a
// press that ends a typing that was refused does not, so nothing acts on a value the user did
// not mean.
bool Acts(QWidget *AWidget);
// Whether AWidget lies in a box that came up over AField's window and holds it back until
// answered: a click there is no click elsewhere, the typing goes on after it.
bool AnswersBoxOver(const QWidget *AField, const QWidget *AWidget);
// Whether AWidget is AField or lies in it (its menu and calendar are windows of their own).
bool OwnsWidget(const QWidget *AField, const QWidget *AWidget);

} // namespace hv
