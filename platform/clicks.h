// The mouse as the menus read it: one state a frame.  A left press made
// since the last frame counts as held in the next one, where the pointer
// was at the press, even when the button is up again by then, so a click
// quicker than a frame (from a remote desktop, a tool, a busy machine)
// still acts.  Otherwise the state is the mouse as it is.
#ifndef TAVUNA_CLICKS_H
#define TAVUNA_CLICKS_H

// The pointer in picture pixels and the buttons, bit 0 the left, as in
// Allegro's mouse_x, mouse_y and mouse_b.
struct mouse_state {
    int x, y, b;
};

extern mouse_state frame_mouse;   // what this frame reads

// Allegro's input thread notes left presses from now on; set before the
// mouse is installed, so the thread never sees the hook change.
void catch_clicks();

// Presses noted so far fell in no frame of the menus (a click during a
// race or while loading) and are dropped.
void drop_clicks();

// At the head of a frame: frame_mouse from the mouse now, or from the
// press noted since the last frame.
void read_mouse();

#endif
