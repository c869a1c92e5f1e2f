#include "services/crash_trace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

// Everything the handler touches is static and sized up front: after a crash
// the heap may be what broke, and another thread may hold malloc's lock. The
// handler makes only async-signal-safe calls (backtrace() is made safe enough
// by a first call at install, which loads the unwinder).
namespace {

constexpr int kMaxFrames = 64;
// Seconds the symbolizer may take in all; a hung one must not hold the crash.
constexpr int kSymbolizerSeconds = 60;

char llvmSymbolizer[512];
char addr2line[512];

// The crash file and its folder, set before any crash; the file is open only
// while a crash is written to it.
char crashFilePath[4096];
char crashFolderPath[4096];
int crashFile = -1;

char mapsText[1 << 20];
char toolInput[kMaxFrames * 600];
char toolOutput[1 << 18];
char altStack[1 << 16];

std::atomic<pid_t> tracingThread{0};

struct Frame {
    uintptr_t address = 0;    // the address looked up: a return address less one
    const char* object = "";  // the file mapped there, inside mapsText
    uintptr_t offset = 0;     // the address as the object's own (what a symbolizer reads)
};
Frame frames[kMaxFrames];

void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void put(const char* text, size_t length)
{
    writeAll(STDERR_FILENO, text, length);
    if (crashFile >= 0)
        writeAll(crashFile, text, length);
}

void put(const char* text) { put(text, strlen(text)); }

// Formats into a caller's buffer: no stdio after a crash.
char* formatNumber(char* end, uintptr_t value, unsigned base)
{
    *--end = '\0';
    do {
        *--end = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    return end;
}

void putHex(uintptr_t value)
{
    char buffer[24];
    put("0x");
    put(formatNumber(buffer + sizeof buffer, value, 16));
}

void putDecimal(uintptr_t value)
{
    char buffer[24];
    put(formatNumber(buffer + sizeof buffer, value, 10));
}

// Appends to toolInput; false when it is full.
bool append(size_t& used, const char* text)
{
    const size_t length = strlen(text);
    if (used + length >= sizeof toolInput)
        return false;
    memcpy(toolInput + used, text, length);
    used += length;
    toolInput[used] = '\0';
    return true;
}

bool appendHex(size_t& used, uintptr_t value)
{
    char buffer[24];
    return append(used, "0x") && append(used, formatNumber(buffer + sizeof buffer, value, 16));
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

uintptr_t parseHex(const char*& p)
{
    uintptr_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + unsigned(c - 'a' + 10);
        else
            return value;
    }
}

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    const char* path = nullptr; // null for an anonymous mapping
};

// Walks /proc/self/maps, read whole into mapsText (lines ended by '\0').
template <typename Visit>
void forEachMapping(size_t length, Visit visit)
{
    const char* p = mapsText;
    const char* const stop = mapsText + length;
    while (p < stop) {
        const char* line = p;
        const size_t lineLength = strlen(line);
        p += lineLength + 1;
        Mapping m;
        const char* q = line;
        m.start = parseHex(q);
        if (*q++ != '-')
            continue;
        m.end = parseHex(q);
        // perms, offset, device, inode, then the path after spaces
        for (int field = 0; field < 4 && *q; ++field) {
            while (*q == ' ')
                ++q;
            while (*q && *q != ' ')
                ++q;
        }
        while (*q == ' ')
            ++q;
        m.path = *q == '/' ? q : nullptr;
        visit(m);
    }
}

size_t readMaps()
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t used = 0;
    while (used + 1 < sizeof mapsText) {
        const ssize_t n = read(fd, mapsText + used, sizeof mapsText - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += size_t(n);
    }
    close(fd);
    for (size_t i = 0; i < used; ++i)
        if (mapsText[i] == '\n')
            mapsText[i] = '\0';
    mapsText[used] = '\0';
    return used;
}

// Where each frame's object is and the frame's address within it: a
// position-independent object is read at its address less where it was
// loaded (its lowest mapping), a fixed one at the address itself.
void placeFrames(int count)
{
    const size_t length = readMaps();
    forEachMapping(length, [&](const Mapping& m) {
        for (int i = 0; i < count; ++i)
            if (m.path && frames[i].address >= m.start && frames[i].address < m.end)
                frames[i].object = m.path;
    });
    for (int i = 0; i < count; ++i) {
        if (!*frames[i].object)
            continue;
        uintptr_t base = UINTPTR_MAX;
        forEachMapping(length, [&](const Mapping& m) {
            if (m.path && m.start < base && strcmp(m.path, frames[i].object) == 0)
                base = m.start;
        });
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
        const bool fixed = memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_type == ET_EXEC;
        frames[i].offset = fixed ? frames[i].address : frames[i].address - base;
    }
}

// Runs a tool with `input` on its standard input and reads its standard
// output into toolOutput; answers the length read.
size_t runTool(char* const argv[], const char* input, size_t inputLength)
{
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return 0;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return 0;
    }
    // _Fork runs no fork handlers: the crashed process's locks stay untouched.
    const pid_t child = _Fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        execve(argv[0], argv, environ);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (child < 0) {
        close(in[1]);
        close(out[0]);
        return 0;
    }
    writeAll(in[1], input, inputLength);
    close(in[1]);
    size_t used = 0;
    int waitedMs = 0;
    while (used + 1 < sizeof toolOutput && waitedMs < kSymbolizerSeconds * 1000) {
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        if (ready == 0) {
            waitedMs += 200;
            continue;
        }
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t n = ready > 0 ? read(out[0], toolOutput + used, sizeof toolOutput - 1 - used) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += size_t(n);
    }
    close(out[0]);
    kill(child, SIGKILL); // gone already unless it hung
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    toolOutput[used] = '\0';
    return used;
}

