// The data checks against files a broken disk, a careless packager or a
// hand edit could leave: each is refused with its true cause, and what is
// accepted loads as the file says.  Fixtures are made in a private folder
// per run and removed afterwards.
#include "datafile.h"
#include "data_support.h"
#include "headless.h"
#include "worst_files.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> bytes;

// A googletest global environment: SetUp runs once before the first test and makes a fresh folder,
// and TearDown runs after the last test and deletes that folder with everything left in it. Every
// fixture path is built from path, so no fixture can be written before SetUp has run.
class Folder : public ::testing::Environment {
  public:
    std::string path;
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the template must be a writable array, not a
        // string literal; each run gets its own folder name.
        char dir[] = "/tmp/tavuna-checks-XXXXXX";
        // If mkdtemp fails, the assertion returns from SetUp early and path stays empty.
        ASSERT_NE(mkdtemp(dir), nullptr);
        path = dir;
    }
    void TearDown() override { std::filesystem::remove_all(path); }
};

// Registered during static initialisation, before main runs the tests. googletest takes ownership
// of the environment, and the returned pointer is kept so the helpers can read path.
Folder *folder = static_cast<Folder *>(::testing::AddGlobalTestEnvironment(new Folder));

// Joins the run's folder and a bare name. The same name always gives the same path, so a later
// write replaces an earlier fixture of that name.
std::string fixture(const char *name) { return folder->path + "/" + name; }

// Writes the bytes and sets the file's length: past the bytes it grows with
// a hole, so a huge file costs no disk.
std::string write_file(const char *name, const bytes &b, long long length = -1)
{
    std::string path = fixture(name);
    // Deleting whatever file or link stands at the path first makes fopen create a fresh file,
    // rather than write through a link left there by an earlier case.
    std::remove(path.c_str());
    FILE *f = fopen(path.c_str(), "wb");
    // EXPECT rather than ASSERT, because an ASSERT macro cannot be used in a function that returns
    // a value.
    EXPECT_NE(f, nullptr);
    // An empty byte list writes nothing and leaves an empty file.
    if (!b.empty())
        fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    // truncate both shortens and lengthens. Past the written bytes the file grows as a hole that
    // reads as zeros: for example, 54 header bytes are stretched to 2000030000 bytes for a picture
    // whose pixels lie at byte 2000000000.
    if (length >= 0) {
        EXPECT_EQ(truncate(path.c_str(), length), 0);
    }
    return path;
}

// Writes v little-endian into n bytes starting at at, lowest byte first. It grows b with zeros
// when b is too short and overwrites what is there otherwise; for example, put(b, 0, 0x4d42, 2)
// stores 0x42 0x4d, the letters BM. Negative arguments arrive as two's complement through the
// unsigned parameter.
void put(bytes &b, size_t at, unsigned long long v, int n)
{
    if (b.size() < at + n)
        b.resize(at + n);
    // Bits above the n bytes are dropped, so a height of -100 written in 2 bytes becomes 0xff9c.
    for (int i = 0; i < n; i++)
        b[at + i] = v >> 8 * i & 255;
}

// Appends v in n little-endian bytes at the end of b.
void add(bytes &b, unsigned long long v, int n) { put(b, b.size(), v, n); }

// Appends exactly four characters and no terminator, so a tag must be four characters long, as in
// "fmt " with its trailing space.
void add(bytes &b, const char *tag) { b.insert(b.end(), tag, tag + 4); }

// ---- Pictures ----

struct bmp_layout {
    // A negative h writes a top-down picture's height into the header; the pixel count uses its
    // magnitude.
    long long w, h;
    // write_bmp writes bits / 8 bytes for each pixel, so at 1 or 4 bits the rows hold only
    // padding.
    int bits;
    // header is the info header's size. 12 selects the OS/2 layout with 2-byte fields; any other
    // value selects the 40-byte layout, padded with zeros to that size. colours is only the count
    // written into the header: no palette entries are written.
    unsigned header, compression, colours;
    long long offset;       // -1: just after the headers
    long long image_size;   // -1: the true one
    long long cut;          // bytes taken off the end
};

// The accepted baseline: 100 x 100 pixels at 24 bits, a 40-byte header, and pixels from byte 54,
// which are 30000 bytes long, for 30054 bytes in all.
const bmp_layout plain = {100, 100, 24, 40, 0, 0, -1, -1, 0};

// Rows are padded to whole 4-byte words. At 24 bits a row of 99 pixels takes (2376 + 31) / 32 * 4
// = 300 bytes, three more than its 297.
long long stride(const bmp_layout &s) { return (s.w * s.bits + 31) / 32 * 4; }

// Top-left pixel red, bottom-left green, the rest grey; rows bottom-up, at
// the offset or, when it lies inside the headers, just after them.  Pixels
// are written only for pictures of sane size: the rest is a hole.
std::string write_bmp(const char *name, const bmp_layout &s)
{
    bytes b;
    // By default the pixels follow the 14-byte file header and the info header, which puts them at
    // byte 54 for a 40-byte header.
    long long offset = s.offset >= 0 ? s.offset : 14 + s.header;
    // Where the claimed offset lies inside the headers (0 or 30), the pixels still go just after
    // them, so only the header field is wrong.
    long long start = std::max(offset, 14LL + s.header);
    // For plain, pixels = 300 * 100 = 30000 bytes.
    long long h = s.h < 0 ? -s.h : s.h, pixels = stride(s) * h;
    // The BM signature, then the file size computed from the claimed offset, two reserved words,
    // and the offset as given.
    add(b, 0x4d42, 2);
    add(b, offset + pixels, 4);
    add(b, 0, 4);
    add(b, offset, 4);
    add(b, s.header, 4);
    // The OS/2 core header holds width and height in 2 bytes each and has no compression, image
    // size or palette count fields.
    if (s.header == 12) {
        add(b, s.w, 2);
        add(b, s.h, 2);
        add(b, 1, 2);
        add(b, s.bits, 2);
    } else {
        add(b, s.w, 4);
        add(b, s.h, 4);
        add(b, 1, 2);
        add(b, s.bits, 2);
        add(b, s.compression, 4);
        // Passing 0 leaves the field empty; -1 writes the true pixel size.
        add(b, s.image_size >= 0 ? s.image_size : pixels, 4);
        add(b, 2835, 4);
        add(b, 2835, 4);
        add(b, s.colours, 4);
        add(b, 0, 4);
        // Pads the larger headers (108, 124 or the odd 44) with zeros up to their stated size; for
        // 40 bytes nothing changes.
        b.resize(14 + s.header);
    }
    // Only pictures under 64 MB of pixels with offsets under 1 MB are filled in. For 26000 x
    // 26000, whose 78000-byte rows make 2028000000 bytes, the file is the headers followed by a
    // hole.
    if (pixels < (64 << 20) && offset < (1 << 20)) {
        // Zero bytes fill any gap up to start, such as the 1024 bytes between the headers and byte
        // 1078, where the palette case places its pixels.
        b.resize(start);
        // Rows go bottom-up: the file's first row is the picture's last row, with green at its
        // left, and its final row is the top one, with red at its left.
        for (long long row = h - 1; row >= 0; row--) {
            for (long long x = 0; x < s.w; x++) {
                // Only column 0 differs from grey, so the corners check the row order and column 1
                // checks the pixel step. add writes the colour low byte first, which gives blue,
                // green, red, plus a fourth zero byte at 32 bits.
                unsigned c = x ? 0x808080 : row == 0 ? 0xff0000 : row == h - 1 ? 0x00ff00 : 0x808080;
                add(b, c, s.bits / 8);
            }
            // Each row's padding as zero bytes: 300 - 297 = 3 for a width of 99.
            b.resize(b.size() + stride(s) - s.w * s.bits / 8);
        }
    }
    // The file ends at start + pixels - cut: 54 + 30000 - 1 = 30053 bytes for one byte short.
    // Written bytes past that length are cut off, and a shortfall becomes a hole.
    return write_file(name, b, start + pixels - s.cut);
}

// One picture case: the layout written, the size it is checked against, whether that size must
// match exactly or only bound the picture, and the cause expected for a refusal.
struct picture_case {
    const char *what;
    bmp_layout layout;
    int w, h;
    bool exact;
    const char *cause;   // null: accepted
};

// Lets googletest print a case by its description in failure messages.
std::ostream &operator<<(std::ostream &os, const picture_case &c) { return os << c.what; }

class PictureCheck : public ::testing::TestWithParam<picture_case> {};

