// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Work the first window needs in its first milliseconds, begun on helper
// threads while the window thread goes on: the font configuration (read
// from many files, and needed by the first text measured) during the
// creation of the application object, and the session bus connection
// (needed by the desktop's colour preference) while the settings load.
// Both are caches their owners fill once: the window thread's own use
// waits for the helper's work, or does it itself when none ran.
#include <thread>

namespace tallux {

class StartWarmUp {
public:
    // Joins the helpers when it goes.
    class Helpers {
    public:
        explicit Helpers(StartWarmUp& warmUp) : m_warmUp(warmUp) {}
        ~Helpers() { m_warmUp.join(); }
        Helpers(const Helpers&) = delete;
        Helpers& operator=(const Helpers&) = delete;

    private:
        StartWarmUp& m_warmUp;
    };

    StartWarmUp(); // before the application object: the fonts
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp&) = delete;
    StartWarmUp& operator=(const StartWarmUp&) = delete;

    // Right after the application object exists: the session bus. The
    // helpers must end before the application object does, since its font
    // database destroys the font configuration a helper may still be
    // reading, and its bus connections go with it: keep what this returns
    // after the application object, so that it goes first.
    [[nodiscard]] Helpers applicationCreated();

    void join();

private:
    std::thread m_fonts;
    std::thread m_bus;
};

} // namespace tallux
