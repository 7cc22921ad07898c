// Screen capture into PNG files at the screen's size and super-sized, and
// its two failure texts.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/CapturedImagePNG.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
// One list shared by the device, the loop steps and the hooks, so it shows the order in which they
// ran relative to each other. SetUp empties it for each test.
std::vector<std::string> g_CaptureTrace;

// Reads back (x, y, read number) for every pixel, bottom row first.
class CaptureDevice : public RecordingGfxDevice
{
public:
    // The call is traced before the failure check, so refused reads are counted too. A failing
    // read leaves the buffer untouched.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        g_CaptureTrace.push_back("read " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                                 " " + std::to_string(height));
        if (fail)
            return false;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                // Four bytes a pixel with no padding between rows: on the 4 x 3 screen, column 3
                // of row 2 starts at (2 * 4 + 3) * 4 = 44, the last pixel of 48 bytes.
                uint8_t* pixel = rgba32 + (static_cast<size_t>(row) * width + column) * 4;
                pixel[0] = static_cast<uint8_t>(column);
                pixel[1] = static_cast<uint8_t>(row);
                // The read number in blue tells later which tile a pixel of the finished image
                // came from.
                pixel[2] = static_cast<uint8_t>(reads);
                pixel[3] = 255;
            }
        // Only a read that succeeded advances the number, so the four tiles of a capture by two
        // carry 0 to 3.
        ++reads;
        return true;
    }
    void SetSRGBWrite(bool enable) override
    {
        g_CaptureTrace.push_back(std::string("sRGB ") + (enable ? "1" : "0"));
        RecordingGfxDevice::SetSRGBWrite(enable);
    }
    bool fail = false;
    int reads = 0;
};

// Width and height differ, so a swap of the two shows in the sizes, the offsets and the trace.
class SmallScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 4; }
    int GetHeight() const override { return 3; }
};

// A width and height of 0 mean that the file could not be read. At checks no bounds, so tests
// assert the size before they look at a pixel.
struct PNGPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Uses libpng's simplified reader in its two steps: the header gives the size, then the pixels are
// decoded into a buffer made to fit. A missing or broken file gives a picture of size 0 rather
// than a test failure here.
PNGPixels ReadPNG(const std::string& path)
{
    png_image image;
    // libpng expects the structure zeroed, with only the version filled in, before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    PNGPixels pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    // Must be set before PNG_IMAGE_SIZE, which depends on the format. RGB drops the alpha and
    // gives the three bytes a pixel that At counts on.
    image.format = PNG_FORMAT_RGB;
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr))
    {
        // The size is taken over only after the decoding succeeded, so a file that breaks off half
        // way also reads as 0 x 0.
        pixels.width = static_cast<int>(image.width);
        pixels.height = static_cast<int>(image.height);
    }
    return pixels;
}

class ScreenCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_CaptureTrace.clear();
        // As the texture library installs it when its classes register.
        SetCapturedImagePNGWriter(&WriteCapturedImageAsPNG);
        // The screen manager in place is kept, as the fixture's own one dies with the test and
        // must not stay installed.
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Comes first, so that a save still under way ends before the device and screen are taken
        // away and the folder is destroyed with the fixture.
        WaitForScreenCaptureSave();
        SetGfxDevice(nullptr);
        SetScreenManager(m_PreviousScreen);
        // The steps and hooks are global. Without this reset a later test would still call the
        // lambdas of the super-sized one.
        GetPlayerLoopSteps() = PlayerLoopSteps();
        for (int i = 0; i < kPlayerLoopHookCount; ++i)
            SetPlayerLoopHook(i, nullptr);
    }
    // Runs one capture from request to file: the request is used up by the capture itself, while
    // the file may be read only after the wait for the save. The factor is part of the file name,
    // so captures of different factors do not overwrite each other.
    PNGPixels Capture(int superSize)
    {
        const std::string path = m_Folder / ("shot" + std::to_string(superSize) + ".png");
        RequestScreenCapture(path, superSize);
        EXPECT_TRUE(IsScreenCaptureRequested());
        CaptureScreenIfRequested();
        EXPECT_FALSE(IsScreenCaptureRequested());
        WaitForScreenCaptureSave();
        return ReadPNG(path);
    }

    TemporaryFolder m_Folder{"kovex-capture"};
    CaptureDevice m_Device;
    SmallScreen m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
};
}