// A refused case checks only that check_picture fails with the exact cause. An accepted case must
// also load, keep its stated size, and put the red and green markers in the corners the file
// places them in.
TEST_P(PictureCheck, RefusesWithItsCauseOrLoadsAsTheFileSays)
{
    picture_case c = GetParam();
    headless_allegro();
    std::string path = write_bmp("picture.bmp", c.layout);
    // Starts empty, so the message streamed after a failed ASSERT_TRUE is defined even when the
    // check wrote nothing.
    char why[160] = "";
    bool ok = check_picture(path.c_str(), c.w, c.h, c.exact, why);
    if (c.cause) {
        EXPECT_FALSE(ok);
        EXPECT_STREQ(why, c.cause);
        return;
    }
    ASSERT_TRUE(ok) << why;
    BITMAP *bmp = NULL;
    // The exact flag picks the loader: load_picture for a fixed size, load_picture_within for a
    // size that only bounds the picture.
    ASSERT_TRUE(c.exact ? load_picture(&bmp, path.c_str(), c.w, c.h) : load_picture_within(&bmp, path.c_str(), c.w, c.h));
    EXPECT_EQ(bmp->w, c.layout.w);
    EXPECT_EQ(bmp->h, c.layout.h);
    // Only the low 24 bits are compared. Red at the top-left shows that the bottom-up rows were
    // turned over.
    EXPECT_EQ(getpixel(bmp, 0, 0) & 0xffffff, makecol32(255, 0, 0));
    EXPECT_EQ(getpixel(bmp, 0, bmp->h - 1) & 0xffffff, makecol32(0, 255, 0));
    // Grey at column 1 shows the red marker occupies exactly one pixel.
    EXPECT_EQ(getpixel(bmp, 1, 0) & 0xffffff, makecol32(128, 128, 128));
    destroy_bitmap(bmp);
}

//                      w, h, bits, header, compression, colours, offset, image size, cut
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureCheck,
    ::testing::Values(
        picture_case{"24-bit", plain, 100, 100, true, nullptr},
        picture_case{"32-bit", {100, 100, 32, 40, 0, 0, -1, -1, 0}, 100, 100, true, nullptr},
        picture_case{"OS/2 header", {100, 100, 24, 12, 0, 0, -1, -1, 0}, 100, 100, true, nullptr},
        picture_case{"a palette before the pixels", {100, 100, 24, 40, 0, 256, 54 + 1024, -1, 0}, 100, 100, true, nullptr},
        picture_case{"no image size given", {100, 100, 24, 40, 0, 0, -1, 0, 0}, 100, 100, true, nullptr},
        picture_case{"a small panel", {200, 96, 24, 40, 0, 0, -1, -1, 0}, 612, 768, false, nullptr},
        picture_case{"odd width, padded rows", {99, 3, 24, 40, 0, 0, -1, -1, 0}, 612, 768, false, nullptr},
        picture_case{"version 4 header", {100, 100, 24, 108, 0, 0, -1, -1, 0}, 100, 100, true, nullptr},
        picture_case{"version 5 header", {100, 100, 32, 124, 0, 0, -1, -1, 0}, 100, 100, true, nullptr},
        picture_case{"odd header size", {100, 100, 24, 44, 0, 0, -1, -1, 0}, 100, 100, true,
                     "has a header of 44 bytes, not a BMP header"},
        picture_case{"8-bit, its palette missing", {100, 100, 8, 40, 0, 0, -1, -1, 0}, 100, 100, true,
                     "has its pixels at byte 54, inside its palette of 256 colours"},
        picture_case{"12-bit", {100, 100, 12, 40, 0, 0, -1, -1, 0}, 100, 100, true,
                     "is 12-bit, expected 1, 4, 8, 16, 24 or 32-bit"},
        picture_case{"RLE8 at 24 bits", {100, 100, 24, 40, 1, 0, -1, -1, 0}, 100, 100, true,
                     "is compressed (RLE8, code 1) at 24 bits a pixel, which that compression cannot be"},
        picture_case{"RLE4 top-down", {100, -100, 4, 40, 2, 0, -1, -1, 0}, 100, 100, true,
                     "is compressed (RLE4, code 2) and stored top-down, which that compression cannot be"},
        picture_case{"bit fields at 24 bits", {100, 100, 24, 40, 3, 0, -1, -1, 0}, 100, 100, true,
                     "is compressed (bit fields, code 3) at 24 bits a pixel, which that compression cannot be"},
        picture_case{"PNG inside", {100, 100, 24, 40, 5, 0, -1, -1, 0}, 100, 100, true,
                     "is compressed (PNG, code 5), which the game cannot read"},
        picture_case{"unknown compression", {100, 100, 24, 40, 77, 0, -1, -1, 0}, 100, 100, true,
                     "is compressed (unknown, code 77), which the game cannot read"},
        picture_case{"top-down, too tall", {100, -101, 24, 40, 0, 0, -1, -1, 0}, 100, 100, true,
                     "is 100 x 101, expected 100 x 100"},
        picture_case{"no width", {0, 100, 24, 40, 0, 0, -1, -1, 0}, 100, 100, true, "is 0 x 100 pixels"},
        picture_case{"negative width", {-5, 100, 24, 40, 0, 0, -1, -1, 0}, 100, 100, true, "is -5 x 100 pixels"},
        picture_case{"wrong size", {200, 96, 24, 40, 0, 0, -1, -1, 0}, 100, 100, true,
                     "is 200 x 96, expected 100 x 100"},
        picture_case{"wrapping width, sparse", {1431655766, 1, 24, 40, 0, 0, -1, -1, 0}, 100, 100, true,
                     "is 1431655766 x 1, expected 100 x 100"},
        picture_case{"wrapping panel, sparse", {1431655766, 1, 24, 40, 0, 0, -1, -1, 0}, 612, 768, false,
                     "is 1431655766 x 1, larger than the 612 x 768 it is drawn in"},
        picture_case{"huge panel, sparse", {26000, 26000, 24, 40, 0, 0, -1, -1, 0}, 612, 768, false,
                     "is 26000 x 26000, larger than the 612 x 768 it is drawn in"},
        picture_case{"panel too tall", {612, 769, 24, 40, 0, 0, -1, -1, 0}, 612, 768, false,
                     "is 612 x 769, larger than the 612 x 768 it is drawn in"},
        picture_case{"huge palette count", {100, 100, 24, 40, 0, 4000000000u, -1, -1, 0}, 100, 100, true,
                     "claims a palette of 4000000000 colours, more than 256"},
        picture_case{"image size lies", {100, 100, 24, 40, 0, 0, -1, 5, 0}, 100, 100, true,
                     "claims 5 bytes of pixels, but 100 x 100 at 24 bits take 30000"},
        picture_case{"pixels at offset 0, file 54 bytes short", {100, 100, 24, 40, 0, 0, 0, -1, 54}, 100, 100, true,
                     "has its pixels at byte 0, inside its 54 bytes of headers"},
        picture_case{"pixels inside the header", {100, 100, 24, 40, 0, 0, 30, -1, 0}, 100, 100, true,
                     "has its pixels at byte 30, inside its 54 bytes of headers"},
        picture_case{"pixels far past the header, sparse", {100, 100, 24, 40, 0, 0, 2000000000, -1, 0}, 100, 100,
                     true, "has its pixels at byte 2000000000, past its headers and the largest palette (1078 bytes)"},
        picture_case{"one byte short", {100, 100, 24, 40, 0, 0, -1, -1, 1}, 100, 100, true,
                     "is truncated: 30053 bytes, its pixel data ends at 30054"},
        picture_case{"only the headers", {100, 100, 24, 40, 0, 0, -1, -1, 30000}, 100, 100, true,
                     "is truncated: 54 bytes, its pixel data ends at 30054"},
        picture_case{"headers cut", {100, 100, 24, 40, 0, 0, -1, -1, 30054 - 30}, 100, 100, true,
                     "is truncated: 30 bytes, its 40-byte header ends at 54"},
        picture_case{"version 5 header cut", {100, 100, 32, 124, 0, 0, -1, -1, 40138 - 100}, 100, 100, true,
                     "is truncated: 100 bytes, its 124-byte header ends at 138"},
        picture_case{"OS/2 headers cut", {100, 100, 24, 12, 0, 0, -1, -1, 30026 - 20}, 100, 100, true,
                     "is truncated: 20 bytes, its 12-byte header ends at 26"},
        picture_case{"file header cut", {100, 100, 24, 40, 0, 0, -1, -1, 30054 - 10}, 100, 100, true,
                     "is truncated: 10 bytes, its header's size field ends at 18"},
        // Cut after the red field, which the first pixel fills with a valid mask.
        picture_case{"bit fields cut", {100, 100, 32, 40, 3, 0, -1, -1, 40054 - 60}, 100, 100, true,
                     "is truncated: 60 bytes, its green bit field ends at 62"},
        picture_case{"palette cut", {100, 100, 8, 40, 0, 256, 1078, -1, 11078 - 600}, 100, 100, true,
                     "is truncated: 600 bytes, its palette of 256 colours ends at 1078"},
        picture_case{"RLE of no given size, placed past the end", {100, 100, 8, 40, 1, 2, 1000, 0, 11000 - 900}, 100,
                     100, true, "is truncated: 900 bytes, its RLE data ends at 1000"}));

