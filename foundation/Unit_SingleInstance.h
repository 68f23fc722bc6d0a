#pragma once
// The program runs once per user: the first start holds the instance lock for the whole
// run; a later start asks it to restore or raise its window and ends. The first start
// also ends copies of itself (same user, login session and program file) that hold this
// diary's own lock or socket and do not answer; another diary's copy is never ended.

#include <QString>
#include <QtGlobal>

namespace hv { class SingleInstance; }

// The lock and socket of this run; released and closed when the program ends.
extern hv::SingleInstance *InstanceMutex;

// True when another instance owns AName (the caller must end; that instance was asked
// to show its window). False when this process is the single instance.
bool CheckSingleInstance(const QString &AName);
// Releases InstanceMutex.
void ReleaseSingleInstance();

// The login session of a process; False (and ASession untouched) when unknown.
bool GetProcessSessionId(quint32 APid, quint32 &ASession);

// What the first instance does when asked: the top-level window captioned AName is
// restored when minimised, otherwise raised and activated. Nothing without such a window.
void ShowInstanceWindow(const QString &AName);
