// Pixels stored straight into 32-bit memory bitmaps: exactly what the
// plain Allegro calls store, for every coverage value, every kind of core,
// a table of colours, at every clip edge; other bitmaps and drawing modes
// keep the plain calls.
#include "text_support.h"

#include <allegro/internal/aintern.h>

#include <functional>
#include <string>

namespace {

// A bitmap the layer must draw on with the plain calls: a 32-bit memory
// bitmap marked as a system bitmap is no memory bitmap to the layer, while
// Allegro's drawing table still stores its pixels as it does in memory.
struct plain_bitmap {
    BITMAP *bmp;
    plain_bitmap(int w, int h)
    {
        bmp = create_bitmap_ex(32, w, h);
        bmp->id |= BMP_ID_SYSTEM;
    }
    ~plain_bitmap()
    {
        bmp->id &= ~BMP_ID_SYSTEM;
        destroy_bitmap(bmp);
    }
};

// Every pixel of both bitmaps, the top byte included.
void fill(BITMAP *bmp, const std::function<uint32_t(int, int)> &colour)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            ((uint32_t *)bmp->line[y])[x] = colour(x, y);
}

bool same_words(BITMAP *a, BITMAP *b)
{
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (((uint32_t *)a->line[y])[x] != ((uint32_t *)b->line[y])[x])
                return false;
    return true;
}

enum core { transparent_aa, opaque_aa, mono, opaque_mono };
const core cores[] = {transparent_aa, opaque_aa, mono, opaque_mono};
const char *const core_names[] = {"transparent aa", "opaque aa", "mono", "opaque mono"};

class direct_test : public yanone_test {
protected:
    void SetUp() override
    {
        yanone_test::SetUp();
        ASSERT_EQ(alfont_set_font_size(font, 30), 0);
        make_ramp(16, 16);
    }

    // The glyph of 'H' made into a w x h box holding the coverage values
    // 0 to 255 in turn, row after row, and a mono form inked wherever the
    // value is odd or above 200: each core meets every value it can draw.
    // The box's top row is the text's top.
    void make_ramp(int w, int h)
    {
        alfont_text_length(font, "H");
        ALFONT_GLYPH &g = font->glyphs[FT_Get_Char_Index(font->ft_face, 'H')];
        free(g.aa_pixels);
        free(g.mono_pixels);
        g.aa_pixels = (unsigned char *)malloc(w * h);
        g.mono_pixels = (unsigned char *)malloc(w * h);
        for (int i = 0; i < w * h; i++) {
            int v = i % 256;
            g.aa_pixels[i] = (unsigned char)v;
            g.mono_pixels[i] = (unsigned char)(v % 2 || v > 200 ? v : 0);
        }
        g.has_aa = g.has_mono = 1;
        g.aa_width = g.mono_width = w;
        g.aa_height = g.mono_height = h;
        g.aa_left = g.mono_left = 0;
        g.aa_top = g.mono_top = font->ascent;
    }

    void draw(BITMAP *bmp, core k, const char *text, int x, int y, int colour, int backg)
    {
        if (k == transparent_aa || k == opaque_aa)
            alfont_textout_aa_ex(bmp, font, text, x, y, colour, k == opaque_aa ? backg : -1);
        else
            alfont_textout_ex(bmp, font, text, x, y, colour, k == opaque_mono ? backg : -1);
    }
};

// Text colours and what lies below: the extremes, channels that rise and
// fall, neighbours one apart, and words whose top byte is set (the
// translucent blend clears it, a full pixel keeps the colour's).
const int text_colours[] = {0xffffff, 0, 0xfa1e5a, 0x010203, 0xfefdfc, 0x00ff00, 0xff00ff, 0x7f8081, (int)0x80123456};
const uint32_t below_colours[] = {0, 0xffffff, 0x808080, 0x123456, 0xff00ff, 0x00ff00, 0xfedcba, 0xaa654321};

TEST_F(direct_test, every_coverage_over_every_colour_matches_the_plain_calls)
{
    for (core k : cores)
        for (int colour : text_colours)
            for (uint32_t below : below_colours) {
                // Opaque backgrounds are colours of 0 or more.
                int backg = (int)(below & 0xffffff);
                bitmap_holder direct(40, 40, 0);
                plain_bitmap plain(40, 40);
                for (BITMAP *b : {direct.bmp, plain.bmp}) {
                    fill(b, [&](int, int) { return below; });
                    draw(b, k, "H", 5, 5, colour, backg);
                }
                ASSERT_TRUE(same_words(direct, plain.bmp))
                    << core_names[k] << ", colour " << std::hex << colour << " over " << below;
            }
}

