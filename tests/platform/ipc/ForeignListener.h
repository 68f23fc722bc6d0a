#pragma once
// A listening local socket in a child process, optionally of the user "nobody" (root
// only), standing for a process of another user; ends when stopped.
#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hvtest {

inline sockaddr_un unixAddress(const std::string &path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

struct ForeignListener {
    enum class Owner {
        Self,             // this user
        Nobody,           // "nobody" makes and listens on the socket
        NobodyAfterBind   // the socket file is made here, "nobody" listens on it
    };
    pid_t pid = -1;

    ForeignListener(const std::string &path, Owner owner) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const sockaddr_un a = unixAddress(path);
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            auto becomeNobody = [] { return ::setgid(65534) == 0 && ::setuid(65534) == 0; };
            if (owner == Owner::Nobody && !becomeNobody())
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0)
                ::_exit(3);
            if (owner == Owner::NobodyAfterBind && !becomeNobody())
                ::_exit(2);
            // The kernel gives connecting peers the credentials of the process that listens.
            if (::listen(fd, 4) != 0)
                ::_exit(3);
            const char ok = 1;
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(4);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        if (pid < 0 || ::read(ready[0], &ok, 1) != 1)
            stop();
        ::close(ready[0]);
    }
    bool listening() const { return pid > 0; }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~ForeignListener() { stop(); }
};

} // namespace hvtest