TEST_F(ScreenCaptureTest, FactorsBelowTwoCaptureTheScreenAtItsOwnSize)
{
    for (int factor : {0, 1})
    {
        SCOPED_TRACE(factor);
        const PNGPixels png = Capture(factor);
        // Stops the test when no file came out, since At would then index an empty vector.
        ASSERT_EQ(png.width, 4);
        ASSERT_EQ(png.height, 3);
        // The file's top row is the last row the device read.
        EXPECT_EQ(png.At(0, 0)[0], 0);
        // The device numbers rows from the bottom, so the file's first row carries 2 (height 3
        // minus 1) and its last row 0.
        EXPECT_EQ(png.At(0, 0)[1], 2);
        EXPECT_EQ(png.At(3, 2)[0], 3);
        EXPECT_EQ(png.At(3, 2)[1], 0);
    }
    // Each factor costs a single read of the whole screen; no other traced step, such as a switch
    // of sRGB writing, takes place.
    EXPECT_EQ(g_CaptureTrace, (std::vector<std::string>{"read 0 0 4 3", "read 0 0 4 3"}));
}

TEST_F(ScreenCaptureTest, FactorTwoRendersFourOffsetTilesAndInterleavesThem)
{
    // Static because the lambda that fills it captures nothing. It outlives the test for the same
    // reason, hence the clear.
    static std::vector<std::pair<float, float>> s_Offsets;
    s_Offsets.clear();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.sharpenTextures = [](int factor) { g_CaptureTrace.push_back("sharpen " + std::to_string(factor)); };
    steps.restoreTextures = [] { g_CaptureTrace.push_back("restore textures"); };
    steps.offsetCameraProjections = [](float x, float y) { s_Offsets.push_back({x, y}); };
    steps.restoreCameraProjections = [] { g_CaptureTrace.push_back("restore cameras"); };
    steps.renderCameras = [](int display) { g_CaptureTrace.push_back("cameras " + std::to_string(display)); };
    SetPlayerLoopHook(kUIBatchSyncHook, [](int) { g_CaptureTrace.push_back("hook 15"); });
    SetPlayerLoopHook(kUIWillRenderCanvasesHook, [](int) { g_CaptureTrace.push_back("hook 16"); });
    SetPlayerLoopHook(kUIBeforeRenderJobsHook, [](int) { g_CaptureTrace.push_back("hook 12"); });
    SetPlayerLoopHook(kIMGUIRedrawHook, [](int d) { g_CaptureTrace.push_back("hook 42 " + std::to_string(d)); });
    SetPlayerLoopHook(kUIDisplayHook, [](int d) { g_CaptureTrace.push_back("hook 13 " + std::to_string(d)); });
    // Starting with sRGB writing on makes the final "sRGB 1" a return to the state before the
    // capture. This call leaves a trace line of its own, which the clear below removes.
    m_Device.SetSRGBWrite(true);
    g_CaptureTrace.clear();

    const PNGPixels png = Capture(2);
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 6);

    // One tile's order, then the restore.
    const std::vector<std::string> tile = {"hook 15",   "hook 16", "hook 12",   "cameras 0",   "sRGB 0",
                                           "hook 42 0", "sRGB 1",  "hook 13 0", "read 0 0 4 3"};
    // One sharpening, four tiles of nine entries and three restores make 40. The assertion also
    // keeps the iterator sums below inside the list.
    ASSERT_EQ(g_CaptureTrace.size(), 1 + 4 * tile.size() + 3);
    EXPECT_EQ(g_CaptureTrace.front(), "sharpen 2");
    EXPECT_EQ(std::vector<std::string>(g_CaptureTrace.begin() + 1, g_CaptureTrace.begin() + 1 + tile.size()), tile);
    EXPECT_EQ(std::vector<std::string>(g_CaptureTrace.end() - 3, g_CaptureTrace.end()),
              (std::vector<std::string>{"restore textures", "restore cameras", "sRGB 1"}));

    // Tiles row by row; the column moves the cameras across by half a pixel
    // (of 4), the row up (of 3).
    const std::vector<std::pair<float, float>> offsets = {
        {-0.25f, -1.0f / 3.0f}, {0.0f, -1.0f / 3.0f}, {-0.25f, 0.0f}, {0.0f, 0.0f}};
    // Neighbouring tiles lie 1/4 apart in x and 1/3 in y, which is half of 2/4 and half of 2/3:
    // half a pixel in a range two units wide.
    ASSERT_EQ(s_Offsets.size(), offsets.size());
    for (size_t k = 0; k < offsets.size(); ++k)
    {
        EXPECT_FLOAT_EQ(s_Offsets[k].first, offsets[k].first) << k;
        EXPECT_FLOAT_EQ(s_Offsets[k].second, offsets[k].second) << k;
    }

    // Image pixel (x, y), bottom row 0, is tile (y % 2, x % 2)'s pixel
    // (x / 2, y / 2); the file shows the bottom row last.
    auto image = [&](int x, int y) { return png.At(x, png.height - 1 - y); };
    struct Case
    {
        int x, y;
        uint8_t tileX, tileY, read;
    };
    // For (7, 5) the tile is row 1, column 1, hence read 2 * 1 + 1 = 3, and the pixel in it is (7
    // / 2, 5 / 2) = (3, 2). For (4, 2) both remainders are 0, so it is pixel (2, 1) of read 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, // the second tile column
        {0, 1, 0, 0, 2}, {1, 1, 0, 0, 3}, {7, 5, 3, 2, 3}, {4, 2, 2, 1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(image(c.x, c.y)[0], c.tileX) << c.x << "," << c.y;
        EXPECT_EQ(image(c.x, c.y)[1], c.tileY) << c.x << "," << c.y;
        EXPECT_EQ(image(c.x, c.y)[2], c.read) << c.x << "," << c.y;
    }
}

