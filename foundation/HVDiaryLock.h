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
// takes the lock through a read-only descriptor, which flock allows. The lock file is
// never followed: a link or anything but a plain file of one link in its place is said,
// and the diary is not opened through it.
//
// Where the file system refuses the lock (a network file system without locking), the
// program says so and marks the diary as open with ".diary.open" instead: a file made
// only where none is, naming the computer (host name, machine and boot), the process and
// its start. A mark of this computer whose process has ended (or that an earlier boot
// left) is stale and taken over; one of a process still running, or of another computer,
// keeps the diary closed, whether or not this program could lock.
//
// Of several programs that find one stale mark at once, one alone removes it: the one that
// makes ".diary.open.takeover-<digest of the stale mark>", a file made only where none is
// and naming that program as a mark does. One whose program has ended passes the right on
// the same way, to the program that makes the takeover file of its text. The others are
// told that the diary is open; a mark is never removed on the strength of its name or
// inode alone, which a new mark may take over at once.

#include <QString>
#include <functional>
#include <stdexcept>

// Another program holds the diary; what() is the message the user is shown.
class EDiaryInUse : public std::runtime_error {
public:
    explicit EDiaryInUse(const QString &AFolder);

protected:
    struct TText {};
    EDiaryInUse(TText, const QString &AMessage);
};

// The diary is marked as open by a program whose running cannot be told from here (another
// computer's, or a mark that names none); what() says how to free it when it no longer runs.
class EDiaryMarkedOpen : public EDiaryInUse {
public:
    EDiaryMarkedOpen(const QString &AFolder, const QString &AMarkFile, const QString &AHost);
};

// The lock file (or the mark) is not a plain file of its own: a symbolic link, a hard link,
// a folder or a special file. what() names it and what it is.
class EDiaryLockFile : public std::runtime_error {
public:
    EDiaryLockFile(const QString &AFile, const QString &AWhat);
};

// The diary can neither be locked nor marked as open.
class EDiaryNotLocked : public std::runtime_error {
public:
    EDiaryNotLocked(const QString &AFolder, const QString &ALockReason, const QString &AMarkFile,
                    const QString &AMarkReason);
};

class TDiaryLock {
public:
    // Holds the diary in ADiaryFolder for this process; the diary of the data folder
    // (DataFolderPath's parent) when empty. Throws EDiaryInUse (or EDiaryMarkedOpen) when
    // another program holds it, EDiaryLockFile when its lock file is not one to use, and
    // EDiaryNotLocked when it can neither be locked nor marked. Where the file system cannot
    // take the lock, the diary is marked instead and the user told once (a warning box).
    explicit TDiaryLock(const QString &ADiaryFolder = QString());
    ~TDiaryLock();
    TDiaryLock(const TDiaryLock &) = delete;
    TDiaryLock &operator=(const TDiaryLock &) = delete;

    // The lock file of the diary in ADiaryFolder.
    static QString LockFileOf(const QString &ADiaryFolder);
    // The mark of the diary in ADiaryFolder, made while it cannot be locked.
    static QString MarkFileOf(const QString &ADiaryFolder);
    // The diary folder of the data folder.
    static QString DiaryFolder();

    // What the user is told when the diary is marked rather than locked.
    static QString NotLockedMessage(const QString &ADiaryFolder, const QString &AReason);

    // The call that locks the lock file, as flock; an empty one is the system's. Tests put in
    // one that fails as a file system without locks does.
    using TLockCall = std::function<int(int AFd, int AOperation)>;
    static void SetLockCall(TLockCall ACall);
    // Called with the lock file's path right after it is opened, before it is looked at; none
    // by default. Tests change what lies at the path there.
    using TOpenedCall = std::function<void(const QString &AFile)>;
    static void SetOpenedCall(TOpenedCall ACall);

    // Whether this user can write the diary in ADiaryFolder (the folder itself and the
    // folders holding the tables and the recordings, or where they would be made; nothing is
    // made or left behind): empty when it can, otherwise the message the user is shown, with
    // the folder and the system's reason.
    static QString WriteProblem(const QString &ADiaryFolder = QString());

private:
    QString FKey;
};
