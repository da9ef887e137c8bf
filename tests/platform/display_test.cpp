// The picture's rectangle, the scale, the desktop's pixels and the
// pointer's mapping, headless.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cmath>
#include <random>
#include "display.h"
#include "headless.h"

namespace {

struct fit_case {
    int w, h;
    area want;
};

TEST(DisplayTest, PictureTakesTheLargestCentredFourByThree)
{
    const fit_case cases[] = {
        {1024, 768, {0, 0, 1024, 768}},
        {1280, 720, {160, 0, 960, 720}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {2048, 1536, {0, 0, 2048, 1536}},
        {2560, 1440, {320, 0, 1920, 1440}},
        {3840, 2160, {480, 0, 2880, 2160}},
        {512, 384, {0, 0, 512, 384}},
        {1000, 2000, {0, 625, 1000, 750}},   // a monitor on its side
    };
    for (const fit_case &c : cases) {
        area a = picture_area(c.w, c.h);
        EXPECT_EQ(a.x, c.want.x) << c.w << " x " << c.h;
        EXPECT_EQ(a.y, c.want.y) << c.w << " x " << c.h;
        EXPECT_EQ(a.w, c.want.w) << c.w << " x " << c.h;
        EXPECT_EQ(a.h, c.want.h) << c.w << " x " << c.h;
    }
}

// Whole factors repeat every source pixel exactly k times, with no mixing.
TEST(DisplayTest, WholeFactorsArePixelExact)
{
    for (int k : {1, 2, 3}) {
        axis_map m = map_axis(768, 768 * k);
        for (int i = 0; i < 768 * k; i++) {
            ASSERT_EQ(m.from[i], i / k) << "factor " << k << ", pixel " << i;
            ASSERT_EQ(m.weight[i], 0) << "factor " << k << ", pixel " << i;
        }
    }
}

// How much of each source pixel an axis shows, in target pixels.
std::vector<double> coverage(const axis_map &m, int source)
{
    std::vector<double> c(source, 0);
    for (size_t i = 0; i < m.from.size(); i++) {
        c[m.from[i]] += (256 - m.weight[i]) / 256.0;
        if (m.weight[i])
            c[m.from[i] + 1] += m.weight[i] / 256.0;
    }
    return c;
}

// Up: each source pixel's share within one target pixel of the factor
// (no row doubled unevenly), and at most one mixed target pixel at each
// seam between two source pixels (crisp).  Down: no row dropped.
TEST(DisplayTest, SharpBilinearKeepsEveryPixelEvenAndCrisp)
{
    const int sizes[][2] = {{1024, 1440}, {768, 1080}, {1024, 2880}, {768, 2160}, {1024, 1280},
                            {768, 960}, {768, 720}, {1024, 960}, {768, 384}, {1024, 600}};
    for (auto sz : sizes) {
        int source = sz[0], target = sz[1];
        axis_map m = map_axis(source, target);
        double factor = double(target) / source;
        std::vector<double> c = coverage(m, source);
        std::vector<int> mixed(source, 0);
        for (int i = 0; i < target; i++) {
            ASSERT_GE(m.from[i], 0);
            ASSERT_LT(m.from[i] + (m.weight[i] ? 1 : 0), source);
            if (i) {
                ASSERT_GE(m.from[i], m.from[i - 1]) << source << " to " << target << " at " << i;
            }
            if (m.weight[i])
                mixed[m.from[i]]++;
        }
        for (int s = 0; s < source; s++) {
            EXPECT_NEAR(c[s], factor, factor > 1 ? 1.0 : 0.5) << source << " to " << target << ", pixel " << s;
            if (factor >= 1) {
                EXPECT_LE(mixed[s], 1) << source << " to " << target << ", seam after " << s;
            } else {
                EXPECT_GT(c[s], 0.2) << source << " to " << target << ", pixel " << s << " nearly dropped";
            }
        }
    }
}

struct PictureTest : ::testing::Test {
    void SetUp() override { headless_allegro(); }
};

uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | g << 8 | b; }

// A scale of a picture of known pixels, read back at each target pixel
// against the two source pixels and the weight its maps name.  Every row
// is read: rows that repeat a source row are written where the scaler
// keeps that row, so one written wrongly would be a row apart.
TEST_F(PictureTest, ScaleMixesTheNamedPixelsByTheirWeights)
{
    BITMAP *src = create_bitmap(picture_w, picture_h);
    for (int y = 0; y < picture_h; y++)
        for (int x = 0; x < picture_w; x++)
            putpixel(src, x, y, rgb(x * 7 % 256, y * 13 % 256, (x ^ y) & 255));
    for (auto sz : {std::pair<int, int>{1440, 1080}, {960, 720}, {2048, 1536}, {1024, 768}, {2880, 2160}}) {
        scaler s;
        set_scaler(s, picture_w, picture_h, sz.first, sz.second);
        std::vector<uint32_t> out(size_t(sz.first) * sz.second + 1, 0xdeadbeef);
        scale(s, src, out.data(), sz.first);
        ASSERT_EQ(out.back(), 0xdeadbeef) << "written past the image";
        for (int j = 0; j < sz.second; j++) {
            for (int i = j % 17; i < sz.first; i += 17) {
                int x0 = s.x.from[i], y0 = s.y.from[j];
                int x1 = std::min(x0 + 1, picture_w - 1), y1 = std::min(y0 + 1, picture_h - 1);
                double wx = s.x.weight[i] / 256.0, wy = s.y.weight[j] / 256.0;
                uint32_t got = out[size_t(j) * sz.first + i];
                for (int shift : {16, 8, 0}) {
                    auto ch = [&](int x, int y) { return double(getpixel(src, x, y) >> shift & 255); };
                    double want = (ch(x0, y0) * (1 - wx) + ch(x1, y0) * wx) * (1 - wy) +
                                  (ch(x0, y1) * (1 - wx) + ch(x1, y1) * wx) * wy;
                    ASSERT_NEAR(double(got >> shift & 255), want, 2.0)
                        << sz.first << " x " << sz.second << " at " << i << ", " << j << " shift " << shift;
                }
                ASSERT_EQ(got >> 24, 0u);
            }
        }
    }
    destroy_bitmap(src);
}

// Where the processor picks eight pixels' pairs at once, the picture is
// the one the pixel-by-pixel loops make, bit for bit: at the desktops'
// sizes, and at widths that leave a few pixels over after the groups of
// eight.  A picture of random pixels, so every byte's mix is tried.
TEST_F(PictureTest, PickedScaleIsThePixelByPixelScale)
{
    BITMAP *src = create_bitmap(picture_w, picture_h);
    std::mt19937 rng(7);
    for (int y = 0; y < picture_h; y++)
        for (int x = 0; x < picture_w; x++)
            putpixel(src, x, y, rng() & 0xffffff);
    bool picked = false;
    for (auto sz : {std::pair<int, int>{1440, 1080}, {2880, 2160}, {2048, 1536}, {1443, 1082}, {1925, 1444}}) {
        scaler fast, plain;
        set_scaler(fast, picture_w, picture_h, sz.first, sz.second);
        set_scaler(plain, picture_w, picture_h, sz.first, sz.second);
        picked |= fast.picked > 0;
        plain.picked = 0;
        std::vector<uint32_t> a(size_t(sz.first) * sz.second), b(a.size());
        scale(fast, src, a.data(), sz.first);
        scale(plain, src, b.data(), sz.first);
        ASSERT_TRUE(a == b) << sz.first << " x " << sz.second;
    }
    destroy_bitmap(src);
    if (!picked)
        GTEST_SKIP() << "this processor picks no pixels";
}

// A row of Allegro's pixels: every value of each channel, beside other
// channels' values, and then pixels at random.
std::vector<uint32_t> test_row()
{
    std::vector<uint32_t> row;
    for (int i = 0; i < 256; i++)
        row.push_back(rgb(i, 255 - i, i * 37 & 255));
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; i++)
        row.push_back(rng() & 0xffffff);
    return row;
}