TEST_F(ScreenCaptureTest, AFailedReadOrWriteIsReported)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    EXPECT_FALSE(IsScreenCaptureRequested());
    CaptureScreenIfRequested();
    EXPECT_TRUE(g_CaptureTrace.empty()) << "no request, no read";

    // A read-back the device reports as failed (no drawable behind the
    // back buffer) stores nothing, at the screen's size and super-sized.
    m_Device.fail = true;
    for (int factor : {1, 2})
    {
        SCOPED_TRACE(factor);
        // Both factors use the same name, so a file left by either would be found.
        RequestScreenCapture(m_Folder / "never.png", factor);
        CaptureScreenIfRequested();
        WaitForScreenCaptureSave();
        // A failed capture uses up its request as well; otherwise the next frame would try it
        // again.
        EXPECT_FALSE(IsScreenCaptureRequested());
        EXPECT_FALSE(std::filesystem::exists(m_Folder / "never.png"));
    }
    EXPECT_EQ(log.Count("Failed to capture screen shot"), 2u);
    // One read for factor 1 and one for factor 2. Had the super-sized capture gone on after the
    // failure, there would be five.
    EXPECT_EQ(std::count(g_CaptureTrace.begin(), g_CaptureTrace.end(), "read 0 0 4 3"), 2)
        << "the super-sized capture stops at its first failed tile";

    // With the read working again the failure moves to the file: its folder does not exist. This
    // is reported by the other text, and counted only after the wait for the save.
    m_Device.fail = false;
    RequestScreenCapture(m_Folder / "missing/folder/shot.png", 1);
    CaptureScreenIfRequested();
    WaitForScreenCaptureSave();
    EXPECT_EQ(log.Count("Failed to store screen shot"), 1u);
}

