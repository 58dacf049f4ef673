// trovik-cli: the command-line front end of Trovik DVD Creator Pro.
//
// This program answers --help itself and hands everything else, in the same process, to
// trovik-cli-run: that program carries Qt, the conversion engine and the media libraries
// it is built on, whose loading is most of a command's start-up and is not needed to print
// the usage. It links no library of its own, so it starts at once.
#include "cli/CliUsageText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The commands' program, beside this one (in the build tree and when installed).
std::string CommandsProgram() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = ".";
    if (n > 0) {
        self[n] = '\0';
        dir.assign(self);
        dir.erase(dir.find_last_of('/'));
    }
    return dir + "/trovik-cli-run";
}

} // namespace

int main(int argc, char** argv) {
    // The same rule as the commands' own reading of the arguments: help as the first word.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kCliUsageText, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string program = CommandsProgram();
    std::vector<char*> run{program.data()};
    for (int i = 1; i < argc; ++i)
        run.push_back(argv[i]);
    run.push_back(nullptr);
    ::execv(program.c_str(), run.data());
    std::fprintf(stderr, "trovik-cli: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1; // a failed run
}