// Files that are not BMPs at all give the same cause: five bytes of text, and a single 'B' that is
// short of even the two-byte signature.
TEST(PictureCheck, RefusesOtherBytes)
{
    char why[160];
    bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(check_picture(write_file("text.bmp", text).c_str(), 100, 100, true, why));
    EXPECT_STREQ(why, "not a BMP picture");
    EXPECT_FALSE(check_picture(write_file("b.bmp", {'B'}).c_str(), 100, 100, true, why));
    EXPECT_STREQ(why, "not a BMP picture");
}

// ---- Picture layouts ----

// A 5 x 3 picture of four colours, as palette indices, top row first.
const int indices[3][5] = {{1, 1, 3, 0, 0}, {2, 3, 0, 1, 2}, {3, 0, 1, 2, 3}};
// Index 0 is black, 1 red, 2 green and 3 magenta. Every channel is 0 or 255, which put_pixel's
// bit-field branch depends on.
const unsigned colours[4] = {0x000000, 0xff0000, 0x00ff00, 0xff00ff};

// One way of storing the same 5 x 3 picture; every case must load to the same colours.
struct layout_case {
    const char *what;
    unsigned header;   // 12, 40, 108 or 124
    int bits;
    unsigned compression;
    // Top-down rows are stored first row first and marked by a negative height. The OS/2 branch of
    // layout_bmp always writes a height of 3, with no sign.
    bool top_down;
    unsigned masks[3];   // red, green, blue of bit fields
};

std::ostream &operator<<(std::ostream &os, const layout_case &c) { return os << c.what; }

// One pixel in the case's layout, at bit offset bit of its row.
void put_pixel(bytes &row, long bit, const layout_case &c, int index)
{
    // The palette colour's channels; only the direct-colour branches use them.
    unsigned rgb = colours[index], r = rgb >> 16, g = rgb >> 8 & 255, b = rgb & 255;
    // At 1, 4 or 8 bits the index is packed into the byte from its top bits down. At 4 bits, x 0
    // takes the high nibble (shift 4) and x 1 the low one (shift 0); at 1 bit, x 3 is shifted by
    // 4.
    if (c.bits <= 8) {
        row[bit / 8] |= index << (8 - c.bits - bit % 8);
        return;
    }
    // 24-bit pixels are stored blue, green, red.
    if (c.bits == 24) {
        row[bit / 8] = b;
        row[bit / 8 + 1] = g;
        row[bit / 8 + 2] = r;
        return;
    }
    // Each channel scaled to its mask; these colours are all 0 or 255.
    const unsigned *m = c.masks;
    // 16-bit and 32-bit pixels are the OR of the full masks of the channels that are on: magenta
    // with 5-6-5 masks is 0xf800 | 0x1f = 0xf81f. Without bit fields the header carries no masks,
    // so the masks listed only shape the pixels.
    unsigned v = (r ? m[0] : 0) | (g ? m[1] : 0) | (b ? m[2] : 0);
    // Written little-endian in 2 or 4 bytes.
    put(row, bit / 8, v, c.bits / 8);
}

// The picture in the case's layout: headers, masks, palette, rows; an RLE
// case's rows are the stream given.
bytes layout_bmp(const layout_case &c, const bytes &rle = {})
{
    bytes b, pixels;
    // The row size for 5 pixels, padded to 4 bytes: 4 bytes at 1 and 4 bits, 8 at 8 bits, 12 at
    // 16, 16 at 24 and 20 at 32.
    long stride = (5 * c.bits + 31) / 32 * 4;
    for (int r = 0; r < 3; r++) {
        bytes row(stride);
        for (int x = 0; x < 5; x++)
            put_pixel(row, (long)x * c.bits, c, c.bits == 1 ? indices[c.top_down ? r : 2 - r][x] & 1
                                                            : indices[c.top_down ? r : 2 - r][x]);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    // An RLE case keeps the headers and palette but puts the stream where the rows would be.
    if (!rle.empty())
        pixels = rle;
    bool fields = c.compression == 3;
    // OS/2 palette entries are 3 bytes, others 4. Formats of 8 bits or fewer carry a full palette
    // of 2^bits entries, for example 256 at 8 bits.
    int entry = c.header == 12 ? 3 : 4, ncolours = c.bits <= 8 ? 1 << c.bits : 0;
    // The pixels follow the headers, then the 12 bytes of masks a 40-byte header needs for bit
    // fields (108-byte and 124-byte headers hold them inside), then the palette: 14 + 40 + 1024 =
    // 1078 at 8 bits.
    long offset = 14 + c.header + (fields && c.header == 40 ? 12 : 0) + entry * ncolours;
    add(b, 0x4d42, 2);
    add(b, offset + pixels.size(), 4);
    add(b, 0, 4);
    add(b, offset, 4);
    add(b, c.header, 4);
    if (c.header == 12) {
        add(b, 5, 2);
        add(b, 3, 2);
        add(b, 1, 2);
        add(b, c.bits, 2);
    } else {
        add(b, 5, 4);
        // A negative height marks the rows as top-down.
        add(b, c.top_down ? -3 : 3, 4);
        add(b, 1, 2);
        add(b, c.bits, 2);
        add(b, c.compression, 4);
        // The image size field sits at byte 34 of the file; for RLE it is the stream's length.
        add(b, pixels.size(), 4);
        add(b, 2835, 4);
        add(b, 2835, 4);
        // Colours used, at byte 46, is 0, which means the full palette;
        // RefusesAColourPastThePalette overwrites it.
        add(b, 0, 4);
        add(b, 0, 4);
        // After a 40-byte header the masks extend it by 12 bytes; in version 4 and 5 headers the
        // same bytes are the header's own mask fields.
        if (fields)
            for (unsigned m : c.masks)
                add(b, m, 4);
        // Zero-pads the larger headers up to their size, and keeps the 12 mask bytes after a
        // 40-byte one.
        b.resize(14 + c.header + (fields && c.header == 40 ? 12 : 0));
    }
    // The four picture colours come first, then a filler colour for the entries no pixel uses.
    // Little-endian writing gives blue, green, red and, in 4-byte entries, a zero.
    for (int i = 0; i < ncolours; i++)
        add(b, i < 4 ? colours[i] : 0x123456, entry);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// The loaded picture holds the picture's colours exactly.
void expect_picture(BITMAP *bmp, bool two_colours, const int (*want)[5] = indices)
{
    // The loaded picture must be 5 x 3 before any pixel is read; the ASSERT stops the function
    // there.
    ASSERT_EQ(bmp->w, 5);
    ASSERT_EQ(bmp->h, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            // At 1 bit the wanted index is reduced the same way the file was written.
            unsigned c = colours[two_colours ? want[y][x] & 1 : want[y][x]];
            EXPECT_EQ(getpixel(bmp, x, y) & 0xffffff, makecol32(c >> 16, c >> 8 & 255, c & 255)) << "at " << x << ", " << y;
        }
}

class PictureLayout : public ::testing::TestWithParam<layout_case> {};

// Loads without calling check_picture, within the 612 x 768 bounds, and compares all 15 pixels.
TEST_P(PictureLayout, LoadsItsExactColours)
{
    layout_case c = GetParam();
    headless_allegro();
    std::string path = write_file("layout.bmp", layout_bmp(c));
    BITMAP *bmp = NULL;
    ASSERT_TRUE(load_picture_within(&bmp, path.c_str(), 612, 768));
    expect_picture(bmp, c.bits == 1);
    destroy_bitmap(bmp);
}

// Masks of 8 bits a channel, and of 5-6-5 at 16 bits.
const unsigned rgb888[3] = {0xff0000, 0xff00, 0xff}, rgb565[3] = {0xf800, 0x7e0, 0x1f};

// Bit depths are mixed with top-down rows and with OS/2, version 4 and version 5 headers. The last
// case puts red in the low byte and green in the top byte.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureLayout,
    ::testing::Values(layout_case{"1-bit", 40, 1, 0, false, {}}, layout_case{"4-bit", 40, 4, 0, false, {}},
                      layout_case{"8-bit", 40, 8, 0, false, {}}, layout_case{"8-bit OS/2", 12, 8, 0, false, {}},
                      layout_case{"8-bit version 5 top-down", 124, 8, 0, true, {}},
                      layout_case{"16-bit 5-5-5", 40, 16, 0, false, {0x7c00, 0x3e0, 0x1f}},
                      layout_case{"16-bit 5-6-5 bit fields", 40, 16, 3, false, {rgb565[0], rgb565[1], rgb565[2]}},
                      layout_case{"24-bit top-down", 40, 24, 0, true, {}},
                      layout_case{"24-bit version 4", 108, 24, 0, false, {}},
                      layout_case{"24-bit version 5", 124, 24, 0, false, {}},
                      layout_case{"32-bit", 40, 32, 0, false, {rgb888[0], rgb888[1], rgb888[2]}},
                      layout_case{"32-bit bit fields", 40, 32, 3, false, {rgb888[0], rgb888[1], rgb888[2]}},
                      layout_case{"32-bit version 5 bit fields, top-down", 124, 32, 3, true, {rgb888[0], rgb888[1], rgb888[2]}},
                      layout_case{"32-bit bit fields in odd places", 108, 32, 3, false, {0xff, 0xff000000, 0xff00}}));

// One RLE stream for the 5 x 3 picture at 8 or 4 bits, and the cause of its refusal, if any.
struct rle_case {
    const char *what;
    int bits;
    bytes stream;
    const char *cause;   // null: accepted
};

std::ostream &operator<<(std::ostream &os, const rle_case &c) { return os << c.what; }

class RleWalk : public ::testing::TestWithParam<rle_case> {};

// The 5 x 3 picture in RLE, bottom row first: an absolute run, single
// runs, a run of two, then a move over the top row's last two pixels, which
// keep colour 0 (as they are in the picture).
const bytes rle8 = {0, 5, 3, 0, 1, 2, 3, 0, 0, 0, 1, 2, 1, 3, 1, 0, 1, 1, 1, 2, 0, 0, 2, 1, 1, 3, 0, 2, 2, 0, 0, 1};
// The RLE4 form: each byte of an encoded run holds two alternating pixels, and the absolute run of
// 5 takes three bytes, padded to four with a zero.
const bytes rle4 = {0, 5, 0x30, 0x12, 0x30, 0, 0, 0, 2, 0x23, 1, 0, 1, 0x10, 1, 0x20, 0, 0, 2, 0x11, 1, 0x30, 0, 2, 2, 0, 0, 1};

// The same with every row run out to its padded width of 8 pixels, as
// ImageMagick writes them, in a colour the picture does not use: an absolute
// run of 8, a run of 4 from x 4, and a move to x 6.  What lies past x 5 is
// dropped.
const bytes rle8_padded = {0, 8, 3, 0, 1, 2, 3, 200, 200, 200, 0, 0, 1, 2, 1, 3, 1, 0, 1, 1,
                           4, 2, 0, 0, 2, 1, 1, 3, 0, 2, 3, 0, 0, 1};
// Colour 15 fills the padding. The encoded run of 4 from x 4 alternates 2 and 15, so x 4 still
// gets colour 2.
const bytes rle4_padded = {0, 8, 0x30, 0x12, 0x3f, 0xff, 0, 0, 2, 0x23, 1, 0, 1, 0x10, 4, 0x2f, 0, 0,
                           2, 0x11, 1, 0x30, 0, 2, 3, 0, 0, 1};

// Returns a copy of b with v written over the bytes from at; it does not grow b. For example,
// with(rle8, 10, {9, 2}) turns the single pixel of colour 2 that starts row 1 into a run of 9, one
// past the row of 5 padded to 8.
bytes with(bytes b, size_t at, std::initializer_list<unsigned char> v)
{
    std::copy(v.begin(), v.end(), b.begin() + at);
    return b;
}

// Drops the final two bytes, the 0, 1 end-of-picture marker.
bytes without_end(bytes b)
{
    b.resize(b.size() - 2);
    return b;
}

TEST_P(RleWalk, RefusesARunOutOfBoundsOrLoadsTheRuns)
{
    rle_case c = GetParam();
    headless_allegro();
    // Compression 1 is RLE8 and 2 is RLE4, chosen by the case's bits.
    layout_case l = {"rle", 40, c.bits, c.bits == 8 ? 1u : 2u, false, {}};
    std::string path = write_file("rle.bmp", layout_bmp(l, c.stream));
    char why[160] = "";
    // Checked against the 612 x 768 bounds, not an exact size.
    bool ok = check_picture(path.c_str(), 612, 768, false, why);
    if (c.cause) {
        EXPECT_FALSE(ok);
        EXPECT_STREQ(why, c.cause);
        return;
    }
    ASSERT_TRUE(ok) << why;
    BITMAP *bmp = NULL;
    ASSERT_TRUE(load_picture_within(&bmp, path.c_str(), 612, 768));
    expect_picture(bmp, false);
    destroy_bitmap(bmp);
}

// A missing end marker and an absolute run that reads past the data give the same cause.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RleWalk,
    ::testing::Values(
        rle_case{"RLE8", 8, rle8, nullptr}, rle_case{"RLE4", 4, rle4, nullptr},
        rle_case{"RLE8 rows run out to their padded width", 8, rle8_padded, nullptr},
        rle_case{"RLE4 rows run out to their padded width", 4, rle4_padded, nullptr},
        rle_case{"an absolute RLE4 run of 6, its last pixel dropped", 4, with(rle4, 1, {6}), nullptr},
        rle_case{"a run past its padded row", 8, with(rle8, 10, {9, 2}),
                 "has an RLE run of 9 pixels at x 0, past the end of its row of 5 padded to 8"},
        rle_case{"a run from the padding past it", 8, with(rle8_padded, 20, {5, 2}),
                 "has an RLE run of 5 pixels at x 4, past the end of its row of 5 padded to 8"},
        rle_case{"an absolute run past its padded row", 4, with(rle4, 1, {9}),
                 "has an RLE run of 9 pixels at x 0, past the end of its row of 5 padded to 8"},
        rle_case{"a move past the padding", 8, with(rle8, 26, {0, 2, 6, 0}), "has an RLE move to (9, 2), past the end of its 5 x 3 pixels"},
        rle_case{"a move past the end", 8, with(rle8, 26, {0, 2, 0, 3}), "has an RLE move to (3, 5), past the end of its 5 x 3 pixels"},
        rle_case{"pixels past the last row", 8, with(rle8, 26, {0, 0, 1, 1}), "has RLE pixels past its last row"},
        rle_case{"no end marker", 8, without_end(rle8), "has RLE pixels that end without an end marker"},
        rle_case{"an absolute run past the data", 8, {0, 5, 1, 2}, "has RLE pixels that end without an end marker"}));

