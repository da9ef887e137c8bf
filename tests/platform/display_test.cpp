// The picture's rectangle, the scale and the pointer's mapping, headless.
#include <gtest/gtest.h>
#include <cmath>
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
