#pragma once

#include <QString>

// One program at a time on a book. The program holds an exclusive flock(2) on
// a file in the data folder for as long as it runs; the kernel drops it with
// the process, so a program killed or crashed never keeps the next start out.
// The lock belongs to the open file, not the process: a second BookLock on the
// same folder is refused even within one process.
class BookLock {
public:
    static constexpr const char* kFileName = "kestro_offline_erp.lock";

    enum class State {
        Held,          // this object holds the lock
        HeldElsewhere, // another program holds it: the book is open there
        Unavailable,   // no lock could be taken (a read-only folder, a file system without locks)
    };

    // Tries once, without waiting. A missing folder is made owner-only; an
    // existing one is left as it is (the database opening narrows it).
    explicit BookLock(const QString& folder);
    // Lets the lock go. The file stays: removing it would let the next two
    // starts lock two different files of one name.
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

    State state() const { return m_state; }
    QString filePath() const { return m_path; }
    // Why the lock is Unavailable, in the system's words.
    QString reason() const { return m_reason; }

    // What a second start says before it exits.
    static QString refusalText();

private:
    QString m_path;
    QString m_reason;
    State m_state = State::Unavailable;
    int m_fd = -1;
};
