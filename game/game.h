// The game's outer flow: start-up and the data it loads, the outer loop
// between the menus and the races, and the exit screen.
#ifndef TAVUNA_GAME_H
#define TAVUNA_GAME_H

bool startup();            // the platform, then load_game; false after one line on stderr
bool load_game();          // everything after the screen mode: data and state
void outer_loop();         // returns when the player chose to leave
void exit_screen();

#endif
