// Files that everyday tools write, made at test time from the game's own
// data, loaded through the game's loading path: sounds keep their length,
// rate and samples, pictures their exact pixels (the track mask its codes),
// fonts draw the game's texts.  A tool that is not installed skips its
// rows with a note (scripts/install-deps.sh installs them all).
#include "datafile.h"
#include "data_support.h"
#include "headless.h"
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

std::string work_folder()
{
    static std::string path;
    if (path.empty()) {
        char dir[] = "/tmp/tavuna-tools-XXXXXX";
        path = mkdtemp(dir) ? dir : "/tmp";
    }
    return path;
}

// Runs a shell command with SRC, REF and OUT set, from a script so that
// it needs no quoting; true on status 0.
bool run(const std::string &command, const std::string &src = "", const std::string &ref = "", const std::string &out = "")
{
    std::string script = work_folder() + "/run.sh";
    FILE *f = fopen(script.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "export SRC='%s' REF='%s' OUT='%s'\n%s\n", src.c_str(), ref.c_str(), out.c_str(), command.c_str());
    fclose(f);
    return std::system(("sh " + script + " >/dev/null 2>&1").c_str()) == 0;
}

// Pillow is looked for in Debian's python, not in one a user put first; a
// font is its file.
bool have(const std::string &tool, const char *source)
{
    if (tool == "pillow")
        return run("/usr/bin/python3 -c 'import PIL'");
    if (tool == "font")
        return access(source, R_OK) == 0;
    return run("command -v " + tool);
}

struct tool_case {
    const char *what;
    const char *tool;
    const char *source;    // a file of the game's data
    const char *command;   // writes OUT (and REF, the lossless picture to hold OUT to) from SRC
    const char *refusal;   // null: plays
    int tolerance;         // how far a sound's samples may stray; -1: only length and rate
};

std::ostream &operator<<(std::ostream &os, const tool_case &c) { return os << c.what; }

class ToolMade : public ::testing::TestWithParam<tool_case> {};

void expect_same_pictures(BITMAP *a, BITMAP *b)
{
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    long differ = 0;
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            differ += (getpixel(a, x, y) & 0xffffff) != (getpixel(b, x, y) & 0xffffff);
    EXPECT_EQ(differ, 0) << "pixels differ";
}

void check_picture_file(const tool_case &c, const std::string &src, const std::string &ref, const std::string &out)
{
    std::string name = c.source;
    bool panel = name == "panel.bmp";
    int w = name == "menu.bmp" ? 1024 : name.rfind("lod", 0) == 0 ? 100 : 2100, h = w == 1024 ? 768 : w == 100 ? 100 : 1900;
    BITMAP *want = NULL, *got = NULL;
    std::string from = std::filesystem::exists(ref) ? ref : src;
    testing::internal::CaptureStderr();
    bool ok = panel ? load_picture_within(&want, from.c_str(), 612, 768) && load_picture_within(&got, out.c_str(), 612, 768)
                    : load_picture(&want, from.c_str(), w, h) && load_picture(&got, out.c_str(), w, h);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.refusal) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, "tavuna: " + out + ": " + c.refusal + "\n");
        if (want)
            destroy_bitmap(want);
        return;
    }
    ASSERT_TRUE(ok) << err;
    expect_same_pictures(want, got);
    destroy_bitmap(want);
    destroy_bitmap(got);
}

void check_sound_file(const tool_case &c, const std::string &src, const std::string &out)
{
    SAMPLE *want = NULL, *got = NULL;
    testing::internal::CaptureStderr();
    bool ok = load_sound(&want, src.c_str(), 300) && load_sound(&got, out.c_str(), 300);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.refusal) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, "tavuna: " + out + ": " + c.refusal + "\n");
        if (want)
            destroy_sample(want);
        return;
    }
    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(got->bits, 16);
    if (c.tolerance < 0) {
        // Resampled: the same length in seconds at the new rate.
        EXPECT_NEAR((double)got->len / got->freq, (double)want->len / want->freq, 0.01);
    } else {
        EXPECT_EQ(got->freq, want->freq);
        ASSERT_EQ(got->len, want->len);
        int step = got->stereo ? 2 : 1;
        const unsigned short *a = (const unsigned short *)want->data, *b = (const unsigned short *)got->data;
        for (unsigned long i = 0; i < want->len && i < 4096; i++) {
            ASSERT_NEAR(a[i], b[i * step], c.tolerance) << "sample " << i;
            if (step == 2) {
                ASSERT_NEAR(a[i], b[i * 2 + 1], c.tolerance) << "right sample " << i;
            }
        }
    }
    destroy_sample(want);
    destroy_sample(got);
}