const char* baseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One frame: its number and address, what the symbolizer said of it (the
// function and file:line first, then the frames inlined into it), and the
// object it is in.
void putFrame(int number, const Frame& frame, const char* lines, size_t length)
{
    put("#");
    putDecimal(uintptr_t(number));
    put(" ");
    putHex(frame.address);
    put(" in ");
    const char* end = lines + length;
    while (end > lines && end[-1] == '\n')
        --end;
    const char* firstEnd = static_cast<const char*>(memchr(lines, '\n', size_t(end - lines)));
    if (!firstEnd)
        firstEnd = end;
    put(lines, size_t(firstEnd - lines));
    if (lines == firstEnd)
        put("??");
    put(" [");
    put(*frame.object ? baseName(frame.object) : "?");
    put("+");
    putHex(frame.offset);
    put("]\n");
    if (firstEnd < end) {
        put("   ");
        put(firstEnd + 1, size_t(end - firstEnd - 1));
        put("\n");
    }
}

// llvm-symbolizer reads every frame in one run and answers each with a block
// ended by an empty line.
bool putSymbolizedByLlvm(int count)
{
    size_t used = 0;
    toolInput[0] = '\0';
    for (int i = 0; i < count; ++i) {
        if (!append(used, "\"") || !append(used, *frames[i].object ? frames[i].object : "/dev/null")
            || !append(used, "\" ") || !appendHex(used, frames[i].offset) || !append(used, "\n"))
            return false;
    }
    char* argv[] = {llvmSymbolizer, const_cast<char*>("--pretty-print"), const_cast<char*>("--demangle"),
                    const_cast<char*>("--inlining"), nullptr};
    const size_t length = runTool(argv, toolInput, used);
    if (length == 0)
        return false;
    const char* block = toolOutput;
    const char* const end = toolOutput + length;
    for (int i = 0; i < count; ++i) {
        const char* blockEnd = block < end ? strstr(block, "\n\n") : nullptr;
        if (!blockEnd)
            blockEnd = end;
        putFrame(i, frames[i], block, size_t(blockEnd - block));
        block = blockEnd < end ? blockEnd + 2 : end;
    }
    return true;
}

// addr2line reads one object at a time: one run per frame.
void putSymbolizedByAddr2line(int count)
{
    for (int i = 0; i < count; ++i) {
        size_t used = 0;
        toolInput[0] = '\0';
        appendHex(used, frames[i].offset);
        char* argv[] = {addr2line, const_cast<char*>("-f"), const_cast<char*>("-C"), const_cast<char*>("-i"),
                        const_cast<char*>("-p"), const_cast<char*>("-e"), const_cast<char*>(frames[i].object),
                        toolInput, nullptr};
        const size_t length = *frames[i].object && *addr2line ? runTool(argv, "", 0) : 0;
        putFrame(i, frames[i], toolOutput, length);
    }
}

// The crash file, opened for appending; -1 when there is none to write. Its
// owner's wish is kept as the program keeps it for every file of the data
// folder, also when it runs as root: a file or folder without its owner's
// write bit is not written, and a file is narrowed to its owner.
int openCrashFile()
{
    if (!*crashFilePath)
        return -1;
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    int fd = open(crashFilePath, flags);
    if (fd < 0 && errno == ENOENT) {
        struct stat folder {};
        if (stat(crashFolderPath, &folder) != 0 || !S_ISDIR(folder.st_mode) || !(folder.st_mode & S_IWUSR))
            return -1;
        fd = open(crashFilePath, flags | O_CREAT | O_EXCL, 0600);
    }
    if (fd < 0)
        return -1;
    struct stat file {};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || !(file.st_mode & S_IWUSR)) {
        close(fd);
        return -1;
    }
    if (file.st_mode & (S_IRWXG | S_IRWXO))
        fchmod(fd, file.st_mode & S_IRWXU);
    return fd;
}

