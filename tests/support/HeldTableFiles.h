#pragma once
// Another program holding table files: a child process opens each file and begins an
// exclusive transaction in it, as a program writing the file does, and holds them until it
// is released (or the holder goes).
#include <QFile>
#include <QStringList>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace hvtest {

class HeldTableFiles {
public:
    explicit HeldTableFiles(const QStringList &AFiles) {
        if (::pipe(m_ready) != 0 || ::pipe(m_go) != 0)
            return;
        // The paths before the fork: the child only calls SQLite and ends.
        std::vector<QByteArray> paths;
        for (const QString &file : AFiles)
            paths.push_back(QFile::encodeName(file));
        m_pid = ::fork();
        if (m_pid == 0) {
            bool ok = true;
            for (const QByteArray &path : paths) {
                sqlite3 *db = nullptr;
                ok = ok && sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                     sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            }
            const char said = ok ? 'y' : 'n';
            if (::write(m_ready[1], &said, 1) != 1)
                _exit(3);
            char told = 0;
            if (::read(m_go[0], &told, 1) < 0) {
            }
            _exit(ok ? 0 : 1);   // the locks go with the process, nothing committed
        }
        char said = 'n';
        m_holding = m_pid > 0 && ::read(m_ready[0], &said, 1) == 1 && said == 'y';
    }
    ~HeldTableFiles() { Release(); }
    HeldTableFiles(const HeldTableFiles &) = delete;
    HeldTableFiles &operator=(const HeldTableFiles &) = delete;

    bool Holding() const { return m_holding; }
    // The other program ends its transactions (without writing) and goes.
    void Release() {
        if (m_pid <= 0)
            return;
        const char told = 'r';
        if (::write(m_go[1], &told, 1) != 1) {
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_holding = false;
        for (int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]})
            ::close(fd);
    }

private:
    int m_ready[2] = {-1, -1}, m_go[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_holding = false;
};

} // namespace hvtest
