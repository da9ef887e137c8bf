// Where the game's 1024 x 768 picture is shown: a borderless window over
// one monitor of the desktop (or, on request, a resizable window), the
// picture scaled into its largest centred 4:3 rectangle with black bars
// around it, and the pointer mapped back into the picture.  The desktop's
// video mode is never changed.
#ifndef TAVUNA_DISPLAY_H
#define TAVUNA_DISPLAY_H

#include <allegro.h>
#include <cstdint>
#include <vector>

enum { picture_w = 1024, picture_h = 768 };

// A rectangle in a window's pixels.
struct area {
    int x, y, w, h;
};

// The largest centred rectangle of the picture's shape in a w x h window.
area picture_area(int w, int h);

// One axis of a scale, for each target pixel: the source pixel it starts
// from and the weight, out of 256, of the source pixel after it.  Up: the
// nearest neighbour to the next whole factor, then linear down to the
// target ("sharp bilinear"), so whole factors are pixel-exact.  Down:
// linear, every source pixel weighing in somewhere.
struct axis_map {
    std::vector<int> from, weight;
};
axis_map map_axis(int source, int target);

// A picture's scale to a target size: the maps, the weights across as
// 16-bit numbers; room for a source row and a pixel more, for each target
// pixel's two source pixels and for a target row before it is packed; and
// the two source rows last scaled across, by parity of their row number,
// with where they were kept (room of the scaler's own, or a row of the
// target).
struct scaler {
    int sw = 0, sh = 0, dw = 0, dh = 0;
    axis_map x, y;
    std::vector<uint16_t> weight_x;
    std::vector<uint32_t> row, pairs, target;
    // Where each of eight target pixels finds its first source pixel among
    // the eight from its group's first: set where every group's lie there,
    // and the processor can pick them out so.
    std::vector<uint32_t> pick;
    std::vector<uint16_t> weight_x4;   // each weight for the pixel's 4 bytes
    int picked = 0;   // the target pixels so picked: groups within the source row
    std::vector<uint32_t> rows[2];
    int row_of[2] = {-1, -1};
    const uint32_t *kept[2] = {NULL, NULL};
};
void set_scaler(scaler &s, int sw, int sh, int dw, int dh);

// Scales a 32-bit bitmap of the scaler's source size into dst, pitch
// pixels from one row to the next.
void scale(scaler &s, BITMAP *src, uint32_t *dst, int pitch);

// Target row j of that scale, rows taken from 0 up: its pixels, in out
// or in a row the scaler keeps.  next is where row j + 1 will be written
// and out stays as written, or NULL: then out may be used again for the
// next row.
const uint32_t *scale_row(scaler &s, BITMAP *src, int j, uint32_t *out, uint32_t *next);

// A desktop's TrueColor pixels of 2 or 4 bytes, made from Allegro's 32-bit
// ones with shifts and masks: each colour field (red, green, blue) is the
// top bits of its 8-bit channel, or, wider than 8 bits, the channel and
// then its own top bits again (so full white stays full): those low bits,
// `fill`, are the pixel's bits 8 places up.
struct pixel_format {
    int bytes;   // a pixel
    bool swap;   // stored in the byte order other than the processor's
    int down[3], up[3];
    uint32_t mask[3], fill;
};

// The format of pixels of that many bits with those masks and byte order;
// false where they are not such pixels (other sizes, masks that are empty,
// broken, overlapping or wider than 16 bits).
bool set_pixel_format(pixel_format &f, int bits_per_pixel, unsigned long red, unsigned long green,
                      unsigned long blue, bool msb_first);

// n of Allegro's 32-bit pixels as the desktop's, stored from out on.
void convert_row(const pixel_format &f, const uint32_t *in, unsigned char *out, int n);

// The scale of src into dst in f's pixels, pitch bytes from one row to
// the next.
void scale_packed(scaler &s, BITMAP *src, const pixel_format &f, unsigned char *dst, int pitch);

// A pointer position on one axis of the window to the picture's: inside
// the picture's span [start, start + size) from 0 to full - 1, before it
// -1, after it full, where no menu item lies.
int to_picture(int pos, int start, int size, int full);

// Sets up the window on the desktop; false after one line on stderr.
bool start_display();

// Shows a 1024 x 768 picture (the game's back buffer).  Before
// start_display (the headless tests) it is copied to the screen bitmap as
// it is.
void present(BITMAP *picture);

// Counts every present and every change of the window's size: while it
// stays put, the window shows the picture last presented.
unsigned display_changes();

#endif