// A sparse file of 2 GB whose RLE stream claims all of it: refused from its
// header, never read.
TEST(RleWalk, RefusesAStreamLongerThanThePictureCouldTake)
{
    // The RLE8 picture, then its image size field at byte 34 is set to 2000000000. The file is
    // stretched as a hole to 1078 + 2000000000 bytes, so the header's claim fits the file's
    // length.
    bytes b = layout_bmp({"rle", 40, 8, 1, false, {}}, rle8);
    put(b, 34, 2000000000, 4);
    char why[160];
    EXPECT_FALSE(check_picture(write_file("long.bmp", b, 2000001078).c_str(), 612, 768, false, why));
    EXPECT_STREQ(why, "claims 2000000000 bytes of RLE pixels, more than 5 x 3 pixels take (122)");
}

// A palette of four colours and a pixel of colour 9.
TEST(PictureLayout, RefusesAColourPastThePalette)
{
    headless_allegro();
    bytes b = layout_bmp({"8-bit", 40, 8, 0, false, {}});
    // Colours used, at byte 46, is cut to 4 while all 256 entries stay in the file.
    put(b, 46, 4, 4);
    b[b.size() - 4] = 9;   // the last row's last pixel, ahead of its padding
    char why[160];
    EXPECT_FALSE(check_picture(write_file("colours.bmp", b).c_str(), 612, 768, false, why));
    EXPECT_STREQ(why, "uses colour 9 of a palette of 4");
}

// ---- Sounds ----

struct chunk {
    // A RIFF chunk as write_wav writes it: the 4-character tag, the length and the body, plus a
    // pad byte after an odd body.
    const char *tag;
    bytes body;
    long long len = -1;   // the length its header gives, when not its body's
};

// A PCM-style format body: format code, channels, rate, bytes a second (rate * align), block align
// and bits, zero-padded or cut to len bytes. For example, stereo8 gets an align of 2 and 22050
// bytes a second.
chunk fmt(unsigned format, unsigned channels, unsigned rate, unsigned bits, int align = -1, unsigned len = 16)
{
    bytes b;
    unsigned a = align >= 0 ? align : channels * bits / 8;
    add(b, format, 2);
    add(b, channels, 2);
    add(b, rate, 4);
    add(b, rate * a, 4);
    add(b, a, 2);
    add(b, bits, 2);
    // A len of 14 cuts off the bits field; 18 adds an empty extension-size field.
    b.resize(len);
    return {"fmt ", b};
}

// The extensible header as sox and ffmpeg write it, of the sub-format given
// (1 PCM, 3 float).
chunk extensible(unsigned sub, unsigned channels, unsigned rate, unsigned bits)
{
    // A 40-byte body of format 0xfffe. Its extension, from byte 16, holds the extension size 22,
    // the valid bits, and a channel mask with one bit for each channel (3 for stereo, 255 for
    // eight). Then comes the sub-format GUID: its first two bytes carry the code, followed by the
    // remaining 14 bytes.
    chunk c = fmt(0xfffe, channels, rate, bits, -1, 40);
    put(c.body, 16, 22, 2);
    put(c.body, 18, bits, 2);
    put(c.body, 20, (1u << channels) - 1, 4);
    put(c.body, 24, sub, 2);
    const unsigned char guid[] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    std::copy(guid, guid + sizeof guid, c.body.begin() + 26);
    return c;
}