// One channel in a field of the given width, worked out plainly: the top
// bits of the channel, or the channel followed by its own top bits.
unsigned long field(int c, unsigned long mask)
{
    int low = 0, width = 0;
    while (!(mask >> low & 1))
        low++;
    while (mask >> (low + width) & 1)
        width++;
    unsigned long v = width <= 8 ? c >> (8 - width) : (unsigned long)c << (width - 8) | c >> (16 - width);
    return v << low;
}

struct visual_case {
    const char *name;
    int bpp;
    unsigned long red, green, blue;
    bool msb;
};

// Each row stored as X's own XPutPixel stores the same colours, byte for
// byte, over visuals of the sizes, masks and byte orders desktops use.
TEST_F(PictureTest, RowsStoreTheDesktopsPixelsAsXPutPixelDoes)
{
    const visual_case cases[] = {
        {"16 (5-6-5)", 16, 0xf800, 0x07e0, 0x001f, false},
        {"16 (5-6-5), byte order MSB first", 16, 0xf800, 0x07e0, 0x001f, true},
        {"16 (5-6-5), blue high", 16, 0x001f, 0x07e0, 0xf800, false},
        {"15 (5-5-5)", 16, 0x7c00, 0x03e0, 0x001f, false},
        {"15 (5-5-5), byte order MSB first", 16, 0x7c00, 0x03e0, 0x001f, true},
        {"12 (4-4-4)", 16, 0x0f00, 0x00f0, 0x000f, false},
        {"30 (10-10-10)", 32, 0x3ff00000, 0x000ffc00, 0x000003ff, false},
        {"30 (10-10-10), byte order MSB first", 32, 0x3ff00000, 0x000ffc00, 0x000003ff, true},
        {"30 (10-10-10), blue high", 32, 0x000003ff, 0x000ffc00, 0x3ff00000, false},
        {"24, blue high", 32, 0x0000ff, 0x00ff00, 0xff0000, false},
        {"24, byte order MSB first", 32, 0xff0000, 0x00ff00, 0x0000ff, true},
        {"24, in the high bytes", 32, 0xff000000, 0x00ff0000, 0x0000ff00, false},
        {"fields of 12 bits (8-12-12)", 32, 0xff000000, 0x00fff000, 0x00000fff, false},
    };
    std::vector<uint32_t> in = test_row();
    int n = int(in.size());
    for (const visual_case &c : cases) {
        SCOPED_TRACE(c.name);
        pixel_format f;
        ASSERT_TRUE(set_pixel_format(f, c.bpp, c.red, c.green, c.blue, c.msb));
        std::vector<char> want(size_t(n) * c.bpp / 8 + 4, 0x5a);
        XImage img = {};
        img.width = n;
        img.height = 1;
        img.format = ZPixmap;
        img.data = want.data();
        img.byte_order = c.msb ? MSBFirst : LSBFirst;
        img.bitmap_unit = 32;
        img.bitmap_bit_order = img.byte_order;
        img.bitmap_pad = 32;
        img.depth = __builtin_popcountl(c.red | c.green | c.blue);
        img.bytes_per_line = n * c.bpp / 8;
        img.bits_per_pixel = c.bpp;
        img.red_mask = c.red;
        img.green_mask = c.green;
        img.blue_mask = c.blue;
        ASSERT_NE(XInitImage(&img), 0);
        for (int i = 0; i < n; i++) {
            uint32_t p = in[i];
            XPutPixel(&img, i, 0, field(getr32(p), c.red) | field(getg32(p), c.green) | field(getb32(p), c.blue));
        }
        std::vector<char> got(want.size(), 0x5a);
        convert_row(f, in.data(), reinterpret_cast<unsigned char *>(got.data()), n);
        for (size_t i = 0; i < want.size(); i++)
            ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i << ", pixel " << i * 8 / c.bpp;
    }
}

