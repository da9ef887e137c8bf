// Boat handling: move along the heading, thrust or drag and brake, steer.
#ifndef TAVUNA_HANDLING_H
#define TAVUNA_HANDLING_H

#include "state.h"

struct keymap { int thrust, brake, left, right; };
extern const keymap player1_keys;   // the arrow keys
extern const keymap player2_keys;   // W, S, A and D

// The four controls as one player holds them this frame, from the keys,
// a pad or both.
struct controls { bool thrust, brake, left, right; };
controls keys_held(const keymap &k);
controls either(const controls &a, const controls &b);

void handle(BOAT *b, const controls &c);
void drag(BOAT *b);
double radians(float degrees);

#endif
