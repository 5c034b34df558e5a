#pragma once
// A forked child that the test waits for until it has reached a given point (holding a lock, in the
// middle of its saves), for tests of what another process does to shared files.
#include <sys/wait.h>
#include <unistd.h>

namespace Morva::Test {

// Runs body(ready) in a forked child, which exits with body's result; the child calls ready() at the
// point the test waits for. Returns the child's pid once it is there, or -1 (the child reaped) when
// it could not be forked or ended first.
template <class Body> pid_t forkUntilReady(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        auto ready = [fd = fds[1]] {
            const char byte = 1;
            if (::write(fd, &byte, 1) != 1) ::_exit(99);
        };
        ::_exit(body(ready));
    }
    ::close(fds[1]);
    char byte = 0;
    const bool there = child > 0 && ::read(fds[0], &byte, 1) == 1;
    ::close(fds[0]);
    if (there) return child;
    if (child > 0) ::waitpid(child, nullptr, 0);
    return -1;
}

} // namespace Morva::Test
