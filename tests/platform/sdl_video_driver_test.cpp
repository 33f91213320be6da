// Keeping SDL off an unfit Wayland compositor: the driver lists SDL is left with, and what the probe makes of a
// compositor offering a chosen few globals; and which drivers SDL came up on count as showing nothing.
#include "sdl/sdl_video_driver.h"

#include <gtest/gtest.h>
#include <wayland-server.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(VideoDriverList, WaylandIsTakenOutAsSdlMatchesItAndTheRestKeepTheirOrder) {
    struct Case {
        const char* drivers;
        bool namesWayland;
        const char* without;
    };
    const Case cases[] = {
        {"wayland", true, ""},
        {"x11,wayland", true, "x11"},
        {"WAYLAND,x11", true, "x11"},
        {",wayland,,x11,KMSDRM", true, "x11,KMSDRM"},
        // SDL matches whole entries and trims nothing: these never reach its Wayland driver.
        {" wayland", false, " wayland"},
        {"way,waylands", false, "way,waylands"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoDriversNameWayland(c.drivers), c.namesWayland) << "drivers \"" << c.drivers << "\"";
        EXPECT_EQ(VideoDriversWithoutWayland(c.drivers), c.without) << "drivers \"" << c.drivers << "\"";
    }
}

TEST(VideoDriverList, OnlyADriverShowingNothingThatThePlayerDidNotNameIsAFallBack) {
    struct Case {
        const char* chosen;
        const char* asked;  // SDL_VIDEODRIVER, "" when unset
        bool fellBack;
    };
    const Case cases[] = {
        {"offscreen", "", true},
        {"dummy", "", true},
        {"evdev", "", true},
        {"offscreen", "x11,wayland", true},
        {"offscreen", "offscreen", false},
        {"offscreen", "x11,OFFSCREEN", false},
        {"dummy", "dummy", false},
        {"offscreen", "dummy", true},
        // SDL matches whole entries: " offscreen" never chose it.
        {"offscreen", " offscreen", true},
        {"x11", "", false},
        {"wayland", "", false},
        {"KMSDRM", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FellBackToAnUnseenDriver(c.chosen, c.asked), c.fellBack)
            << "chosen " << c.chosen << ", SDL_VIDEODRIVER \"" << c.asked << "\": expected "
            << (c.fellBack ? "a fall-back" : "the player's choice or a display");
    }
}

void BindNothing(wl_client* /*client*/, void* /*data*/, std::uint32_t /*version*/, std::uint32_t /*id*/) {}

// Only its name matters: the probe lists globals and binds none.
const wl_interface kWindowManagerBase = {"xdg_wm_base", 1, 0, nullptr, 0, nullptr};

// A compositor on a private socket that offers the given globals and nothing else, served on a thread of its own.
struct FakeCompositor {
    wl_display* display = wl_display_create();
    std::atomic<bool> stop{false};
    std::thread server;

    FakeCompositor(const char* socket, bool seat, bool windowManagerBase) {
        if (seat) {
            wl_global_create(display, &wl_seat_interface, 1, nullptr, BindNothing);
        }
        if (windowManagerBase) {
            wl_global_create(display, &kWindowManagerBase, 1, nullptr, BindNothing);
        }
        if (wl_display_add_socket(display, socket) != 0) {
            ADD_FAILURE() << "cannot open the socket " << socket;
        }
        server = std::thread([this] {
            wl_event_loop* loop = wl_display_get_event_loop(display);
            while (!stop) {
                wl_event_loop_dispatch(loop, 20);
                wl_display_flush_clients(display);
            }
        });
    }
    ~FakeCompositor() {
        stop = true;
        server.join();
        // The probe's hang-up may not have been read yet; its client goes with the compositor.
        wl_display_destroy_clients(display);
        wl_display_destroy(display);
    }
};

class WaylandProbe : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/gravola-wayland-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime = folder;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-probe", 1);
    }
    void TearDown() override { std::system(("rm -rf " + runtime).c_str()); }
    std::string runtime;
};

TEST_F(WaylandProbe, ACompositorIsUnfitWithoutASeatOrDesktopWindows) {
    struct Case {
        bool seat;
        bool windowManagerBase;
        const char* reasonHolds;  // nullptr: fit
    };
    const Case cases[] = {
        {true, true, nullptr},
        {false, true, "no seat"},
        {true, false, "xdg_wm_base"},
        {false, false, "no seat"},
    };
    for (const Case& c : cases) {
        FakeCompositor compositor("wayland-probe", c.seat, c.windowManagerBase);
        const char* reason = WaylandCompositorUnfitForSdl();
        const std::string what =
            std::string("seat ") + (c.seat ? "yes" : "no") + ", xdg_wm_base " + (c.windowManagerBase ? "yes" : "no");
        if (c.reasonHolds == nullptr) {
            EXPECT_EQ(reason, nullptr) << what << ": expected fit, got \"" << reason << "\"";
        } else {
            ASSERT_NE(reason, nullptr) << what << ": expected unfit, got fit";
            EXPECT_NE(std::string(reason).find(c.reasonHolds), std::string::npos)
                << what << ": expected a reason naming \"" << c.reasonHolds << "\", got \"" << reason << "\"";
        }
    }
}

TEST_F(WaylandProbe, NoCompositorToConnectToLeavesTheChoiceToSdl) {
    EXPECT_EQ(WaylandCompositorUnfitForSdl(), nullptr);
}

}  // namespace
