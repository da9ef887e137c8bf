#include <allegro.h>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include "cpu.h"
#include "datafile.h"
#include "display.h"
#include "game.h"
#include "menu.h"
#include "platform.h"
#include "race.h"
#include "state.h"
#include "timer.h"

// The blue boat is the red one with its red and blue channels swapped;
// magenta stays magenta, so the sprite keeps its transparent background.
static BITMAP *make_blue(BITMAP *red)
{
    BITMAP *blue = create_bitmap(red->w, red->h);
    for (int y = 0; y < red->h; y++)
        for (int x = 0; x < red->w; x++) {
            int c = getpixel(red, x, y);
            putpixel(blue, x, y, makecol(getb(c), getg(c), getr(c)));
        }
    return blue;
}

// The track mask and the bow marker stay 32-bit at any screen depth, so
// their exact red codes survive.
static bool load_mask()
{
    int screen_depth = get_color_depth();
    set_color_depth(32);
    bool ok = load_picture(&alpha, "alpha1.bmp", 2100, 1900);
    set_color_depth(screen_depth);
    return ok;
}

static void make_bow_marker()
{
    bc = create_bitmap_ex(32, 100, 100);
    wp = create_bitmap_ex(32, 100, 100);
    clear_to_color(wp, 0);
    int marker = makecol_depth(32, 254, 255, 255);
    putpixel(wp, 97, 50, marker);
    putpixel(wp, 96, 50, marker);
    putpixel(bc, 97, 50, marker);
}

static bool load_pictures()
{
    if (!load_picture(&boat.bmp, "lodcervena.bmp", 100, 100) ||
        !load_picture(&boat.bmp_rot, "lodcervena.bmp", 100, 100) ||
        !load_picture(&super.bmp, "lodzelena.bmp", 100, 100) ||
        !load_picture(&super.bmp_rot, "lodzelena.bmp", 100, 100) ||
        !load_picture(&ostrov, "ostrov1.bmp", 2100, 1900) || !load_mask() ||
        !load_picture(&menu, "menu.bmp", 1024, 768) || !load_picture_within(&panel, "panel.bmp", 1024 - 412, 768))
        return false;
    boat_pics[0] = boat.bmp;
    boat_pics[1] = super.bmp;
    boat_pics[2] = make_blue(boat.bmp);
    return true;
}

// With every voice busy, Allegro gives a new sound the voice of one of no
// higher priority, the lowest priority first and then the oldest.  So the
// contact sound, started anew in every frame of a contact, only ever takes
// its own earlier copies' voices, and the chime can take the contact
// sound's but never the music's.
static bool load_sounds()
{
    // Bounds on length, generous for a chime, a bump and a tune.
    if (!load_sound(&dray, "sounds/dray.wav", 10) || !load_sound(&spring, "sounds/spring.wav", 10) ||
        !load_sound(&main_sample, "main.wav", 300))
        return false;
    main_sample->priority = 255;
    dray->priority = 200;
    spring->priority = 0;
    return true;
}

bool load_game()
{
    srand(time(NULL));
    calc_AI();
    alfont_text_mode(-1);
    if (!load_font(&pump, "airstream.ttf"))
        return false;
    mb = create_bitmap(SCREEN_W, SCREEN_H);
    set_start_values();
    make_bow_marker();
    if (!load_pictures() || !load_sounds())
        return false;
    alfont_set_font_size(pump, 50);
    return true;
}

bool startup()
{
    return start_platform() && load_game();
}

void outer_loop()
{
    for (;;) {
        play_sound(main_sample);
        int mode = run_menus();
        if (mode == menu_exit || start_race(mode) == race_to_exit)
            return;
    }
}

void exit_screen()
{
    clear_to_color(mb, 0);
    alfont_set_font_size(pump, 70);
    alfont_textout_centre_aa(mb, pump, "Special thanks", 512, 300, white);
    alfont_set_font_size(pump, 50);
    alfont_textout_centre_aa(mb, pump, "Marta Vlnkova", 512, 400, white);
    alfont_textout_centre_aa(mb, pump, "Juraj Kormidlo", 512, 450, white);
    present(mb);
    pause_ms(3000);
    printf("smrt blenderu");
    fflush(stdout);
}
