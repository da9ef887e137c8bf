#include <cmath>
#include <cstdint>
#include <vector>
#include "rotate.h"

// Maps every pixel of a w x h destination back to its source pixel through
// Allegro's checked pixel calls.
static void map_back_checked(BITMAP *bmp, BITMAP *tmp, float cosine, float sine, int magenta)
{
    int w = bmp->w, h = bmp->h;
    for (int x = 0; x < w; x++) {
        for (int y = 0; y < h; y++) {
            float sx, sy;
            rot(x, y, w / 2, h / 2, cosine, sine, &sx, &sy);
            if (sx < 0 || sy < 0 || sx > w - 1 || sy > h - 1)
                putpixel(tmp, x, y, magenta);
            else
                putpixel(tmp, x, y, getpixel(bmp, (int)sx, (int)sy));
        }
    }
}

// Two 32-bit memory bitmaps, the destination at least as large: every
// pixel lies inside both, so it can be read and written directly through
// the bitmaps' row pointers.
static bool direct_pixels(BITMAP *bmp, BITMAP *tmp)
{
    return is_memory_bitmap(bmp) && is_memory_bitmap(tmp) && bitmap_color_depth(bmp) == 32 &&
           bitmap_color_depth(tmp) == 32 && tmp->w >= bmp->w && tmp->h >= bmp->h;
}

// The source point of one destination pixel, from rot()'s four products:
// each depends on the column or the row alone, so they are formed once per
// column and per row; rot() rounds every product to a float before it
// adds, so these sums are exactly its sums.
struct turn {
    int w, h, cx, cy;
    float right, bottom;   // the source's last column and row
    std::vector<float> x_cos, x_sin, y_cos, y_sin;

    turn(int w_, int h_, float cosine, float sine)
        : w(w_), h(h_), cx(w_ / 2), cy(h_ / 2), right(w_ - 1), bottom(h_ - 1), x_cos(w_), x_sin(w_), y_cos(h_),
          y_sin(h_)
    {
        for (int x = 0; x < w; x++) {
            float tx = x - cx;
            x_cos[x] = tx * cosine;
            x_sin[x] = tx * sine;
        }
        for (int y = 0; y < h; y++) {
            float ty = y - cy;
            y_cos[y] = ty * cosine;
            y_sin[y] = ty * sine;
        }
    }
    float sx(int x, int y) const { return cx + (x_cos[x] - y_sin[y]); }
    float sy(int x, int y) const { return cy + (x_sin[x] + y_cos[y]); }
    bool inside(int x, int y) const
    {
        float px = sx(x, y), py = sy(x, y);
        return !(px < 0 || py < 0 || px > right || py > bottom);
    }
};

// The same mapping row by row through the row pointers.  Along a row the
// source point moves monotonically in x and in y (each product grows with
// its coordinate, and rounding keeps order), so the pixels whose point lies
// inside the source form one run: the run is found from both ends, the
// rest of the row is magenta, and inside it no test is needed.
static void map_back_direct(BITMAP *bmp, BITMAP *tmp, float cosine, float sine, int magenta)
{
    turn t(bmp->w, bmp->h, cosine, sine);
    for (int y = 0; y < t.h; y++) {
        int32_t *out = (int32_t *)tmp->line[y];
        int first = 0, end = t.w;
        for (; first < end && !t.inside(first, y); first++)
            out[first] = magenta;
        for (; end > first && !t.inside(end - 1, y); end--)
            out[end - 1] = magenta;
        for (int x = first; x < end; x++)
            out[x] = ((int32_t *)bmp->line[(int)t.sy(x, y)])[(int)t.sx(x, y)];
    }
}

// Turns bmp by angle degrees (clockwise on screen) about its centre pixel
// into tmp, nearest pixel, onto magenta.  Each destination pixel is mapped
// back to the source point that lands on it, hence the negated angle.
void rotate(BITMAP *bmp, BITMAP *tmp, float angle)
{
    int magenta = makecol_depth(bitmap_color_depth(tmp), 255, 0, 255);
    // The direct mapping writes every pixel of a destination of the
    // source's size itself.
    bool direct = direct_pixels(bmp, tmp);
    if (!direct || tmp->w > bmp->w || tmp->h > bmp->h)
        clear_to_color(tmp, magenta);
    float sine = sin(-angle * 0.01745329252);
    float cosine = cos(-angle * 0.01745329252);
    if (direct)
        map_back_direct(bmp, tmp, cosine, sine, magenta);
    else
        map_back_checked(bmp, tmp, cosine, sine, magenta);
}

// Single precision throughout: at multiples of 90 degrees the rounding of
// the tiny cosine decides which pixel rotate() takes.
void rot(int x, int y, int cx, int cy, float cosine, float sine, float *rx, float *ry)
{
    float tx = x - cx;
    float ty = y - cy;
    float mx = tx * cosine - ty * sine;
    float my = tx * sine + ty * cosine;
    *rx = cx + mx;
    *ry = cy + my;
}

trgb gra(trgb c1, trgb c2, float i)
{
    trgb c;
    c.r = (int)(c1.r * (1 - i) + c2.r * i);
    c.g = (int)(c1.g * (1 - i) + c2.g * i);
    c.b = (int)(c1.b * (1 - i) + c2.b * i);
    return c;
}