// The translucent pixels go through the blender's arithmetic, which wraps
// round in unsigned long: every coverage over every value of one channel
// below (the others and the top byte fixed), the text at both ends and the
// middle of that channel.  Row y lies over the value y, and the one-row
// ramp puts coverage v in column v.
TEST_F(direct_test, translucent_blend_matches_the_blender_for_every_channel_value)
{
    make_ramp(256, 1);
    for (int shift : {0, 8, 16})
        for (int level : {0, 0x80, 0xff}) {
            uint32_t others = 0xc533a5c3 & ~(0xffu << shift);
            int colour = (int)((uint32_t)level << shift | (0x5a5a5a & ~(0xffu << shift)));
            bitmap_holder direct(256, 256, 0);
            plain_bitmap plain(256, 256);
            for (BITMAP *b : {direct.bmp, plain.bmp}) {
                fill(b, [&](int, int y) { return others | (uint32_t)y << shift; });
                for (int y = 0; y < 256; y++)
                    alfont_textout_aa_ex(b, font, "H", 0, y, colour, -1);
            }
            ASSERT_TRUE(same_words(direct, plain.bmp)) << "channel at bit " << shift << ", level " << level;
        }
}

// The ramp glyph across each clip edge and corner, entirely outside on
// the left (never rejected), without a clip rectangle half off the bitmap
// (the layer keeps to the bitmap then, as before), and into a sub-bitmap
// whose rows lie inside a larger one.
TEST_F(direct_test, clip_edges_cut_the_direct_pixels_as_allegro_does)
{
    const struct {
        const char *name;
        int x, y;
        bool clip;
    } cases[] = {
        {"left edge", 13, 20, true},    {"right edge", 45, 20, true},    {"top edge", 25, -2, true},
        {"bottom edge", 25, 44, true},  {"top left", 12, 1, true},       {"bottom right", 46, 45, true},
        {"left of it", -20, 20, true},  {"no clip, left", -9, 10, false}, {"no clip, right", 60, 10, false},
        {"no clip, top", 10, -12, false}, {"no clip, bottom", 10, 60, false},
    };
    for (auto &c : cases)
        for (core k : cores) {
            // Without a clip rectangle Allegro fills a background off the
            // bitmap unchecked: only the transparent cores go there.
            if (!c.clip && (k == opaque_aa || k == opaque_mono))
                continue;
            SCOPED_TRACE(testing::Message() << c.name << ", " << core_names[k]);
            bitmap_holder direct(70, 70, 0);
            plain_bitmap plain(70, 70);
            for (BITMAP *b : {direct.bmp, plain.bmp}) {
                fill(b, [](int x, int y) { return (uint32_t)(x * 3 << 16 | y * 3 << 8 | 0x40); });
                if (c.clip)
                    set_clip_rect(b, 15, 10, 54, 49);
                else
                    set_clip_state(b, FALSE);
                draw(b, k, "HH", c.x, c.y, 0xfa1e5a, 0x0b0c0d);
            }
            EXPECT_TRUE(same_words(direct, plain.bmp));
        }

    for (core k : cores) {
        bitmap_holder direct(90, 80, 0);
        plain_bitmap plain(90, 80);
        for (BITMAP *b : {direct.bmp, plain.bmp}) {
            fill(b, [](int x, int y) { return (uint32_t)(x * 2 << 16 | y * 3 << 8 | 0x99); });
            BITMAP *sub = create_sub_bitmap(b, 17, 11, 50, 40); // takes the plain one's mark too
            set_clip_rect(sub, 3, 4, 44, 35);
            draw(sub, k, "HHH", -2, 25, 0x00ff80, 0x102030);
            sub->id &= ~BMP_ID_SYSTEM;
            destroy_bitmap(sub);
        }
        EXPECT_TRUE(same_words(direct, plain.bmp)) << "sub-bitmap, " << core_names[k];
    }
}

// Drawing and blender state after a call are those of the plain calls:
// the mode solid after transparent text, the blender left at the last
// partly covered pixel's alpha.
TEST_F(direct_test, blender_and_mode_are_left_as_the_plain_calls_leave_them)
{
    const char *texts[] = {"H", "HH", "", "Tavuna"};
    for (const char *text : texts) {
        int alpha[2];
        BLENDER_FUNC func[2];
        bitmap_holder direct(120, 40, 0x123456);
        plain_bitmap plain(120, 40);
        BITMAP *both[] = {direct.bmp, plain.bmp};
        for (int i = 0; i < 2; i++) {
            set_trans_blender(0, 0, 0, 7);
            set_alpha_blender();
            drawing_mode(DRAW_MODE_XOR, NULL, 0, 0);
            alfont_textout_aa_ex(both[i], font, text, 3, 3, 0xffffff, -1);
            EXPECT_EQ(_drawing_mode, DRAW_MODE_SOLID) << text;
            alpha[i] = _blender_alpha;
            func[i] = _blender_func32;
        }
        EXPECT_EQ(alpha[0], alpha[1]) << text;
        EXPECT_EQ(func[0], func[1]) << text;
    }
}