// The baseline formats: 16-bit mono at 22050 Hz and 8-bit stereo at 11025 Hz.
const chunk pcm16 = fmt(1, 1, 22050, 16), stereo8 = fmt(1, 2, 11025, 8);

// n bytes of a rising ramp.
chunk data(size_t n)
{
    bytes b(n);
    // Byte i is i * 7 modulo 256 (0, 7, 14, 21, ...), so neighbouring samples differ, and the
    // second 16-bit value is 14 | 21 << 8.
    for (size_t i = 0; i < n; i++)
        b[i] = i * 7 & 255;
    return {"data", b};
}

// A whole WAV file: the chunks in order, plus two ways to make its lengths disagree with its
// bytes.
struct wav_layout {
    std::vector<chunk> chunks;
    long long riff_extra;   // added to the true RIFF length
    long long data_len;     // > 0: the last chunk is a data header claiming this, over a hole
};

std::string write_wav(const char *name, const wav_layout &s)
{
    bytes b;
    add(b, "RIFF");
    // A placeholder for the RIFF length, filled in at the end.
    add(b, 0, 4);
    add(b, "WAVE");
    for (const chunk &c : s.chunks) {
        add(b, c.tag);
        // A chunk's own len, when set, overrides its body's length, for example 0xffffffff for a
        // streamed data chunk with nothing after its header.
        add(b, c.len >= 0 ? c.len : (long long)c.body.size(), 4);
        b.insert(b.end(), c.body.begin(), c.body.end());
        // RIFF keeps chunks on even bytes: an odd body gets a zero pad byte that its length does
        // not count.
        if (c.body.size() % 2)
            b.push_back(0);
    }
    long long length = b.size();
    // A nonzero data_len adds a final data header claiming that many bytes and sets the file
    // length to cover them, so the sound data is a hole of zeros.
    if (s.data_len) {
        add(b, "data");
        add(b, s.data_len, 4);
        length = b.size() + s.data_len;
    }
    // The RIFF length counts everything after its 8-byte header, shifted by riff_extra.
    put(b, 4, length - 8 + s.riff_extra, 4);
    return write_file(name, b, length);
}

// One WAV case: the layout, the expected cause, and the longest duration in seconds passed to the
// check.
struct sound_case {
    const char *what;
    wav_layout layout;
    const char *cause;   // null: accepted
    int seconds = 10;    // the longest the sound may last
};

std::ostream &operator<<(std::ostream &os, const sound_case &c) { return os << c.what; }

class SoundCheck : public ::testing::TestWithParam<sound_case> {};

// The first chunk of the tag.
const chunk &first(const wav_layout &s, const char *tag)
{
    for (const chunk &c : s.chunks)
        if (!strcmp(c.tag, tag))
            return c;
    return s.chunks.back();
}

// The signed 16-bit value of the sample's n-th value.
int sample_value(const SAMPLE *s, long n) { return (int)((unsigned short *)s->data)[n] - 0x8000; }

// Accepted 8 and 16-bit sounds load as the file says, in 16 bits.
TEST_P(SoundCheck, RefusesWithItsCauseOrLoadsAsTheFileSays)
{
    sound_case c = GetParam();
    headless_allegro();
    std::string path = write_wav("sound.wav", c.layout);
    char why[160] = "";
    bool ok = check_sound(path.c_str(), c.seconds, why);
    if (c.cause) {
        EXPECT_FALSE(ok);
        EXPECT_STREQ(why, c.cause);
        return;
    }
    ASSERT_TRUE(ok) << why;
    SAMPLE *s = NULL;
    ASSERT_TRUE(load_sound(&s, path.c_str(), c.seconds));
    const bytes &b = first(c.layout, "fmt ").body;
    const bytes &d = first(c.layout, "data").body;
    // Channels, bits and rate are read from the low bytes of their fields, which is enough for the
    // values these cases use.
    int channels = b[2], bits = b[14], size = bits / 8;
    // Every accepted sound loads as 16 bits, whatever the file's depth.
    EXPECT_EQ(s->bits, 16);
    EXPECT_EQ(s->stereo, channels == 2 ? TRUE : FALSE);
    EXPECT_EQ(s->freq, (int)(b[4] | b[5] << 8));
    // len counts frames. Multiplied by channels and bytes per value, it must equal the data
    // rounded down to whole frames: 200 bytes of 8-bit stereo are 100 frames.
    ASSERT_EQ((size_t)s->len * channels * size, d.size() / (channels * size) * (channels * size));
    for (size_t i = 0; i + size <= d.size(); i += size) {
        // 8-bit data is unsigned around 128 and scaled by 256, so 0 gives -32768 and 255 gives
        // 32512; 16-bit data is signed little-endian.
        int want = bits == 8 ? (d[i] - 128) * 256 : (int16_t)(d[i] | d[i + 1] << 8);
        // Values are compared in file order, with both channels interleaved.
        ASSERT_EQ(sample_value(s, i / size), want) << "at byte " << i;
    }
    destroy_sample(s);
}

// Seven bytes long, so write_wav adds a pad byte and the chunk takes 16 bytes in all.
const chunk list_odd = {"LIST", bytes(7, 'x')};

// The chunks, then n empty ones.
std::vector<chunk> then_empty(std::vector<chunk> chunks, int n)
{
    // Each empty chunk is an 8-byte header with length 0.
    chunks.insert(chunks.end(), n, chunk{"junk", {}});
    return chunks;
}

