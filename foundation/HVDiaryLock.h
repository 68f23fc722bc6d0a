#pragma once
// The diary is open in one program at a time. Two logins of one user, a remote desktop or
// two machines sharing a home reach the same folder, and each program would save its own
// copy of the tables over the other's. The data module holds an exclusive lock (flock) on
// ".diary.lock" in the diary's folder (the folder holding Data/, Files/ and Temp/, so that
// a restore, which swaps the Data folder, keeps it) for as long as it lives. The system
// releases such a lock when its process ends, however it ends: it is never stale after a
// crash, and programs started from here do not inherit it.
//
// Held per process: the holders in one process (data modules made and freed one after
// another, the start-up's recovery) share one lock, which goes when the last of them does.
//
// A diary may be shared by several users (a family's): the lock file is readable by
// whoever may read the diary's folder, and a program that may not write the lock file
// takes the lock through a read-only descriptor, which flock allows.

#include <QString>
#include <stdexcept>

// Another program holds the diary; what() is the message the user is shown.
class EDiaryInUse : public std::runtime_error {
public:
    explicit EDiaryInUse(const QString &AFolder);
};

class TDiaryLock {
public:
    // Holds the diary in ADiaryFolder for this process; the diary of the data folder
    // (DataFolderPath's parent) when empty. Throws EDiaryInUse when another program holds it.
    // Where the folder or its file system cannot take the lock, the program goes on without.
    explicit TDiaryLock(const QString &ADiaryFolder = QString());
    ~TDiaryLock();
    TDiaryLock(const TDiaryLock &) = delete;
    TDiaryLock &operator=(const TDiaryLock &) = delete;

    // The lock file of the diary in ADiaryFolder.
    static QString LockFileOf(const QString &ADiaryFolder);
    // The diary folder of the data folder.
    static QString DiaryFolder();

    // Whether this user can write the diary in ADiaryFolder (the folder itself and the
    // folders holding the tables and the recordings, or where they would be made; nothing is
    // made or left behind): empty when it can, otherwise the message the user is shown, with
    // the folder and the system's reason.
    static QString WriteProblem(const QString &ADiaryFolder = QString());

private:
    QString FKey;
};
