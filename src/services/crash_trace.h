#pragma once

// Prints a backtrace, with function names and file:line, when the program dies
// of SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT, on whichever thread, then lets
// the signal end the program as it would have (CTest still sees the crash, a
// core file is still written). Lines come from llvm-symbolizer, or addr2line
// where it is missing, run after the crash on the program's own objects.
//
// Under AddressSanitizer its own report covers SIGSEGV, SIGBUS and SIGFPE;
// only SIGILL and SIGABRT are taken here then.
namespace CrashTrace {
// Safe to call more than once; call it early, before threads start.
void install();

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