// The 2 GB, 11 s and 300 s cases put only a format chunk in chunks and let data_len add the data
// header over a hole.
INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundCheck,
    ::testing::Values(
        sound_case{"16-bit mono", {{pcm16, data(200)}, 0, 0}, nullptr},
        sound_case{"8-bit stereo", {{stereo8, data(200)}, 0, 0}, nullptr},
        sound_case{"an odd chunk and its pad byte first", {{list_odd, pcm16, list_odd, data(200)}, 0, 0}, nullptr},
        sound_case{"odd 8-bit data, padded, a chunk after", {{fmt(1, 1, 8000, 8), data(201), list_odd}, 0, 0}, nullptr},
        sound_case{"a format chunk of 18 bytes", {{fmt(1, 2, 44100, 16, -1, 18), data(400)}, 0, 0}, nullptr},
        sound_case{"two sound data chunks: the first plays", {{pcm16, data(100), data(300)}, 0, 0}, nullptr},
        sound_case{"10 s exactly", {{fmt(1, 1, 4000, 8), data(40000)}, 0, 0}, nullptr},
        sound_case{"a RIFF length past the file: to its end", {{pcm16, data(100)}, 10, 0}, nullptr},
        sound_case{"format chunk of 14 bytes", {{fmt(1, 1, 22050, 16, -1, 14), data(100)}, 0, 0},
                   "has a format chunk of 14 bytes, shorter than the 16 of PCM"},
        sound_case{"empty format chunk", {{{"fmt ", {}}, data(100)}, 0, 0},
                   "has a format chunk of 0 bytes, shorter than the 16 of PCM"},
        sound_case{"mu-law", {{fmt(7, 1, 8000, 8), data(100)}, 0, 0}, "is mu-law sound (format 0x7), not PCM or float"},
        sound_case{"IMA ADPCM", {{fmt(0x11, 1, 22050, 4, 256, 20), data(512)}, 0, 0},
                   "is IMA ADPCM sound (format 0x11), not PCM or float"},
        sound_case{"an unknown format", {{fmt(0x1234, 1, 22050, 16), data(100)}, 0, 0},
                   "is sound of format 0x1234, not PCM or float"},
        sound_case{"extensible of A-law", {{extensible(6, 1, 8000, 8), data(100)}, 0, 0},
                   "is A-law sound (format 0x6), not PCM or float"},
        sound_case{"extensible cut to 18 bytes", {{fmt(0xfffe, 2, 44100, 16, -1, 18), data(100)}, 0, 0},
                   "has an extensible format chunk of 18 bytes, shorter than its 40"},
        sound_case{"12-bit PCM", {{fmt(1, 1, 22050, 12), data(100)}, 0, 0}, "is 12-bit PCM, expected 8, 16, 24 or 32 bits"},
        sound_case{"16-bit float", {{fmt(3, 1, 22050, 16), data(100)}, 0, 0}, "is 16-bit float, expected 32 or 64 bits"},
        sound_case{"no channels", {{fmt(1, 0, 22050, 16), data(100)}, 0, 0}, "has 0 channels, expected 1 to 8"},
        sound_case{"nine channels", {{fmt(1, 9, 22050, 16), data(180)}, 0, 0}, "has 9 channels, expected 1 to 8"},
        sound_case{"rate 0", {{fmt(1, 1, 0, 16), data(100)}, 0, 0}, "has a sample rate of 0 Hz, expected 4000 to 192000"},
        sound_case{"huge rate", {{fmt(1, 1, 4000000000u, 16), data(100)}, 0, 0},
                   "has a sample rate of 4000000000 Hz, expected 4000 to 192000"},
        sound_case{"block align wrong", {{fmt(1, 2, 22050, 16, 2), data(100)}, 0, 0},
                   "has a block align of 2, but 2 channels of 16 bits take 4"},
        sound_case{"data before its format", {{data(100), pcm16}, 0, 0}, "has its sound data before its format chunk"},
        sound_case{"two format chunks", {{pcm16, stereo8, data(100)}, 0, 0}, "has two format chunks"},
        sound_case{"no sound data", {{pcm16, list_odd}, 0, 0}, "has no sound data chunk"},
        sound_case{"no format", {{list_odd}, 0, 0}, "has no format chunk"},
        sound_case{"nothing after WAVE", {{}, 0, 0}, "has no format chunk"},
        sound_case{"empty sound data at the end", {{pcm16, data(0)}, 0, 0},
                   "has a sound data chunk at byte 36 that holds no samples"},
        sound_case{"empty sound data, a chunk after it", {{pcm16, data(0), list_odd}, 0, 0},
                   "has a sound data chunk at byte 36 that holds no samples"},
        sound_case{"empty sound data, chunks after it", {{pcm16, data(0), list_odd, {"cue ", bytes(28, 0)}}, 0, 0},
                   "has a sound data chunk at byte 36 that holds no samples"},
        sound_case{"empty sound data, a chunk, then bytes past the RIFF data", {{pcm16, data(0), list_odd, {"\x01\x02\x03\x04", bytes(9, 7)}}, -18, 0},
                   "has a sound data chunk at byte 36 that holds no samples"},
        sound_case{"empty sound data, then more chunks than a header may have", {then_empty({pcm16, data(0)}, 100), 0, 0},
                   "has a sound data chunk at byte 36 that holds no samples"},
        sound_case{"a streaming length, a chunk after it", {{pcm16, {"data", {}, 0xffffffffu}, list_odd}, 0, 0},
                   "has a sound data chunk of 4294967295 bytes at byte 36, past the chunk after it at byte 44"},
        sound_case{"a length past the file, a chunk after it", {{pcm16, {"data", {}, 1000}, list_odd}, 0, 0},
                   "has a sound data chunk of 1000 bytes at byte 36, past the chunk after it at byte 44"},
        sound_case{"a streamed 8-bit sound of printable samples", {{fmt(1, 1, 8000, 8), {"data", bytes(400, 'x'), 0}}, 0, 0},
                   nullptr},
        sound_case{"half a 16-bit frame", {{pcm16, data(101)}, 0, 0},
                   "has 101 bytes of sound data, not whole frames of 2 bytes"},
        sound_case{"11 s of sound", {{fmt(1, 1, 4000, 8), data(44000)}, 0, 0}, "lasts 11 s, longer than the 10 s it may"},
        sound_case{"2 GB of sound, sparse", {{fmt(1, 2, 44100, 16)}, 0, 2000000000}, "lasts 11337 s, longer than the 10 s it may"},
        sound_case{"11 s at 192 kHz in 8 float channels, sparse", {{fmt(3, 8, 192000, 64)}, 0, 11LL * 192000 * 64},
                   "lasts 11 s, longer than the 10 s it may"},
        sound_case{"300 s at 192 kHz in 8 float channels, sparse", {{fmt(3, 8, 192000, 64)}, 0, 300LL * 192000 * 64},
                   "has 3515 MB of sound data, more than the 256 MB a sound may have", 300},
        sound_case{"256 MB and a frame of 8 channels, sparse", {{fmt(1, 8, 192000, 16)}, 0, (256LL << 20) + 16},
                   "has 256 MB of sound data, more than the 256 MB a sound may have", 300},
        sound_case{"RIFF length smaller than the chunks", {{pcm16, data(100)}, -50, 0},
                   "has a chunk of 100 bytes at byte 36, past the end of its RIFF data (94 bytes)"},
        sound_case{"only a format chunk", {{pcm16}, 0, 0}, "has no sound data chunk"},
        sound_case{"many chunks", {std::vector<chunk>(70, chunk{"junk", {}}), 0, 0},
                   "has more than 64 chunks before its sound data"}));

TEST(SoundCheck, RefusesOtherBytesAndCutHeaders)
{
    char why[160];
    EXPECT_FALSE(check_sound(write_file("text.wav", {'h', 'e', 'l', 'l', 'o'}).c_str(), 10, why));
    EXPECT_STREQ(why, "not a WAV sound");
    // The layout is the 12-byte RIFF header, the format chunk up to byte 36, the LIST chunk's
    // header up to 44 and its 7 bytes up to 51, the pad byte, then the data chunk.
    std::string path = write_wav("cut.wav", {{pcm16, list_odd, data(100)}, 0, 0});
    // Cut at 40, inside the LIST chunk's 8-byte header.
    ASSERT_EQ(truncate(path.c_str(), 40), 0);
    EXPECT_FALSE(check_sound(path.c_str(), 10, why));
    EXPECT_STREQ(why, "is truncated: 40 bytes, the header of its chunk at byte 36 ends at 44");
    path = write_wav("cut.wav", {{pcm16, list_odd, data(100)}, 0, 0});
    // Cut at 48, inside the LIST chunk's 7-byte body, which runs to 51.
    ASSERT_EQ(truncate(path.c_str(), 48), 0);
    EXPECT_FALSE(check_sound(path.c_str(), 10, why));
    EXPECT_STREQ(why, "is truncated: 48 bytes, its 'LIST' chunk ends at 51");
}

// The lengths a writer to a pipe leaves, and a data length cut short by a
// copy: the sound runs to the end of the file in whole frames, whatever
// the RIFF length says.
TEST(SoundCheck, PlaysAStreamedSoundToTheEndOfTheFile)
{
    headless_allegro();
    // The lengths a pipe writer leaves (0 or all ones), values around 2^31, and 1000, far past the
    // 203 bytes of data.
    const unsigned lengths[] = {0, 0xffffffffu, 0x7ffff000u, 0x80000000u, 1000};
    for (unsigned len : lengths) {
        SCOPED_TRACE(len);
        // Stereo at 16 bits, so frames are 4 bytes; the 203 data bytes are followed by a pad byte.
        std::string path = write_wav("streamed.wav", {{fmt(1, 2, 44100, 16), data(203)}, 0, 0});
        bytes b = read_file(path);
        // Byte 4 is the RIFF length and byte 40 the data chunk's length, since the data chunk's
        // header is at 36.
        put(b, 4, len, 4);
        put(b, 40, len, 4);
        // Rewrites the same file without stretching it; the fixture name matches path.
        write_file("streamed.wav", b);
        SAMPLE *s = NULL;
        ASSERT_TRUE(load_sound(&s, path.c_str(), 10));
        EXPECT_EQ(s->len, 51);   // 204 bytes with the pad byte: 51 whole frames
        EXPECT_EQ(sample_value(s, 1), (int16_t)(14 | 21 << 8));
        destroy_sample(s);
    }
}

// Appends the float's bit pattern, low byte first.
void add_float(bytes &b, float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    add(b, u, 4);
}

void add_double(bytes &b, double f)
{
    uint64_t u;
    memcpy(&u, &f, 8);
    add(b, u, 8);
}

// Each value in size little-endian bytes. Negatives keep the low bytes of their two's complement,
// so -0x10000 in 4 bytes is 00 00 ff ff.
bytes samples(std::initializer_list<long long> v, int size)
{
    bytes b;
    for (long long x : v)
        add(b, (unsigned long long)x, size);
    return b;
}

bytes floats(std::initializer_list<float> v)
{
    bytes b;
    for (float x : v)
        add_float(b, x);
    return b;
}

// A format chunk, raw data bytes, whether the loaded sample is stereo, and the 16-bit values
// expected in file order.
struct conversion_case {
    const char *what;
    chunk format;
    bytes data;
    bool stereo;
    std::vector<int> want;   // the sample's values, 16-bit signed
};

std::ostream &operator<<(std::ostream &os, const conversion_case &c) { return os << c.what; }

class SoundConversion : public ::testing::TestWithParam<conversion_case> {};

// Every layout comes out in the 16 bits the mixer plays, at the file's
// rate: exact where 16 bits hold the value, rounded where they do not,
// held at the ends rather than wrapped.
TEST_P(SoundConversion, GivesThe16BitValues)
{
    conversion_case c = GetParam();
    headless_allegro();
    std::string path = write_wav("conversion.wav", {{c.format, {"data", c.data}}, 0, 0});
    SAMPLE *s = NULL;
    ASSERT_TRUE(load_sound(&s, path.c_str(), 10));
    EXPECT_EQ(s->bits, 16);
    EXPECT_EQ(s->stereo, c.stereo ? TRUE : FALSE);
    // The rate is bytes 4 to 7 of the format body.
    EXPECT_EQ(s->freq, (int)le32(&c.format.body[4]));
    // Six and eight channels come out mono, so the expected count is the number of frames: 18
    // values over 6 channels give 3.
    ASSERT_EQ((size_t)s->len * (c.stereo ? 2 : 1), c.want.size());
    // For example, the 24-bit value 0x000080 is half a 16-bit step and is expected as 1, while
    // 0x123400 gives exactly 0x1234. Floats scale by 32768, so 0.5 gives 16384, and anything
    // beyond 1.0 or -1.0 is held at 32767 or -32768.
    for (size_t i = 0; i < c.want.size(); i++)
        EXPECT_EQ(sample_value(s, i), c.want[i]) << "value " << i;
    destroy_sample(s);
}

