// The program: start-up, the outer loop until the player leaves, the exit
// screen; any failure at start-up ends it with status 1.
#include <allegro.h>
#include "game.h"

int main()
{
    if (!startup())
        return 1;
    outer_loop();
    exit_screen();
    return 0;
}
END_OF_MAIN()
