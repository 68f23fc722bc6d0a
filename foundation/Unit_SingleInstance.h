#pragma once
// The program runs once per user: the first start holds the instance lock for the whole
// run; a later start asks it to restore or raise its window, hands it its arguments and
// ends. The first start also ends copies of itself (same user, login session and program
// file) that hold this diary's own lock or socket and do not answer; another diary's copy
// is never ended. A lock whose holder does not answer, or that another computer sharing
// this home holds, ends no start: the diary's own lock decides then.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace hv { class SingleInstance; }

// The lock and socket of this run; released and closed when the program ends.
extern hv::SingleInstance *InstanceMutex;

// True when another instance owns AName (the caller must end; that instance was asked
// to show its window and to take AArguments, when there are any: AHandedOver tells whether
// it took them, AClosing whether it refused them because it is closing). False when this
// process runs as the instance.
bool CheckSingleInstance(const QString &AName, const QStringList &AArguments = {}, bool *AHandedOver = nullptr,
                         bool *AClosing = nullptr);
// Releases InstanceMutex.
void ReleaseSingleInstance();

// The login session of a process; False (and ASession untouched) when unknown.
bool GetProcessSessionId(quint32 APid, quint32 &ASession);

// What the first instance does when asked: the top-level window captioned AName is
// restored when minimised, otherwise raised and activated. Nothing without such a window.
void ShowInstanceWindow(const QString &AName);

// Arguments later starts handed to this instance. They are taken at once and wait for the
// main window: once it sets its taker, each goes to it in turn, from the event loop. After
// CloseHandedOver (the window has gone, or the start ends without one) further ones are
// refused as the program is closing, and their start says so; any still waiting stay for HandedOverNotTaken, so that
// the ending start names them.
bool TakeHandedOver(const QStringList &AArguments);
// The taker (the main window's hand-off); an empty one makes them wait again.
void SetHandedOverTaker(std::function<void(const QStringList &)> ATaker);
void CloseHandedOver();
// Argument lists taken and not yet given to a taker.
int HandedOverWaiting();
// The argument lists taken that no taker got; they wait no more.
QList<QStringList> HandedOverNotTaken();
