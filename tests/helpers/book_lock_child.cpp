// A program that holds the book lock until it is killed, for the lock's tests:
//   book_lock_child FOLDER            takes the lock on FOLDER
//   book_lock_child FOLDER with-child takes it, then starts a child of its own
//                                     ("sleep") that outlives it and says its id
// It prints "held", "elsewhere" or "unavailable" (and "child N"), then waits.
#include "services/book_lock.h"

#include <QString>

#include <cstdio>
#include <cstring>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [with-child]\n", argv[0]);
        return 2;
    }
    const BookLock lock(QString::fromLocal8Bit(argv[1]));
    switch (lock.state()) {
    case BookLock::State::Held: std::printf("held\n"); break;
    case BookLock::State::HeldElsewhere: std::printf("elsewhere\n"); break;
    case BookLock::State::Unavailable: std::printf("unavailable\n"); break;
    }
    if (argc > 2 && std::strcmp(argv[2], "with-child") == 0) {
        // posix_spawn closes only what is marked close-on-exec, as any start of a child does.
        pid_t child = 0;
        char* childArgs[] = {const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
        if (posix_spawnp(&child, "sleep", nullptr, nullptr, childArgs, environ) != 0)
            return 1;
        std::printf("child %d\n", int(child));
    }
    std::fflush(stdout);
    for (;;)
        pause(); // until the test's kill
}