// Writes the capture in a child whose files may not grow past limit bytes:
// the disk is full for it alone. Answers whether the write reported success.
bool WriteCaptureWithRoomFor(rlim_t limit, const CapturedImage& image, const std::string& path)
{
    // The limit holds for the whole process, so it is set in a child and the test itself can go on
    // writing files.
    const pid_t child = fork();
    if (child == 0)
    {
        // By default the signal for exceeding the file size kills the process. Ignored, it lets
        // the write fail with an error that the PNG writer has to handle.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit room{limit, limit};
        setrlimit(RLIMIT_FSIZE, &room);
        // Leaves without exit handlers or destructors, which belong to the parent: the child must
        // not remove the temporary folder or flush the parent's buffered output.
        _exit(WriteCapturedImageAsPNG(image, path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as a failed write, just like one that reported failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ScreenCaptureTest, ACaptureThatRunsOutOfRoomKeepsThePreviousOne)
{
    // Noise, so that the PNG is far larger than the room left.
    CapturedImage image;
    image.width = image.height = 64;
    // A fixed start value gives the same noise, and so the same file size, in each run.
    uint32_t seed = 12345;
    for (int i = 0; i < 64 * 64 * 4; ++i)
    {
        // The unsigned product wraps by design. The top byte is used because the low bits of such
        // a generator repeat after few steps.
        seed = seed * 1664525u + 1013904223u;
        image.rgba.push_back(static_cast<uint8_t>(seed >> 24));
    }
    const std::string path = m_Folder / "shot.png";
    ASSERT_TRUE(WriteCapturedImageAsPNG(image, path));
    const uintmax_t previousSize = std::filesystem::file_size(path);
    // Makes sure that the 1024 bytes allowed below really are too few.
    ASSERT_GT(previousSize, 4096u);
    // Changes the first pixel's red, so that the replacing file can be told from the first one at
    // the end.
    image.rgba[0] ^= 0xFF;

    EXPECT_FALSE(WriteCaptureWithRoomFor(1024, image, path));
    EXPECT_EQ(std::filesystem::file_size(path), previousSize);
    EXPECT_EQ(ReadPNG(path).width, 64) << "the previous capture is whole";
    // A count of one covers both sides: the old capture is still there and nothing was added.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Folder.path()), {}), 1)
        << "no temporary is left beside it";

    // One MiB is ample for 64 * 64 * 4 = 16384 bytes of pixels, so the same call now replaces the
    // file.
    EXPECT_TRUE(WriteCaptureWithRoomFor(1 << 20, image, path));
    const PNGPixels replaced = ReadPNG(path);
    ASSERT_EQ(replaced.width, 64);
    EXPECT_EQ(replaced.At(0, 63)[0], image.rgba[0]) << "bottom row first in the capture, top row first in the file";
}

// The super-sized image must fit the device's largest texture on each side;
// a factor past that is refused before anything is allocated or rendered.
TEST_F(ScreenCaptureTest, ASuperSizeBeyondTheLargestTextureIsRefused)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const int previousLimit = caps.maxTextureSize;
    caps.maxTextureSize = 16; // the 4 x 3 screen: factors up to 4
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // The first is just over the limit, as 5 * 4 = 20. The last overflows an int when multiplied
    // by the width; wrapped round it would give -4, which a plain comparison with 16 would let
    // pass.
    for (int factor : {5, 60000, 2147483647})
    {
        SCOPED_TRACE(factor);
        const std::string path = m_Folder / ("huge" + std::to_string(factor) + ".png");
        RequestScreenCapture(path, factor);
        CaptureScreenIfRequested();
        WaitForScreenCaptureSave();
        EXPECT_FALSE(IsScreenCaptureRequested());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(g_CaptureTrace.empty()) << "nothing read back";
    // Each refusal logs two texts: the reason, then the general failure.
    EXPECT_EQ(log.Count("is too large"), 3u);
    EXPECT_EQ(log.Count("Failed to capture screen shot"), 3u);

    // 4 * 4 = 16 meets the limit exactly, so the limit itself is still allowed.
    const PNGPixels fits = Capture(4);
    EXPECT_EQ(fits.width, 16);
    EXPECT_EQ(fits.height, 12);
    caps.maxTextureSize = previousLimit;
}