void check_font_file(const tool_case &c, const std::string &src)
{
    testing::internal::CaptureStderr();
    ALFONT_FONT *f = NULL;
    bool ok = load_font(&f, src.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    BITMAP *canvas = create_bitmap_ex(32, 900, 120);
    clear_bitmap(canvas);
    alfont_set_font_size(f, 50);
    alfont_textout_aa_ex(canvas, f, "Practice 1:23", 10, 10, makecol32(255, 255, 255), -1);
    long ink = 0;
    for (int y = 0; y < canvas->h; y++)
        for (int x = 0; x < canvas->w; x++)
            ink += getg32(getpixel(canvas, x, y)) != 0;
    EXPECT_GT(ink, 500) << c.what;
    destroy_bitmap(canvas);
    alfont_destroy_font(f);
}

TEST_P(ToolMade, PlaysOrIsRefusedByName)
{
    tool_case c = GetParam();
    if (!have(c.tool, c.source))
        GTEST_SKIP() << c.tool << " is not installed: " << c.what << " not tried";
    headless_allegro();
    std::string kind = std::filesystem::path(c.source).extension();
    std::string src = c.source[0] == '/' ? std::string(c.source) : data_path(c.source);
    std::string out = work_folder() + "/out" + (kind == ".bmp" ? ".bmp" : ".wav"), ref = work_folder() + "/ref.bmp";
    std::filesystem::remove(out);
    std::filesystem::remove(ref);
    if (kind != ".ttc" && kind != ".ttf") {
        ASSERT_TRUE(run(c.command, src, ref, out)) << c.command;
    }
    if (kind == ".bmp")
        check_picture_file(c, src, ref, out);
    else if (kind == ".wav")
        check_sound_file(c, src, out);
    else
        check_font_file(c, src);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolMade,
    ::testing::Values(
        // Pictures.  ImageMagick's own BMP has the 124-byte header.
        tool_case{"ImageMagick BMP, the mask", "convert", "alpha1.bmp", "convert $SRC $OUT", nullptr, 0},
        tool_case{"ImageMagick BMP, a boat", "convert", "lodcervena.bmp", "convert $SRC $OUT", nullptr, 0},
        tool_case{"ImageMagick BMP with alpha, the panel", "convert", "panel.bmp", "convert $SRC -alpha set $OUT", nullptr, 0},
        tool_case{"ImageMagick BMP3 palette, the mask", "convert", "alpha1.bmp", "convert $SRC -type Palette BMP3:$OUT", nullptr, 0},
        tool_case{"ImageMagick BMP3 RLE8, the mask", "convert", "alpha1.bmp",
                  "convert $SRC -type Palette -compress RLE BMP3:$OUT", nullptr, 0},
        tool_case{"ImageMagick 4-bit boat", "convert", "lodzelena.bmp",
                  "convert $SRC +dither -colors 16 -type TrueColor BMP3:$REF && convert $REF -type Palette BMP3:$OUT", nullptr, 0},
        tool_case{"ImageMagick 1-bit menu", "convert", "menu.bmp",
                  "convert $SRC -monochrome -type TrueColor BMP3:$REF && convert $REF -type Bilevel BMP3:$OUT", nullptr, 0},
        tool_case{"Pillow BMP, the island", "pillow", "ostrov1.bmp", "/usr/bin/python3 -c 'import os; from PIL import Image; Image.open(os.environ[\"SRC\"]).save(os.environ[\"OUT\"])'", nullptr, 0},
        tool_case{"Pillow 8-bit mask", "pillow", "alpha1.bmp",
                  "/usr/bin/python3 -c 'import os; from PIL import Image; Image.open(os.environ[\"SRC\"]).convert(\"P\", palette=Image.Palette.ADAPTIVE).save(os.environ[\"OUT\"])'", nullptr, 0},
        tool_case{"ffmpeg 32-bit boat", "ffmpeg", "lodcervena.bmp", "ffmpeg -loglevel error -i $SRC -pix_fmt bgra $OUT", nullptr, 0},
        tool_case{"ffmpeg 8-bit palette mask", "ffmpeg", "alpha1.bmp", "ffmpeg -loglevel error -i $SRC -vf \"split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none\" $OUT", nullptr, 0},
        tool_case{"ImageMagick PNG named .bmp", "convert", "lodcervena.bmp", "convert $SRC PNG:$OUT", "not a BMP picture", 0},
        // Sounds.  sox and ffmpeg write the extensible header past 16 bits.
        tool_case{"sox 24-bit", "sox", "sounds/dray.wav", "sox $SRC -b 24 $OUT", nullptr, 0},
        tool_case{"sox 32-bit", "sox", "sounds/dray.wav", "sox $SRC -b 32 $OUT", nullptr, 0},
        tool_case{"sox float", "sox", "sounds/spring.wav", "sox $SRC -e floating-point -b 32 $OUT", nullptr, 0},
        tool_case{"sox 64-bit float", "sox", "sounds/spring.wav", "sox $SRC -e floating-point -b 64 $OUT", nullptr, 0},
        tool_case{"sox 8-bit", "sox", "sounds/dray.wav", "sox -D $SRC -b 8 $OUT", nullptr, 256},
        tool_case{"sox six channels", "sox", "sounds/dray.wav", "sox $SRC -c 6 $OUT", nullptr, 0},
        tool_case{"sox stereo", "sox", "sounds/spring.wav", "sox $SRC -c 2 $OUT", nullptr, 0},
        tool_case{"sox 96 kHz", "sox", "sounds/dray.wav", "sox $SRC -r 96000 $OUT", nullptr, -1},
        tool_case{"sox 192 kHz 24-bit", "sox", "sounds/dray.wav", "sox $SRC -b 24 -r 192000 $OUT", nullptr, -1},
        tool_case{"sox through a pipe", "sox", "main.wav", "sox $SRC -t wav - | cat >$OUT", nullptr, 0},
        tool_case{"sox mu-law", "sox", "sounds/dray.wav", "sox $SRC -e mu-law $OUT", "is mu-law sound (format 0x7), not PCM or float", 0},
        tool_case{"sox A-law", "sox", "sounds/dray.wav", "sox $SRC -e a-law $OUT", "is A-law sound (format 0x6), not PCM or float", 0},
        tool_case{"sox IMA ADPCM", "sox", "sounds/dray.wav", "sox $SRC -e ima-adpcm $OUT", "is IMA ADPCM sound (format 0x11), not PCM or float", 0},
        tool_case{"sox MS ADPCM", "sox", "sounds/dray.wav", "sox $SRC -e ms-adpcm $OUT", "is MS ADPCM sound (format 0x2), not PCM or float", 0},
        tool_case{"ffmpeg through a pipe", "ffmpeg", "sounds/spring.wav", "ffmpeg -loglevel error -i $SRC -f wav pipe: | cat >$OUT", nullptr, 0},
        tool_case{"ffmpeg 24-bit", "ffmpeg", "sounds/dray.wav", "ffmpeg -loglevel error -i $SRC -c:a pcm_s24le $OUT", nullptr, 0},
        tool_case{"ffmpeg 64-bit float", "ffmpeg", "sounds/dray.wav", "ffmpeg -loglevel error -i $SRC -c:a pcm_f64le $OUT", nullptr, 0},
        tool_case{"ffmpeg 8-bit 48 kHz", "ffmpeg", "main.wav", "ffmpeg -loglevel error -i $SRC -c:a pcm_u8 -ar 48000 $OUT", nullptr, -1},
        // Fonts from Debian's packages.
        tool_case{"Noto Sans CJK collection", "font", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "", nullptr, 0},
        tool_case{"Noto Serif CJK Bold collection", "font", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", "", nullptr, 0},
        tool_case{"DejaVu Sans", "font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "", nullptr, 0}));

// ImageMagick's RLE8 runs each row out to its padded width; the game shows
// what lies inside the picture's width, as Pillow does.  Pictures of few
// colours are cut from the panel at widths 1 to 9 and at those of the
// first report, and the game's own pictures at their sizes.  Pillow writes
// no RLE, so its rows hold Pillow's reading of ImageMagick's file; GIMP,
// which writes RLE4 too, is not among the tools here.
std::vector<tool_case> rle_cases()
{
    static std::deque<std::string> text;   // the cases point into it
    auto keep = [](const std::string &s) { return text.emplace_back(s).c_str(); };
    const std::string rle = " && convert $REF -type Palette -compress RLE BMP3:$OUT";
    const std::string pillow = " && /usr/bin/python3 -c 'import os; from PIL import Image; "
                               "Image.open(os.environ[\"OUT\"]).convert(\"RGB\").save(os.environ[\"REF\"])'";
    std::vector<tool_case> cases;
    const int widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 197, 198, 199};
    for (int w : widths) {
        std::string cut = "convert $SRC -crop " + std::to_string(w) + "x96+0+0 +repage -type Palette BMP3:$REF" + rle;
        std::string what = "RLE8 panel " + std::to_string(w) + " wide";
        cases.push_back({keep("ImageMagick " + what), "convert", "panel.bmp", keep(cut), nullptr, 0});
        cases.push_back({keep("Pillow reading ImageMagick " + what), "pillow", "panel.bmp", keep(cut + pillow), nullptr, 0});
    }
    const char *const own[] = {"panel.bmp", "lodcervena.bmp", "menu.bmp", "ostrov1.bmp"};
    for (const char *name : own) {
        std::string make = std::string("convert $SRC -type Palette BMP3:$REF") + rle;
        cases.push_back({keep(std::string("ImageMagick RLE8 ") + name), "convert", name, keep(make), nullptr, 0});
        cases.push_back({keep(std::string("Pillow reading ImageMagick RLE8 ") + name), "pillow", name, keep(make + pillow),
                         nullptr, 0});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rle, ToolMade, ::testing::ValuesIn(rle_cases()));

} // namespace
