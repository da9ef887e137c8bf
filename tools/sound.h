// The sounds: synthesised and written as 16-bit mono PCM WAV files.
#ifndef TAVUNA_SOUND_H
#define TAVUNA_SOUND_H

#include <string>
#include <vector>

bool write_chime(const std::string &path);
bool write_bump(const std::string &path);
bool write_tune(const std::string &path);

// One note of the tune's lead, alone: samples at 44100 Hz, full scale 1.
std::vector<float> lead_note(double hz, double len, double level);

#endif