// "2026-03-14 09:26:53": the time in UTC, from the clock alone (local time
// would need the time zone files, which are not read after a crash).
void formatUtc(char (&into)[20], time_t seconds)
{
    const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const int64_t fields[] = {year, month, day, inDay / 3600, inDay / 60 % 60, inDay % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    const char after[] = {'-', '-', ' ', ':', ':', '\0'};
    char* p = into;
    for (int i = 0; i < 6; ++i) {
        int64_t value = fields[i];
        for (int digit = widths[i] - 1; digit >= 0; --digit) {
            p[digit] = char('0' + value % 10);
            value /= 10;
        }
        p += widths[i];
        *p++ = after[i];
    }
}

// The crash file's first line of a crash: when, which signal, which process.
void putCrashFileHeader(int sig)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    char when[20];
    formatUtc(when, now.tv_sec);
    char sigNumber[24];
    char pidNumber[24];
    const char* parts[] = {program_invocation_short_name, " crashed at ", when, " UTC: ", signalName(sig), " (",
                           formatNumber(sigNumber + sizeof sigNumber, uintptr_t(sig), 10), "), process ",
                           formatNumber(pidNumber + sizeof pidNumber, uintptr_t(getpid()), 10), "\n"};
    for (const char* part : parts)
        writeAll(crashFile, part, strlen(part));
}

