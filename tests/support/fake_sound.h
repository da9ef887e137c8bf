// A sound driver for the headless tests: Allegro's own voice allocation
// over eight voices that play until they are taken, recording what each
// holds and the volume it was last given.  No sound card; its sweeps are
// its own, so Allegro needs no timer for them.
#ifndef TAVUNA_FAKE_SOUND_H
#define TAVUNA_FAKE_SOUND_H

#include <allegro.h>

const int fake_voices = 8;
extern const SAMPLE *voice_sample[fake_voices];   // NULL: free
extern int voice_volume;                          // last volume set, any voice
extern int voices_started;                        // sounds given a voice

bool install_fake_sound();   // after headless_allegro()
void remove_fake_sound();
int voices_playing(const SAMPLE *s);

#endif
