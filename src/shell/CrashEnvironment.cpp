/*
 * Fills an Environment with what the crash report needs but cannot learn cheaply inside a signal
 * handler: the executable and its name, the user, the OS, processors, the UTC offset, the report's
 * folder and path, the sender's path and an open /proc/self/mem descriptor. GatherEnvironment is
 * the only entry point. Its helpers allocate freely. Every result is copied through CopyText into
 * the struct's fixed buffers, which the handler later only reads.
 */
#include "shell/CrashEnvironment.h"

#include "shell/CrashProcFiles.h"
#include "shell/CrashReportWriter.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace crash {
namespace {

void Set(char* out, std::size_t capacity, const std::string& text) {
    CopyText(out, capacity, text.c_str());
}

std::string ExecutablePath() {
    std::vector<char> buffer(kPathCapacity);
    // readlink does not terminate its result, so the length n is used and one byte is held back.
    // An error gives an empty path, which the caller reports as "Unknown".
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    // The kernel appends " (deleted)" when the running file has been removed or replaced. It is
    // cut so that the report shows the path alone.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::string ProgramName(const std::string& exe) {
    if (exe.empty())
        return "Unknown";
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, keeping the whole string.
    // "/opt/app/tool.bin" gives "tool". A leading dot, as in ".tool", is kept.
    std::string name = exe.substr(exe.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name.empty() ? "Unknown" : name;
}

const passwd* OwnAccount(passwd& record, std::vector<char>& storage) {
    passwd* result = nullptr;
    storage.resize(16384);
    // A failed call or no entry for this user gives null, and the caller falls back to $USER.
    if (::getpwuid_r(::geteuid(), &record, storage.data(), storage.size(), &result) != 0)
        return nullptr;
    return result;
}

std::string OsReleaseName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        char text[8192];
        if (ReadSmallFile(file, text, sizeof text) <= 0)
            continue;
        std::string all(text);
        // PRETTY_NAME is sought through the whole file before NAME. A value in matching quotes is
        // unquoted. An empty value keeps the search going.
        for (const char* key : {"PRETTY_NAME=", "NAME="}) {
            std::size_t at = 0;
            while (at < all.size()) {
                const std::size_t end = all.find('\n', at);
                std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
                at = end == std::string::npos ? all.size() : end + 1;
                if (line.rfind(key, 0) != 0)
                    continue;
                std::string value = line.substr(std::string(key).size());
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                if (!value.empty())
                    return value;
            }
        }
    }
    return {};
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindSender(const std::string& exe, const char* senderName) {
    if (!exe.empty()) {
        const std::string beside = exe.substr(0, exe.rfind('/') + 1) + senderName;
        if (IsExecutableFile(beside))
            return beside;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t at = 0;
    // The <= lets the segment after the last ':' be read, and at = size + 1 ends the loop. For
    // PATH "/usr/bin::bin", only /usr/bin is tried. An unset PATH is one empty segment.
    while (at <= dirs.size()) {
        const std::size_t end = dirs.find(':', at);
        const std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? dirs.size() + 1 : end + 1;
        if (dir.empty() || dir.front() != '/')
            continue; // a relative PATH entry would depend on the current folder at the crash
        const std::string candidate = dir + "/" + senderName;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

int ProcessorType() {
#if defined(__x86_64__)
    return 8664;
#elif defined(__i386__)
    return 586;
#elif defined(__aarch64__)
    return 183; // the ELF machine number
#else
    return 0;
#endif
}

} // namespace

void GatherEnvironment(Environment& env, const char* senderName, const char* programName) {
    const std::string exe = ExecutablePath();
    Set(env.executablePath, sizeof env.executablePath, exe.empty() ? "Unknown" : exe);
    Set(env.programName, sizeof env.programName,
        programName && *programName ? std::string(programName) : ProgramName(exe));

    passwd record{};
    std::vector<char> storage;
    const passwd* account = OwnAccount(record, storage);
    std::string user = account && account->pw_name ? account->pw_name : "";
    if (user.empty() && std::getenv("USER"))
        user = std::getenv("USER");
    Set(env.userName, sizeof env.userName, user.empty() ? "Unknown" : user);

    utsname names{};
    const bool haveUname = ::uname(&names) == 0;
    std::string os = OsReleaseName();
    if (os.empty())
        os = haveUname ? names.sysname : "Linux";
    Set(env.osName, sizeof env.osName, os);
    Set(env.osVersion, sizeof env.osVersion, haveUname ? names.release : "");
    Set(env.osBuild, sizeof env.osBuild, haveUname ? names.version : "");

    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, and the report then says 1 processor.
    env.processors = cpus > 0 ? static_cast<int>(cpus) : 1;
    env.processorType = ProcessorType();

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The offset of this moment. If localtime_r fails, the report's times are UTC.
    env.utcOffsetSeconds = ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    // The XDG data home, as the rest of the program finds it.
    std::string dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An XDG_DATA_HOME that is not absolute is ignored. HOME is used next, then the account's home
    // folder, then /tmp.
    if (xdg && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir =
            home && home[0] == '/' ? home : (account && account->pw_dir ? account->pw_dir : "/tmp");
        dataHome = homeDir + "/.local/share";
    }
    // Dropping trailing slashes gives single separators in the joins below. A lone "/" stays.
    while (dataHome.size() > 1 && dataHome.back() == '/')
        dataHome.pop_back();
    const std::string folder = dataHome + "/" + env.programName + ".INI/";
    const std::string report = folder + "ERRORLOG.TXT";
    // A path too long for its buffer would be cut into another path: leave it empty instead.
    Set(env.dataHome, sizeof env.dataHome, report.size() < kPathCapacity ? dataHome : "");
    Set(env.reportFolder, sizeof env.reportFolder, report.size() < kPathCapacity ? folder : "");
    Set(env.reportPath, sizeof env.reportPath, report.size() < kPathCapacity ? report : "");

    const std::string sender = FindSender(exe, senderName);
    Set(env.senderPath, sizeof env.senderPath, sender.size() < kPathCapacity ? sender : "");

    // Stays open for the life of the process, and ReadOwnMemory reads through it. O_CLOEXEC keeps
    // child processes from inheriting it. If opening fails, -1 makes every such read fail.
    env.memFd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
}

} // namespace crash
