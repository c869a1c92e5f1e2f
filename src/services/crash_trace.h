#pragma once

// Prints a backtrace, with function names and file:line, when the program dies
// of SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT, on whichever thread, then lets
// the signal end the program as it would have (a test run still sees the
// crash, a core file is still written). Lines come from llvm-symbolizer, or
// addr2line where it is missing, run after the crash on the program's own
// objects. The program, the tests and the gallery install it.
//
// Under AddressSanitizer its own report covers SIGSEGV, SIGBUS and SIGFPE;
// only SIGILL and SIGABRT are taken here then.
namespace CrashTrace {
// Safe to call more than once; call it first, before threads start.
void install();

// The crash file's name in the program's data folder.
inline constexpr const char* kCrashFileName = "kestro_crash.log";

// Each crash is also appended to `path`, made owner-only (0600): a line with
// the time and the signal, then the backtrace as stderr has it. The file is
// not written where its owner made it (or its folder) read-only. The path is
// copied now, since nothing may be worked out at the crash; false when it is
// too long, and an empty path writes no file.
bool setCrashFile(const char* path);

// Whether this build runs under AddressSanitizer, whose report then covers the faults.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
} // namespace CrashTrace
