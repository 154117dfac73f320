// SPDX-License-Identifier: GPL-2.0-or-later
// The windows' end-to-end tests run on an X server of their own (Xvfb): the
// window system then decides positions and the keyboard focus, and what a
// window manager would read (focus hints) can be asked of it.
#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_server = -1;

// Starts Xvfb on the first free display; the display's name, empty on failure.
std::string startServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    g_server = fork();
    if (g_server == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    return number.empty() ? std::string() : ":" + number;
}

void stopServer() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
    }
}

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests")
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (listingOnly(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        const std::string display = startServer();
        if (display.empty()) {
            std::fprintf(stderr, "Xvfb did not start (scripts/bootstrap installs it)\n");
            return 1;
        }
        qputenv("DISPLAY", display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    stopServer();
    return code;
}
