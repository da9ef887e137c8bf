#include <allegro.h>
#include <atomic>
#include "clicks.h"

mouse_state frame_mouse;

// Where the first left press that no frame has read yet was made.  The
// input thread writes the place only while no press waits and the game
// reads it only while one does: the flag hands it from one to the other.
static std::atomic<bool> waiting{false};
static int press_x, press_y;

// On Allegro's input thread, with mouse_x and mouse_y already where the
// change left them.  Further presses before the frame are part of the
// same click: a double click acts once.
static void note_press(int flags)
{
    if (!(flags & MOUSE_FLAG_LEFT_DOWN) || waiting.load())
        return;
    press_x = mouse_x;
    press_y = mouse_y;
    waiting.store(true);
}

void catch_clicks() { mouse_callback = note_press; }

void drop_clicks() { waiting.store(false); }

// Allegro sets mouse_b a moment before it calls the hook, so a press in
// that moment can count as held in this frame and as pressed in the next,
// at the same place: over the item that has just acted, which the screen
// it led to shows inert (or the box already ticked).
void read_mouse()
{
    frame_mouse = {mouse_x, mouse_y, mouse_b};
    if (!waiting.load())
        return;
    frame_mouse = {press_x, press_y, frame_mouse.b | 1};
    waiting.store(false);
}
