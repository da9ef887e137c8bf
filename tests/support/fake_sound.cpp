/*
 * Fills an Allegro digital sound driver whose voice calls only record. Starting a voice stores its
 * sample and counts it, stopping clears it, and setting a volume keeps the value. Other voice
 * calls do nothing or report -1. install_fake_sound points the system driver's sound list at this
 * driver before install_sound.
 */
#include "fake_sound.h"

const SAMPLE *voice_sample[fake_voices];
int voice_volume = -1;
int voices_started;

namespace {

int sound_detect(int) { return TRUE; }
int sound_init(int, int) { return 0; }
void sound_exit(int) {}
void voice_init(int v, const SAMPLE *s)
{
    voice_sample[v] = s;
    voices_started++;
}
void voice_end(int v) { voice_sample[v] = NULL; }
void voice_noop(int) {}
void voice_loop(int, int) {}
void voice_volume_set(int, int v) { voice_volume = v; }
void voice_set(int, int) {}
// A voice plays on until Allegro takes it for another sound.
int voice_position(int v) { return voice_sample[v] ? 0 : -1; }
int voice_unknown(int) { return -1; }
void voice_sweep(int, int, int) {}

const int fake_id = AL_ID('F', 'A', 'K', 'S');
DIGI_DRIVER fake;
// The list ends with a zero entry, and TRUE lets Allegro pick the driver by detection.
_DRIVER_INFO fake_list[] = {{fake_id, &fake, TRUE}, {0, NULL, 0}};
_DRIVER_INFO *fake_drivers() { return fake_list; }

} // namespace

bool install_fake_sound()
{
    fake.id = fake_id;
    fake.name = fake.desc = fake.ascii_name = "voice recorder";
    fake.voices = fake.max_voices = fake.def_voices = fake_voices;
    fake.detect = sound_detect;
    fake.init = sound_init;
    fake.exit = sound_exit;
    fake.init_voice = voice_init;
    fake.stop_voice = voice_end;
    fake.release_voice = fake.start_voice = voice_noop;
    fake.loop_voice = voice_loop;
    fake.get_position = voice_position;
    fake.get_volume = fake.get_frequency = fake.get_pan = voice_unknown;
    fake.set_volume = voice_volume_set;
    fake.set_frequency = fake.set_pan = voice_set;
    fake.ramp_volume = fake.sweep_frequency = fake.sweep_pan = voice_sweep;
    fake.stop_volume_ramp = fake.stop_frequency_sweep = fake.stop_pan_sweep = voice_noop;
    // Samples recorded by an earlier install are cleared, so every install starts with all voices
    // free.
    for (auto &s : voice_sample)
        s = NULL;
    system_driver->digi_drivers = fake_drivers;
    return install_sound(fake_id, MIDI_NONE, NULL) == 0;
}

void remove_fake_sound()
{
    remove_sound();
    system_driver->digi_drivers = NULL;
}

int voices_playing(const SAMPLE *s)
{
    // With s NULL, this counts the free voices.
    int n = 0;
    for (auto v : voice_sample)
        n += v == s;
    return n;
}
