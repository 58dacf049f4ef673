/*
 * Turns a fatal signal, its siginfo code and two flags from the handler into a 32-bit exception
 * code, and turns a code into the text that opens the report. Both are fixed lookups without
 * state. A code that ExceptionCode can return but the table lacks is described as unknown.
 */
#include "shell/CrashCodes.h"

#include <csignal>

namespace crash {

std::uint32_t ExceptionCode(int signal, int siCode, bool stackOverflow, bool cppException) {
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? kStackOverflow : kAccessViolation;
    case SIGBUS:
        // Misaligned access gets the code the table calls a datatype misalignment. Failed paging
        // of a mapped object gets the in-page error. Any other si_code gets an access violation.
        if (siCode == BUS_ADRALN)
            return 0x80000002; // misaligned data
        if (siCode == BUS_ADRERR || siCode == BUS_OBJERR)
            return kInPageError; // a mapped file that cannot supply the page
        return kAccessViolation;
    case SIGILL:
        if (siCode == ILL_PRVOPC || siCode == ILL_PRVREG)
            return 0xC0000096;
        return kIllegalInstruction;
    case SIGFPE:
        // Each floating-point si_code maps to the code whose table text names the same condition.
        // An unrecognised one falls back to integer divide by zero.
        switch (siCode) {
        case FPE_INTDIV:
            return kIntegerDivideByZero;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTINV:
            return 0xC0000090;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return kIntegerDivideByZero;
        }
    case SIGABRT:
        // An abort that follows an escaped C++ exception gets kCppException. Any other abort
        // counts as a fatal application exit.
        return cppException ? kCppException : kFatalAppExit;
    case SIGSYS:
        return kInvalidSystemService;
    default:
        // Other signals keep their number in the low byte. SIGTERM (15) gives 0xC000000F, which
        // the table lacks, so its text is the unknown one.
        return 0xC0000000u | static_cast<std::uint32_t>(signal & 0xFF);
    }
}

const char* ExceptionDescription(std::uint32_t code) {
    struct Entry {
        std::uint32_t code;
        const char* text;
    };
    static const Entry kTexts[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xE06D7363, "a Microsoft C++ Exception"},
        {0xC0000142, "a DLL Initialization Failed"},
    };
    // A linear search with no allocation or locks, so it can run inside the signal handler.
    for (const Entry& e : kTexts)
        if (e.code == code)
            return e.text;
    return "an Unknown exception type";
}

} // namespace crash