uintptr_t faultingPc(void* context)
{
    if (!context)
        return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void putBacktrace(int sig, const siginfo_t* info, void* context)
{
    void* raw[kMaxFrames];
    const int n = backtrace(raw, kMaxFrames);
    // Frames from the one that was interrupted: the handler's own go.
    const uintptr_t pc = faultingPc(context);
    int first = 0;
    for (int i = 0; i < n && i < 8; ++i)
        if (uintptr_t(raw[i]) == pc)
            first = i;
    int count = 0;
    for (int i = first; i < n; ++i, ++count) {
        // A caller's frame holds the address after its call: the call's line is one byte back.
        frames[count] = Frame{uintptr_t(raw[i]) - (i > first ? 1 : 0), "", 0};
    }

    char thread[17] = {};
    prctl(PR_GET_NAME, thread, 0, 0, 0);
    crashFile = openCrashFile();
    if (crashFile >= 0)
        putCrashFileHeader(sig);
    put("\n*** ");
    put(program_invocation_short_name);
    put(" received ");
    put(signalName(sig));
    put(" (");
    putDecimal(uintptr_t(sig));
    put(")");
    if (info && info->si_code <= 0) {
        // Sent by kill() or raise(): si_addr holds no address then, but the sender.
        put(" sent by process ");
        putDecimal(uintptr_t(info->si_pid));
    } else if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) {
        put(" at address ");
        putHex(uintptr_t(info ? info->si_addr : nullptr));
    }
    put(" on thread \"");
    put(thread);
    put("\" (");
    putDecimal(uintptr_t(gettid()));
    put("); backtrace:\n");
    placeFrames(count);
    if (!*llvmSymbolizer || !putSymbolizedByLlvm(count))
        putSymbolizedByAddr2line(count);
    put("*** end of backtrace\n");
    if (crashFile >= 0) {
        fsync(crashFile);
        close(crashFile);
        crashFile = -1;
    }
}

void onFatalSignal(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const pid_t self = gettid();
    pid_t expected = 0;
    if (tracingThread.compare_exchange_strong(expected, self)) {
        putBacktrace(sig, info, context);
    } else if (expected != self) {
        // Another thread is printing its crash and then ends the program.
        for (;;)
            pause();
    }
    // As if never caught: the default action ends the program with this
    // signal once the handler returns (the signal is blocked until then).
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(sig, &plain, nullptr);
    raise(sig);
    errno = savedErrno;
}

void findTool(const char* name, char* into, size_t size)
{
    const char* path = getenv("PATH");
    if (!path || !*path)
        path = "/usr/local/bin:/usr/bin:/bin";
    while (*path) {
        const char* colon = strchr(path, ':');
        const size_t dirLength = colon ? size_t(colon - path) : strlen(path);
        const size_t nameLength = strlen(name);
        if (dirLength > 0 && dirLength + 1 + nameLength < size) {
            memcpy(into, path, dirLength);
            into[dirLength] = '/';
            memcpy(into + dirLength + 1, name, nameLength + 1);
            if (access(into, X_OK) == 0)
                return;
        }
        if (!colon)
            break;
        path = colon + 1;
    }
    into[0] = '\0';
}

} // namespace

bool CrashTrace::setCrashFile(const char* path)
{
    const size_t length = path ? strlen(path) : 0;
    const char* slash = length ? strrchr(path, '/') : nullptr;
    if (length >= sizeof crashFilePath || !slash) {
        crashFilePath[0] = '\0';
        crashFolderPath[0] = '\0';
        return length == 0;
    }
    // The folder first: a crash reads the file's path only once it is whole.
    const size_t folderLength = slash == path ? 1 : size_t(slash - path);
    memcpy(crashFolderPath, path, folderLength);
    crashFolderPath[folderLength] = '\0';
    memcpy(crashFilePath, path, length + 1);
    return true;
}

void CrashTrace::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    findTool("llvm-symbolizer", llvmSymbolizer, sizeof llvmSymbolizer);
    findTool("addr2line", addr2line, sizeof addr2line);
    void* warm[2];
    backtrace(warm, 2);
    // A stack overflow leaves no stack to run the handler on: the main
    // thread gets a spare one (other threads run it on their own stacks).
    stack_t spare = {};
    spare.ss_sp = altStack;
    spare.ss_size = sizeof altStack;
    sigaltstack(&spare, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        if (CrashTrace::kUnderAddressSanitizer && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE))
            continue;
        sigaction(sig, &action, nullptr);
    }
}
