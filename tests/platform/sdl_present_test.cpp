// The SDL backend's present on a private Xvfb at the scale given as --scale=N: a frame with a few rows changed is
// scaled and sent in those rows alone, and the window still shows the whole frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "private_xvfb.h"
#include "sdl_test_input.h"

// Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int scale = 1;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kMainX = 10, kMainY = 20, kMainWidth = 60;
constexpr SurfaceFrame kMainFrame = {-1, false, true, true, false};
// The main window's height that makes the backend take the scale: it fits that many times into two thirds of the
// screen's height, and no more.
int MainHeightForScale() { return scale == 1 ? 500 : scale == 2 ? 300 : 200; }

std::vector<std::uint32_t> Pattern(int width, int height, std::uint32_t salt) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back((0x203040u + static_cast<std::uint32_t>(x * 3 + (y << 9)) * 2654435761u + salt) &
                             0xFFFFFFu);
    return pixels;
}

// The frame with rows [first, last) drawn anew.
std::vector<std::uint32_t> WithRowsChanged(std::vector<std::uint32_t> frame, int width, int first, int last) {
    for (int y = first; y < last; ++y)
        for (int x = 0; x < width; ++x) frame[static_cast<std::size_t>(y * width + x)] ^= 0x5A5A5Au;
    return frame;
}

constexpr std::uint32_t kMarker = 0xFF00FF;

class SdlPresent : public testing::Test {
protected:
    static void SetUpTestSuite() {
        skipReason = StartPrivateXvfb(kScreenWidth, kScreenHeight);
        if (!skipReason.empty()) return;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(BackendStart());
        mainSurface = BackendCreateSurface(kMainWidth, MainHeightForScale(), kMainX, kMainY, "Main", kMainFrame);
        ASSERT_GE(mainSurface, 0);
        BackendShowSurface(mainSurface, true);
    }

    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        int width = 0, height = 0;
        BackendWorkArea(&width, &height);
        ASSERT_EQ(width, kScreenWidth / scale) << "the backend took another scale than " << scale;
        BackendEvent event;
        while (BackendPollEvent(&event)) {}
    }

    // Paints the marker into SDL's own surface of the window, what the backend draws into before it sends the
    // pixels, without sending it: it shows only where a present sends rows it did not draw, and stays only where a
    // present draws nothing.
    static void MarkWindowSurface() { ASSERT_TRUE(SdlTestFillWindowSurface("Main", kMarker)); }

    // The window's surface, row by row, as 0x00RRGGBB.
    static std::vector<std::uint32_t> WindowSurfacePixels() { return SdlTestWindowSurfacePixels("Main"); }

    // The main window on the screen, row by row, as 0x00RRGGBB.
    static std::vector<std::uint32_t> ScreenPixels() {
        const int width = kMainWidth * scale, height = MainHeightForScale() * scale;
        XSync(display, False);
        XImage* image = XGetImage(display, DefaultRootWindow(display), kMainX * scale, kMainY * scale,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        if (image == nullptr) return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }

    // Checks a scaled picture against the frame: every pixel a scale x scale square, but in rows of the frame
    // outside [first, last), which must hold the marker instead (all of them, when first == last).
    static void ExpectScaled(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& frame,
                             int first, int last, const char* what) {
        const int width = kMainWidth * scale, height = MainHeightForScale() * scale;
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) << what;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            const bool drawn = y / scale >= first && y / scale < last;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t expected =
                    drawn ? frame[static_cast<std::size_t>(y / scale * kMainWidth + x / scale)] : kMarker;
                const std::uint32_t got = shown[static_cast<std::size_t>(y * width + x)];
                if (got != expected && wrong++ < 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " (frame row " << y / scale
                                  << "): expected " << std::hex << expected << ", got " << got;
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": pixels that differ";
    }

    static std::string skipReason;
    static Display* display;
    static int mainSurface;
};

std::string SdlPresent::skipReason;
Display* SdlPresent::display = nullptr;
int SdlPresent::mainSurface = -1;

TEST_F(SdlPresent, AFewChangedRowsAreTheOnlyOnesScaledAndSentAndTheWindowShowsTheWholeFrame) {
    const int height = MainHeightForScale();
    const std::vector<std::uint32_t> frame = Pattern(kMainWidth, height, 0);
    BackendPresentSurface(mainSurface, frame.data(), kMainWidth, height);
    ExpectScaled(ScreenPixels(), frame, 0, height, "the first frame on the screen");

    // The rows [first, last) are drawn: those changed, and with two changed rows apart, the rows between them.
    struct Case {
        const char* name;
        int first, last;
        bool onlyTheEndsChange;
    };
    const Case cases[] = {
        {"rows in the middle", 37, 41, false},
        {"the top row", 0, 1, false},
        {"the bottom rows", height - 3, height, false},
        {"two rows apart", 10, 30, true},
    };
    std::vector<std::uint32_t> shown = frame;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        shown = WithRowsChanged(shown, kMainWidth, test.first, test.last);
        if (test.onlyTheEndsChange) shown = WithRowsChanged(shown, kMainWidth, test.first + 1, test.last - 1);
        MarkWindowSurface();
        BackendPresentSurface(mainSurface, shown.data(), kMainWidth, height);
        ExpectScaled(WindowSurfacePixels(), shown, test.first, test.last, "the window's surface");
        // Had the present sent any row it did not draw, the marker would show there.
        ExpectScaled(ScreenPixels(), shown, 0, height, "the screen");
    }
}

TEST_F(SdlPresent, AFrameThatChangesNothingIsNeitherCopiedNorSent) {
    const int height = MainHeightForScale();
    const std::vector<std::uint32_t> frame = Pattern(kMainWidth, height, 7);
    BackendPresentSurface(mainSurface, frame.data(), kMainWidth, height);
    MarkWindowSurface();
    BackendPresentSurface(mainSurface, frame.data(), kMainWidth, height);
    ExpectScaled(WindowSurfacePixels(), frame, 0, 0, "the window's surface");
    ExpectScaled(ScreenPixels(), frame, 0, height, "the screen");
}

}  // namespace

// The scale comes after Google Test's own flags: --scale=1, 2 or 3.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int index = 1; index < argc; ++index)
        if (std::strncmp(argv[index], "--scale=", 8) == 0) scale = std::atoi(argv[index] + 8);
    if (scale < 1 || scale > 3) {
        std::fprintf(stderr, "usage: %s --scale=1|2|3 [Google Test flags]\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
