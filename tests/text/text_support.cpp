/*
 * Support for the text tests. headless starts Allegro once per process and initialises the layer
 * on each call. write_bdf writes a two-glyph BDF font into a temporary folder of this process's
 * own, whose files private_file records for removal at exit. ref_face opens a font through its own
 * FreeType library to compute the heights and advances a test expects. The wrapped allocators
 * count live blocks and can fail one chosen allocation, and yanone_test loads the game's font
 * before each test and destroys it after.
 */
#include "text_support.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

const char *const yanone_path = "/usr/share/fonts/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Bold.otf";

void headless()
{
    // Allegro is installed only once per process, with SYSTEM_NONE so no display is needed;
    // alfont_init runs every time and returns 0 at once when the layer is already initialised.
    static bool done = false;
    if (!done) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
        done = true;
    }
    ASSERT_EQ(alfont_init(), 0);
}

// The fonts a test writes go to a folder of this process's own, so runs
// side by side never share a file; it goes, with them, when the process ends.
struct private_folder {
    std::string dir;
    std::vector<std::string> files;
    private_folder()
    {
        std::string base = ::testing::TempDir();
        // A slash is added only when TempDir lacks a trailing one; mkdtemp replaces the six X's in
        // place, so it writes through the string's own buffer.
        std::string pattern = base + (base.empty() || base.back() == '/' ? "" : "/") + "text_tests.XXXXXX";
        if (mkdtemp(&pattern[0]))
            dir = pattern;
    }
    ~private_folder()
    {
        // The files go first because rmdir only removes an empty folder.
        for (const std::string &f : files)
            unlink(f.c_str());
        if (!dir.empty())
            rmdir(dir.c_str());
    }
};

static std::string private_file(const char *name)
{
    // The function-local static creates the folder on first use and removes it when the process
    // ends.
    static private_folder folder;
    std::string path = folder.dir + "/" + name;
    folder.files.push_back(path);
    return path;
}

std::string write_bdf(const char *name, int pixel_size, int ascent, int descent, const char *registry,
                      bool space_bitmap)
{
    std::string path = private_file((std::string(name) + ".bdf").c_str());
    FILE *out = fopen(path.c_str(), "w");
    // When the file cannot be opened, the path is still returned, with no file behind it.
    if (!out)
        return path;
    // The bounding box is ascent + descent rows high, its base at -descent: with ascent 5 and
    // descent 2 this writes FONTBOUNDINGBOX 6 7 0 -2.
    fprintf(out,
            "STARTFONT 2.1\n"
            "FONT -test-tiny-medium-r-normal--%d-100-75-75-c-60-%s-1\n"
            "SIZE %d 75 75\n"
            "FONTBOUNDINGBOX 6 %d 0 %d\n"
            "STARTPROPERTIES 5\n"
            "PIXEL_SIZE %d\n"
            "FONT_ASCENT %d\n"
            "FONT_DESCENT %d\n"
            "CHARSET_REGISTRY \"%s\"\n"
            "CHARSET_ENCODING \"1\"\n"
            "ENDPROPERTIES\n"
            "CHARS 2\n"
            "STARTCHAR space\nENCODING 32\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 1 1 0 0\n%sENDCHAR\n"
            // A 4 x 6 box open at the bottom, its bars at rows 0 and 2.
            "STARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 4 6 1 0\nBITMAP\n"
            "F0\n90\nF0\n90\n90\n90\nENDCHAR\n"
            "ENDFONT\n",
            pixel_size, registry, pixel_size, ascent + descent, -descent, pixel_size, ascent, descent, registry,
            space_bitmap ? "BITMAP\n00\n" : "");
    fclose(out);
    return path;
}

std::vector<char> read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ref_face::ref_face(const char *path)
{
    FT_Init_FreeType(&lib);
    if (FT_New_Face(lib, path, 0, &face) != 0)
        face = nullptr;
}

ref_face::~ref_face()
{
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

int ref_face::height_at(int s)
{
    if (FT_Set_Pixel_Sizes(face, 0, s) != 0)
        return -1;
    // The metrics are 26.6 fixed point, so >> 6 keeps whole pixels, the same sum the layer's size
    // search uses.
    return abs((int)(face->size->metrics.ascender >> 6)) + abs((int)(face->size->metrics.descender >> 6));
}

int ref_face::advance(FT_UInt glyph)
{
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0)
        return 0;
    return (int)(face->glyph->advance.x >> 6);
}

// --- allocation failures -------------------------------------------------

long live_allocations = 0;
static int allocations_before_failure = -1;

void fail_allocation_after(int n)
{
    allocations_before_failure = n;
}

bool allocation_failure_pending()
{
    return allocations_before_failure >= 0;
}

// True when this allocation is the one set to fail.
static bool failing_now()
{
    if (allocations_before_failure < 0)
        return false;
    // The post-decrement counts down: after fail_allocation_after(2) the calls see 2, 1 and 0, so
    // the third allocation fails and the counter reaches -1, which ends the failures.
    return allocations_before_failure-- == 0;
}

extern "C" {
void *__real_malloc(size_t n);
void *__real_calloc(size_t count, size_t n);
void __real_free(void *p);

void *__wrap_malloc(size_t n)
{
    if (failing_now())
        return nullptr;
    void *p = __real_malloc(n);
    // Only blocks actually returned are counted, so a failed allocation leaves the count
    // unchanged.
    live_allocations += p != nullptr;
    return p;
}

void *__wrap_calloc(size_t count, size_t n)
{
    if (failing_now())
        return nullptr;
    void *p = __real_calloc(count, n);
    live_allocations += p != nullptr;
    return p;
}

void __wrap_free(void *p)
{
    live_allocations -= p != nullptr;
    __real_free(p);
}
}

// --- bitmaps --------------------------------------------------------------

bitmap_holder::bitmap_holder(int w, int h, int fill)
{
    bmp = create_bitmap(w, h);
    clear_to_color(bmp, fill);
}

bool same_pixels(BITMAP *a, BITMAP *b)
{
    if (a->w != b->w || a->h != b->h)
        return false;
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
                return false;
    return true;
}

void yanone_test::SetUp()
{
    headless();
    font = alfont_load_font(yanone_path);
    ASSERT_NE(font, nullptr) << "the game's font face is missing: " << yanone_path;
}

void yanone_test::TearDown()
{
    alfont_destroy_font(font);
    // The drawing mode goes back to solid so that a mode one test leaves behind cannot change what
    // the next one draws.
    solid_mode();
}