// What the plain calls draw, pixel by pixel, for the glyphs of a text: the
// transparent core's mode and blender set for every pixel, the mono core's
// ink in the current mode.
void plain_glyph_calls(BITMAP *bmp, ALFONT_FONT *font, const char *text, int x, int y, int colour, bool aa)
{
    alfont_text_length(font, text); // fills the glyph table
    for (const char *p = text; *p; p++) {
        const ALFONT_GLYPH &g = font->glyphs[FT_Get_Char_Index(font->ft_face, (unsigned char)*p)];
        int left = x + (aa ? g.aa_left : g.mono_left), top = y + font->ascent - (aa ? g.aa_top : g.mono_top);
        int w = aa ? g.aa_width : g.mono_width, h = aa ? g.aa_height : g.mono_height;
        const unsigned char *px = aa ? g.aa_pixels : g.mono_pixels;
        for (int r = 0; px && r < h; r++)
            for (int c = 0; c < w; c++) {
                int v = px[r * w + c];
                if (v == 0)
                    continue;
                if (aa && v == 255) {
                    solid_mode();
                } else if (aa) {
                    drawing_mode(DRAW_MODE_TRANS, NULL, 0, 0);
                    set_trans_blender(0, 0, 0, v);
                }
                putpixel(bmp, left + c, top + r, colour);
            }
        if (g.advance_x != 0)
            x += g.advance_x + font->extra_spacing;
    }
}

// Bitmaps of other depths, and the mono and opaque cores in a drawing mode
// other than solid, are drawn through Allegro: its arithmetic for their
// pixel formats and modes shows in what they hold.
TEST_F(direct_test, other_depths_and_modes_keep_the_plain_calls)
{
    ASSERT_EQ(alfont_set_font_size(font, 30), 0);
    const char *text = "AVAWjy";
    for (int depth : {15, 16, 24}) {
        BITMAP *drawn = create_bitmap_ex(depth, 200, 50), *plain = create_bitmap_ex(depth, 200, 50);
        for (BITMAP *b : {drawn, plain})
            for (int y = 0; y < 50; y++)
                for (int x = 0; x < 200; x++)
                    putpixel(b, x, y, makecol_depth(depth, x, y * 5, 99));
        int colour = makecol_depth(depth, 250, 30, 90);
        alfont_textout_aa_ex(drawn, font, text, 3, 2, colour, -1);
        plain_glyph_calls(plain, font, text, 3, 2, colour, true);
        solid_mode();
        EXPECT_TRUE(same_pixels(drawn, plain)) << depth << " bits";
        destroy_bitmap(drawn);
        destroy_bitmap(plain);
    }

    for (int mode : {DRAW_MODE_XOR, DRAW_MODE_TRANS}) {
        set_trans_blender(0, 0, 0, 100);
        bitmap_holder drawn(200, 50, 0x3c5a78), plain(200, 50, 0x3c5a78);
        drawing_mode(mode, NULL, 0, 0);
        alfont_textout_ex(drawn, font, text, 3, 2, 0xff8040, -1);
        plain_glyph_calls(plain, font, text, 3, 2, 0xff8040, false);
        solid_mode();
        EXPECT_TRUE(same_pixels(drawn, plain)) << "mono in mode " << mode;

        // Opaque text in that mode: the same as on a bitmap the layer draws
        // on with the plain calls.
        bitmap_holder direct(200, 50, 0x3c5a78);
        plain_bitmap marked(200, 50);
        clear_to_color(marked.bmp, 0x3c5a78);
        for (BITMAP *b : {direct.bmp, marked.bmp}) {
            drawing_mode(mode, NULL, 0, 0);
            alfont_textout_aa_ex(b, font, text, 3, 2, 0xff8040, 0x204060);
            solid_mode();
        }
        EXPECT_TRUE(same_words(direct, marked.bmp)) << "opaque in mode " << mode;
        // and not what the solid mode stores
        bitmap_holder solid(200, 50, 0x3c5a78);
        alfont_textout_aa_ex(solid, font, text, 3, 2, 0xff8040, 0x204060);
        EXPECT_FALSE(same_words(direct, solid)) << "opaque in mode " << mode;
    }
}

} // namespace