// 0.25, -0.5 and 1.5 expect 8192, -16384 and 32767, the last held at the top.
bytes float64_data()
{
    bytes b;
    add_double(b, 0.25);
    add_double(b, -0.5);
    add_double(b, 1.5);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundConversion,
    ::testing::Values(
        conversion_case{"8-bit", fmt(1, 1, 8000, 8), {0, 128, 255, 129}, false, {-32768, 0, 32512, 256}},
        conversion_case{"24-bit, rounded", fmt(1, 1, 48000, 24),
                        samples({0x123400, 0x000080, 0x00007f, 0xffff80, 0xffff7f, 0x7fffff, 0x800000}, 3), false,
                        {0x1234, 1, 0, 0, -1, 32767, -32768}},
        conversion_case{"32-bit, rounded", fmt(1, 2, 96000, 32), samples({0x12348000, 0x7fffffff, 0x80000000, -0x10000}, 4),
                        true, {0x1235, 32767, -32768, -1}},
        conversion_case{"32-bit float", fmt(3, 1, 44100, 32), floats({0.5f, -1.0f, 1.0f, 100 / 32768.0f, 2.0f, -3.0f}),
                        false, {16384, -32768, 32767, 100, 32767, -32768}},
        conversion_case{"64-bit float", fmt(3, 1, 192000, 64), float64_data(), false, {8192, -16384, 32767}},
        conversion_case{"extensible 24-bit stereo", extensible(1, 2, 44100, 24), samples({0x100000, -0x100000}, 3),
                        true, {0x1000, -0x1000}},
        conversion_case{"extensible float", extensible(3, 1, 4000, 32), floats({0.25f}), false, {8192}},
        conversion_case{"16-bit 96 kHz", fmt(1, 1, 96000, 16), samples({-5, 7}, 2), false, {-5, 7}},
        conversion_case{"six channels mixed down", fmt(1, 6, 48000, 16),
                        samples({600, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}, 2), false, {100, 4, -4}},
        conversion_case{"eight channels of 32767", extensible(1, 8, 48000, 16), samples({32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}, 2),
                        false, {32767}}));

// ---- What is not a plain file ----

struct place_case {
    // A kind of thing at the fixture path, and the cause both checks must give for it.
    const char *what;
    const char *cause;
};

std::ostream &operator<<(std::ostream &os, const place_case &c) { return os << c.what; }

class PlaceCheck : public ::testing::TestWithParam<place_case> {};

// Puts the thing named by what at path.
void make_place(const char *what, const std::string &path)
{
    // Whatever an earlier case left at the path is removed first; for "missing", nothing else is
    // made.
    std::filesystem::remove_all(path);
    std::string w = what;
    // Makes a folder, a FIFO, a link to /dev/zero standing for a character device, a link to
    // itself, a link to a path that does not exist, an empty file, or a bound Unix socket. The
    // character-device case expects the checks to follow links before telling what stands there.
    if (w == "folder")
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    else if (w == "named pipe")
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    else if (w == "character device")
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    else if (w == "symbolic link loop")
        ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0);
    else if (w == "dangling link")
        ASSERT_EQ(symlink((path + ".nowhere").c_str(), path.c_str()), 0);
    else if (w == "empty")
        write_file(std::filesystem::path(path).filename().c_str(), {});
    else if (w == "socket") {
        // Binding creates the socket file, which stays in the folder after close.
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        // snprintf copies the path into sun_path, cutting it at that field's size.
        snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(s, (sockaddr *)&a, sizeof a), 0);
        close(s);
    }
}

// Every kind of data file goes through the same opening: each is refused
// by what it really is, and none blocks.
TEST_P(PlaceCheck, RefusesByWhatStandsThere)
{
    place_case c = GetParam();
    headless_allegro();
    char why[160];
    std::string path = fixture("place");
    make_place(c.what, path);
    // The picture and sound checks must give the same cause; the font loader must only refuse.
    EXPECT_FALSE(check_picture(path.c_str(), 100, 100, true, why));
    EXPECT_STREQ(why, c.cause);
    EXPECT_FALSE(check_sound(path.c_str(), 10, why));
    EXPECT_STREQ(why, c.cause);
    ALFONT_FONT *f = NULL;
    EXPECT_FALSE(load_font(&f, path.c_str()));
    // Cleared after the case as well.
    std::filesystem::remove_all(path);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlaceCheck,
    ::testing::Values(place_case{"missing", "is missing"}, place_case{"dangling link", "is missing"},
                      place_case{"empty", "is empty"}, place_case{"folder", "is a folder, not a file"},
                      place_case{"named pipe", "is a named pipe, not a file"},
                      place_case{"character device", "is a character device, not a file"},
                      place_case{"socket", "is a socket, not a file"},
                      place_case{"symbolic link loop", "cannot be opened: Too many levels of symbolic links"}));

TEST(PlaceCheck, NamesTheCauseOfAPathThatCannotBeOpened)
{
    char why[160];
    // A plain file used as a folder in the path: opening fails with ENOTDIR, whose text the cause
    // carries.
    std::string file = write_file("plain", {'x'});
    EXPECT_FALSE(check_sound((file + "/main.wav").c_str(), 10, why));
    EXPECT_STREQ(why, "cannot be opened: Not a directory");
}

