// Full screen read back and put into the window by the X server, on an X server of the test's
// own (Xvfb with Mesa's software renderer, no window manager), the screen read with xwd: the
// picture in its area with black bars, as the texture path shows it on the offscreen driver.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/test_hooks.h"
#include "platform/display.h"
#include "support/player_process.h"
#include "support/scoped_env.h"
#include "support/test_files.h"
#include "support/xwd_dump.h"

namespace player {
namespace {

using test::CommandOutput;
using test::runCommand;
using test::XwdDump;

// Xvfb's only mode is its screen's size: a 640 x 400 picture full screen on 1024 x 768 is
// scaled into the 1024 x 640 area from row 64, bars of 64 rows above and below.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr PictureArea kArea{0, 64, 1024, 640};

// What the show draws: grey everywhere, the picture's left half red, its top row blue.
void drawPicture(int width, int height) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width / 2, height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, height - 1, width, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// A pixel of the screen that must have a colour, x and y from the screen's top-left.
struct Probe {
    const char* what;
    int x, y;
    uint32_t rgb;
};

// The picture as drawPicture() draws it, shown over kArea. `sharp`: drawn at the area's size,
// so its top row is one screen row high.
std::vector<Probe> pictureProbes(bool sharp) {
    std::vector<Probe> probes = {
        {"bar above", 512, 7, 0x000000},           {"bar above, last row", 512, 63, 0x000000},
        {"bar below, first row", 512, 704, 0x000000}, {"bar below", 512, 757, 0x000000},
        {"left half", 100, 467, 0xFF0000},         {"right half", 900, 467, 0x808080},
        {"left edge", 0, 467, 0xFF0000},           {"right edge", 1023, 467, 0x808080},
        {"bottom row", 900, 703, 0x808080},        {"top row", 900, 64, 0x0000FF},
    };
    if (sharp) probes.push_back({"below the top row", 900, 65, 0x808080});
    return probes;
}

std::string mismatches(const XwdDump& screen, const std::vector<Probe>& probes) {
    std::ostringstream out;
    if (screen.width != kScreenWidth || screen.height != kScreenHeight) {
        out << "screen " << screen.width << "x" << screen.height;
        return out.str();
    }
    for (const Probe& p : probes) {
        const uint32_t seen = screen.at(p.x, p.y);
        if (seen != p.rgb) {
            out << p.what << " (" << p.x << ", " << p.y << "): " << std::hex << seen << " instead of " << p.rgb
                << std::dec << "; ";
        }
    }
    return out.str();
}

// An X server of its own for each test; -noreset keeps it from resetting (and refusing
// connections for a moment) whenever its last client leaves, as between two windows.
class ReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        if (runCommand("command -v Xvfb && command -v xwd").status != 0) GTEST_SKIP() << "Xvfb or xwd is not installed";
        const std::filesystem::path number = dir_ / "display";
        const CommandOutput started = runCommand("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>'" +
                                                 number.string() + "' >/dev/null 2>&1 & echo $!");
        server_ = std::atoi(started.out.c_str());
        ASSERT_GT(server_, 0) << "Xvfb did not start";
        std::string display;
        for (int i = 0; i < 200 && display.empty(); ++i) {
            std::ifstream(number) >> display;
            if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not tell its display";
        display_ = ":" + display;
        displayEnv_.emplace("DISPLAY", display_.c_str());
    }

    void TearDown() override {
        window.close();
        if (server_ > 0) kill(server_, SIGTERM);
    }

    void open(bool sharp) {
        DisplaySettings settings{"3DS Player", 640, 400, true};
        settings.sharp = sharp;
        ASSERT_TRUE(window.open(settings)) << displayFailureMessage(window.failure());
    }

    XwdDump screen() {
        XwdDump dump;
        const std::filesystem::path file = dir_ / "screen.xwd";
        if (runCommand("xwd -root -silent -display " + display_ + " >'" + file.string() + "'").status != 0) return dump;
        std::string error;
        if (!test::readXwdDump(test::readFileBytes(file), dump, error)) dump = {};
        return dump;
    }