// Pixels no shifts make are left to the slow way.
TEST(DisplayTest, OnlyWholeFieldsOfTwoOrFourBytesArePacked)
{
    const visual_case cases[] = {
        {"24 bits a pixel", 24, 0xff0000, 0x00ff00, 0x0000ff, false},
        {"8 bits a pixel", 8, 0xe0, 0x1c, 0x03, false},
        {"a field in two runs", 16, 0xf00f, 0x0ff0, 0, false},
        {"an empty field", 16, 0xf800, 0x07e0, 0, false},
        {"fields overlapping", 16, 0xf800, 0x0fe0, 0x001f, false},
        {"a field beyond the pixel", 16, 0x1f800, 0x07e0, 0x001f, false},
        {"a field of 17 bits", 32, 0x1ffff, 0x3fe0000, 0xfc000000, false},
    };
    for (const visual_case &c : cases) {
        pixel_format f;
        EXPECT_FALSE(set_pixel_format(f, c.bpp, c.red, c.green, c.blue, c.msb)) << c.name;
    }
}

// Packed row by row, with one row of room and rows repeated by copying,
// the scale is the whole picture's scale, packed.
TEST_F(PictureTest, PackedScaleIsTheWholeScalePacked)
{
    BITMAP *src = create_bitmap(picture_w, picture_h);
    for (int y = 0; y < picture_h; y++)
        for (int x = 0; x < picture_w; x++)
            putpixel(src, x, y, rgb(x * 5 % 256, y * 11 % 256, (x + y) & 255));
    pixel_format f;
    ASSERT_TRUE(set_pixel_format(f, 16, 0xf800, 0x07e0, 0x001f, false));
    for (auto sz : {std::pair<int, int>{1440, 1080}, {960, 720}, {2048, 1536}, {1024, 768}, {2880, 2160}}) {
        scaler s;
        set_scaler(s, picture_w, picture_h, sz.first, sz.second);
        std::vector<uint32_t> whole(size_t(sz.first) * sz.second);
        scale(s, src, whole.data(), sz.first);
        int pitch = sz.first * 2 + 6;
        std::vector<unsigned char> want(size_t(pitch) * sz.second, 0x5a), got(want);
        for (int j = 0; j < sz.second; j++)
            convert_row(f, whole.data() + size_t(j) * sz.first, want.data() + size_t(j) * pitch, sz.first);
        scale_packed(s, src, f, got.data(), pitch);
        for (int j = 0; j < sz.second; j++)
            ASSERT_TRUE(std::equal(got.begin() + size_t(j) * pitch, got.begin() + size_t(j + 1) * pitch,
                                   want.begin() + size_t(j) * pitch))
                << sz.first << " x " << sz.second << ", row " << j;
    }
    destroy_bitmap(src);
}