// Root reads any file, so the check runs in a child that has given up root
// for nobody, on a file in the private folder it may not enter.
TEST(PlaceCheck, NamesADeniedPermission)
{
    std::string file = write_file("private.wav", {'x'});
    // The file is readable only by its owner, and the folder can be entered only by its owner.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(chmod(folder->path.c_str(), 0700), 0);
    // The check runs in a forked child, which reports through its exit status: 0 for the expected
    // refusal, 1 for anything else, and 2 when it could not give up root.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char why[160] = "";
        // The group is dropped before the user, since once the process is no longer root it may
        // not set its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        bool ok = check_sound(file.c_str(), 10, why);
        // _exit leaves without running exit handlers or flushing the stdio buffers the child
        // inherited.
        _exit(!ok && !strcmp(why, "cannot be opened: Permission denied") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// ---- The font ----

bytes real_font() { return read_file(data_path("airstream.ttf")); }

// The table record of tag in an OpenType directory, or npos.
size_t table_record(const bytes &b, const char *tag)
{
    // The table count is big-endian at bytes 4 and 5; the 16-byte records start at byte 12, each
    // beginning with its 4-byte tag.
    unsigned n = b[4] << 8 | b[5];
    for (unsigned i = 0; i < n; i++)
        if (!memcmp(&b[12 + 16 * i], tag, 4))
            return 12 + 16 * i;
    return std::string::npos;
}

size_t table_at(const bytes &b, const char *tag)
{
    size_t r = table_record(b, tag);
    // The table's offset: big-endian bytes 8 to 11 of its record.
    return (size_t)b[r + 8] << 24 | b[r + 9] << 16 | b[r + 10] << 8 | b[r + 11];
}

void put_be16(bytes &b, size_t at, unsigned v)
{
    b[at] = v >> 8;
    b[at + 1] = v & 255;
}

void add_be32(bytes &b, unsigned long v)
{
    // Appends v big-endian, the byte order of every OpenType field.
    for (int i = 3; i >= 0; i--)
        b.push_back(v >> 8 * i & 255);
}

// The font as a collection of n fonts whose list points each at a table
// directory step bytes after the last (0: all at the font's own), its
// tables moved along with it.
bytes collection(const bytes &font, unsigned n, unsigned step)
{
    // The collection header: the tag, version 1.0, then the font count and one directory offset
    // for each font.
    bytes b = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    add_be32(b, n);
    // The font's bytes follow the offset list, starting at 12 + 4n: byte 20 for two fonts, 4108
    // for 1024.
    unsigned start = 12 + 4 * n;
    for (unsigned i = 0; i < n; i++)
        add_be32(b, start + i * step);
    b.insert(b.end(), font.begin(), font.end());
    // Table offsets in a collection count from the file's start, so each record's offset in the
    // copied directory is moved on by start.
    for (unsigned t = 0, tables = font[4] << 8 | font[5]; t < tables; t++) {
        // Record t of the copy: the directory at start, its 12-byte head, 16-byte records, and the
        // offset field 8 bytes into the record.
        size_t at = start + 12 + 16 * t + 8;
        unsigned offset = b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        bytes moved;
        add_be32(moved, offset + start);
        std::copy(moved.begin(), moved.end(), b.begin() + at);
    }
    return b;
}

struct font_case {
    const char *what;
    const char *cause;   // null: accepted
};

std::ostream &operator<<(std::ostream &os, const font_case &c) { return os << c.what; }

class FontCheck : public ::testing::TestWithParam<font_case> {};

// The game's font, damaged the way the case says.
bytes damaged_font(const std::string &what)
{
    bytes b = real_font();
    if (what == "no '!'") {
        // The character map's segment holding '!' made to start after it.
        size_t cmap = table_at(b, "cmap"), sub = cmap + (b[cmap + 8] << 24 | b[cmap + 9] << 16 | b[cmap + 10] << 8 | b[cmap + 11]);
        // segCountX2 halved gives the segment count.
        unsigned segments = (b[sub + 6] << 8 | b[sub + 7]) / 2;
        for (unsigned i = 0; i < segments; i++) {
            // End codes start 14 bytes in; start codes follow them after a 2-byte pad, 2 *
            // segments + 2 bytes further on.
            size_t end = sub + 14 + 2 * i, start = end + 2 * segments + 2;
            // A segment covering '!' (33) now starts at 34, which leaves '!' unmapped.
            if ((b[start] << 8 | b[start + 1]) <= '!' && (b[end] << 8 | b[end + 1]) >= '!')
                put_be16(b, start, '!' + 1);
        }
    } else if (what == "huge em")
        put_be16(b, table_at(b, "head") + 18, 16384);
    else if (what == "tiny em")
        put_be16(b, table_at(b, "head") + 18, 16);
    else if (what == "huge ascender") {
        // The ascender in hhea and the sTypoAscender and usWinAscent fields in OS/2 are all set to
        // 30000.
        put_be16(b, table_at(b, "hhea") + 4, 30000);
        put_be16(b, table_at(b, "OS/2") + 68, 30000);
        put_be16(b, table_at(b, "OS/2") + 74, 30000);
    }
    else if (what == "cut tables")
        b.resize(b.size() / 2);
    else if (what == "cut directory")
        b.resize(40);
    else if (what == "cut in the directory's head")
        b.resize(10);
    else if (what == "a collection cut in its header") {
        // A one-font collection cut inside its 12-byte header.
        b = collection(b, 1, 0);
        b.resize(10);
    }
    else if (what == "a collection of 1,024 fonts on one directory")
        return collection(b, 1024, 0);
    else if (what == "a collection of directories that overlap")
        return collection(b, 2, 16);
    else if (what == "a collection cut in its list of fonts") {
        // Cut at 100 bytes, inside a list of 1024 offsets that ends at 4108.
        b = collection(b, 1024, 0);
        b.resize(100);
    }
    else if (what == "1,024 fonts on one directory of 65,535 records")
        return collection_of_one_directory();
    return b;
}

TEST_P(FontCheck, RefusesWithItsCauseOrDrawsTheGamesTexts)
{
    font_case c = GetParam();
    headless_allegro();
    std::string path = write_file("font.ttf", damaged_font(c.what));
    // stderr is captured so the exact message can be compared: one line of the form "tavuna: path:
    // cause".
    testing::internal::CaptureStderr();
    ALFONT_FONT *f = NULL;
    bool ok = load_font(&f, path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    if (c.cause) {
        EXPECT_FALSE(ok);
        // A refused font leaves the pointer null.
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(err, "tavuna: " + path + ": " + c.cause + "\n");
        return;
    }
    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(err, "");
    // An accepted font must take every size the game uses, with alfont_set_font_size returning 0
    // for each.
    for (int i = 0; i < game_text_height_count; i++)
        EXPECT_EQ(alfont_set_font_size(f, game_text_heights[i]), 0);
    alfont_destroy_font(f);
}

// A collection of 1024 fonts sharing one directory is accepted; two directories that overlap are
// refused.
INSTANTIATE_TEST_SUITE_P(Fonts, FontCheck,
                         ::testing::Values(font_case{"the game's font", nullptr},
                                           font_case{"no '!'", "has no character '!' for the game's texts"},
                                           font_case{"huge em", "has damaged metrics: ascender 735, descender -200 for an em of 16384 units"},
                                           font_case{"tiny em", "has damaged metrics: ascender 735, descender -200 for an em of 16 units"},
                                           font_case{"huge ascender", "has damaged metrics: ascender 30000, descender -200 for an em of 1000 units"},
                                           font_case{"cut tables", "is truncated: 27714 bytes, its 'CFF ' table ends at 38097"},
                                           font_case{"cut directory", "is truncated: 40 bytes, its table directory at byte 0 ends at 252"},
                                           font_case{"cut in the directory's head", "is truncated: 10 bytes, the head of its table directory at byte 0 ends at 12"},
                                           font_case{"a collection cut in its header", "is truncated: 10 bytes, its collection header ends at 12"},
                                           font_case{"a collection of 1,024 fonts on one directory", nullptr},
                                           font_case{"a collection of directories that overlap",
                                                     "has font table directories at bytes 20 and 36 that overlap"},
                                           font_case{"a collection cut in its list of fonts",
                                                     "is truncated: 100 bytes, its list of 1024 fonts ends at 4108"},
                                           font_case{"1,024 fonts on one directory of 65,535 records", "not a font FreeType can open"}));

// A BDF font: a text format holding one 8 x 8 bitmap glyph, 'A', and no outlines.
const char bitmap_font[] = "STARTFONT 2.1\nFONT -misc-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                           "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
                           "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\n"
                           "DWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n18\n24\n42\n7E\n42\n42\n42\n00\nENDCHAR\nENDFONT\n";

TEST(FontCheck, RefusesOtherKindsOfFile)
{
    headless_allegro();
    // Each case has an optional length; huge.ttf is the real font stretched with a hole to 257 <<
    // 20 = 269484032 bytes.
    struct {
        const char *name;
        bytes b;
        long long length;
        const char *cause;
    } cases[] = {
        {"bitmap.bdf", bytes(bitmap_font, bitmap_font + sizeof bitmap_font - 1), -1,
         "is a bitmap font without outlines, so it cannot be drawn anti-aliased at the game's sizes"},
        {"text.ttf", {'h', 'e', 'l', 'l', 'o'}, -1, "not a font FreeType can open"},
        {"huge.ttf", real_font(), 257 << 20, "is 269484032 bytes, more than a font of 256 MB"},
    };
    for (auto &c : cases) {
        // A length of -1 leaves the file as its bytes.
        std::string path = write_file(c.name, c.b, c.length);
        testing::internal::CaptureStderr();
        ALFONT_FONT *f = NULL;
        EXPECT_FALSE(load_font(&f, path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavuna: " + path + ": " + c.cause + "\n");
    }
}

} // namespace

namespace {

// The font check's list holds every character of every text the game draws:
// the string literals of the drawing calls and of the menu and options
// tables in the game's sources.
TEST(GameCharacters, CoverEveryTextTheGameDraws)
{
    // The game's drawing sources, read from the folder that GAME_SOURCE_DIR names at build time.
    const char *const sources[] = {"game.cpp", "hud.cpp", "menu.cpp", "options.cpp", "race.cpp"};
    int texts = 0;
    for (const char *name : sources) {
        bytes src = read_file(std::string(GAME_SOURCE_DIR) + "/" + name);
        // Each source must read as non-empty, or the test stops there.
        ASSERT_FALSE(src.empty()) << name;
        std::string all(src.begin(), src.end());
        // Reads line by line; when the last line has no newline, end becomes the text's size.
        for (size_t at = 0, end; at < all.size(); at = end + 1) {
            end = all.find('\n', at);
            if (end == std::string::npos)
                end = all.size();
            std::string line = all.substr(at, end - at);
            size_t first = line.find_first_not_of(' ');
            // A line counts as drawn text when it calls alfont_text, calls winner_screen with a
            // literal, or begins with {" as the rows of the menu and options tables do.
            bool drawn = line.find("alfont_text") != std::string::npos || line.find("winner_screen(\"") != std::string::npos ||
                         (first != std::string::npos && line.compare(first, 2, "{\"") == 0);
            // Lines that begin with // are skipped even when they match.
            if (!drawn || line.compare(first == std::string::npos ? 0 : first, 2, "//") == 0)
                continue;
            // Quotes are taken in pairs: each text runs from an opening quote to the next quote,
            // and the search resumes after the closing one.
            for (size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q + 1)) {
                size_t close = line.find('"', q + 1);
                std::string text = line.substr(q + 1, close - q - 1);
                texts++;
                for (size_t i = 0; i < text.size(); i++) {
                    // A '%' and the character after it are skipped, so for "%d" neither is
                    // checked.
                    if (text[i] == '%') {
                        i++;   // a conversion: its digits are in the list
                        continue;
                    }
                    // Spaces need not be in the list; every other character must be found in
                    // game_characters.
                    if (text[i] != ' ') {
                        EXPECT_NE(strchr(game_characters, text[i]), nullptr)
                            << name << ": '" << text[i] << "' of \"" << text << '"';
                    }
                }
                q = close;
            }
        }
    }
    // More than 40 texts found shows the scan still recognises the sources' lines.
    EXPECT_GT(texts, 40) << "the sources no longer read as expected";
}

} // namespace