    // Draws and presents frames until the screen passes `check` (returns "" then) or five
    // seconds pass; returns the last complaint. The window system maps and sizes the window
    // on its own time.
    std::string presentUntil(const std::function<std::string(const XwdDump&)>& check) {
        std::string complaint = "nothing presented";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            window.pump();
            drawPicture(window.renderWidth(), window.renderHeight());
            window.swapBuffers();
            complaint = check(screen());
            if (complaint.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return complaint;
    }

    test::TempDir dir_;
    test::ScopedEnv driver_{"SDL_VIDEODRIVER", "x11"};
    test::ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
    std::optional<test::ScopedEnv> displayEnv_;
    std::string display_;
    pid_t server_ = 0;
    DisplayWindow window;
};

TEST_F(ReadBack, ScaledPictureIsPutIntoItsAreaWithBlackBars) {
    for (const bool sharp : {false, true}) {
        SCOPED_TRACE(sharp ? "sharp" : "scaled");
        open(sharp);
        ASSERT_TRUE(window.scaled());
        ASSERT_TRUE(window.presentsByReadBack());
        EXPECT_FALSE(window.modeSwitched());
        EXPECT_EQ(window.clientWidth(), kScreenWidth);
        EXPECT_EQ(window.clientHeight(), kScreenHeight);
        EXPECT_EQ(window.pictureArea(), kArea);
        const int renderWidth = sharp ? 1024 : 640, renderHeight = sharp ? 640 : 400;
        EXPECT_EQ(window.renderWidth(), renderWidth);
        EXPECT_EQ(window.renderHeight(), renderHeight);
        // No swap waits for the display: the frames are paced by the clock.
        EXPECT_EQ(window.swapSync(), SwapSync::Off);
        // The show draws on a drawable of the picture's size: nothing to keep its clears from.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], renderWidth);
        EXPECT_EQ(viewport[3], renderHeight);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

        EXPECT_EQ(presentUntil([&](const XwdDump& s) { return mismatches(s, pictureProbes(sharp)); }), "");

        // The read-back leaves the show's pixel state and context as they were.
        void* context = desktop_hooks::currentGlContext();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 7);
        glPixelStorei(GL_PACK_SKIP_ROWS, 3);
        glReadBuffer(GL_FRONT);
        window.swapBuffers();
        GLint alignment = 0, rowLength = 0, skipRows = 0, readBuffer = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        EXPECT_EQ(alignment, 1);
        EXPECT_EQ(rowLength, 7);
        EXPECT_EQ(skipRows, 3);
        EXPECT_EQ(readBuffer, GL_FRONT);
        EXPECT_EQ(desktop_hooks::currentGlContext(), context);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        window.close();
    }
}

// Without a compositor a window that covered the bars leaves its pixels there when it goes;
// only the picture is sent with every frame, so the bars are sent again after the expose.
TEST_F(ReadBack, BarsComeBackAfterAWindowCoveredThem) {
    const CommandOutput xlogo = runCommand("command -v xlogo");
    if (xlogo.status != 0) GTEST_SKIP() << "xlogo is not installed";
    open(false);
    ASSERT_TRUE(window.presentsByReadBack());
    ASSERT_EQ(presentUntil([](const XwdDump& s) { return mismatches(s, pictureProbes(false)); }), "");

    // A window over the bar above the picture (xlogo draws its logo on white).
    test::PlayerProcess cover(xlogo.out.substr(0, xlogo.out.find('\n')), {"-display", display_, "-geometry", "300x40+100+10"});
    const auto litInCover = [](const XwdDump& s) {
        int lit = 0;
        for (int y = 10; y < 50; ++y)
            for (int x = 100; x < 400; ++x) lit += s.at(x, y) != 0x000000 ? 1 : 0;
        return lit;
    };
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        const XwdDump s = screen();
        shown = s.width == kScreenWidth && litInCover(s) > 0;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown) << "xlogo did not show over the bar";
    cover.signal(SIGTERM);
    cover.wait();

    EXPECT_EQ(presentUntil([&](const XwdDump& s) {
                  const int lit = litInCover(s);
                  return lit == 0 ? mismatches(s, pictureProbes(false))
                                  : std::to_string(lit) + " pixels of the bar are not black";
              }),
              "");
}

// Back in a window the context draws on the window and swaps again, the same context. (Full
// screen again needs a window manager to take the window's new state: the desktop test
// toggle-scaled switches back and forth under openbox.)
TEST_F(ReadBack, BackInAWindowTheContextDrawsOnTheWindowAgain) {
    open(false);
    ASSERT_TRUE(window.presentsByReadBack());
    void* context = desktop_hooks::currentGlContext();
    ASSERT_NE(context, nullptr);

    ASSERT_TRUE(window.setFullscreen(false));
    EXPECT_FALSE(window.presentsByReadBack());
    EXPECT_FALSE(window.scaled());
    EXPECT_EQ(desktop_hooks::currentGlContext(), context);
    // The window's client area, 640 x 480, shows the picture as drawn at the window's size:
    // the left half red, the right half grey, the top row blue.
    const auto windowShown = [](const XwdDump& s) -> std::string {
        if (s.width != kScreenWidth) return "no screen";
        int red = 0, grey = 0;
        for (uint32_t rgb : s.pixels) {
            red += rgb == 0xFF0000 ? 1 : 0;
            grey += rgb == 0x808080 ? 1 : 0;
        }
        if (red == 320 * 479 && grey == 320 * 479) return "";
        return "red " + std::to_string(red) + ", grey " + std::to_string(grey) + " pixels";
    };
    EXPECT_EQ(presentUntil(windowShown), "");
}

}  // namespace
}  // namespace player