struct map_case {
    int pos, start, size, full, want;
};

// The pointer over a target pixel lands on the source pixel shown there;
// outside the picture one step beyond its edge, where nothing is hit.
TEST(DisplayTest, PointerMapsIntoThePicture)
{
    const map_case cases[] = {
        {0, 0, 1024, 1024, 0},       {1023, 0, 1024, 1024, 1023}, {240, 240, 1440, 1024, 0},
        {1679, 240, 1440, 1024, 1023}, {239, 240, 1440, 1024, -1},  {1680, 240, 1440, 1024, 1024},
        {0, 240, 1440, 1024, -1},    {1919, 240, 1440, 1024, 1024}, {960, 240, 1440, 1024, 512},
        {1079, 0, 1080, 768, 767},   {1, 0, 720, 768, 1},         {719, 0, 720, 768, 767},
    };
    for (const map_case &c : cases)
        EXPECT_EQ(to_picture(c.pos, c.start, c.size, c.full), c.want)
            << c.pos << " in " << c.start << " + " << c.size;
}

// Over every target pixel the pointer names one of the source pixels the
// pixel is made of, the heavier where they differ by much.
TEST(DisplayTest, PointerAgreesWithTheScale)
{
    for (int target : {720, 960, 1080, 1440, 2160, 2880}) {
        axis_map m = map_axis(1024, target);
        for (int i = 0; i < target; i++) {
            int p = to_picture(i, 0, target, 1024);
            int heavier = m.weight[i] > 128 ? m.from[i] + 1 : m.from[i];
            if (std::abs(m.weight[i] - 128) > 64)
                ASSERT_EQ(p, heavier) << target << " at " << i;
            else
                ASSERT_TRUE(p == m.from[i] || p == m.from[i] + 1) << target << " at " << i;
        }
    }
}

} // namespace
