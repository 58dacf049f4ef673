#pragma once
// Exception codes of the error report: each fatal signal is described with the code and text
// that the report's readers know. Pure and async-signal-safe.
#include <cstdint>

namespace crash {

constexpr std::uint32_t kAccessViolation = 0xC0000005;
constexpr std::uint32_t kInPageError = 0xC0000006;
constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr std::uint32_t kStackOverflow = 0xC00000FD;
constexpr std::uint32_t kCppException = 0xE06D7363;
constexpr std::uint32_t kFatalAppExit = 0x40000015;         // abort()
constexpr std::uint32_t kInvalidSystemService = 0xC000001C; // a bad system call

// The code for a fatal signal with its siginfo code. `stackOverflow`: the fault lies on the
// stack's guard, next to the stack pointer. `cppException`: an escaped C++ exception is
// ending the process (the abort that follows it).
std::uint32_t ExceptionCode(int signal, int siCode, bool stackOverflow, bool cppException);

// The text of the report's first line for a code; "an Unknown exception type" for any other.
const char* ExceptionDescription(std::uint32_t code);

} // namespace crash
