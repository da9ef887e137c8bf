// Files built to cost the data loaders the most work their limits allow,
// for the data tests and load_bench.
#ifndef TAVUNA_WORST_FILES_H
#define TAVUNA_WORST_FILES_H

#include <string>
#include <vector>

typedef std::vector<unsigned char> file_bytes;

// A font collection of 1,024 fonts that all point at one table directory
// of 65,535 records of empty tables: 1 MB.
file_bytes collection_of_one_directory();

// A w x h RLE8 picture whose stream is nothing but moves that go nowhere,
// as long as the picture's size lets a stream be, then its end marker.
file_bytes rle_of_moves(int w, int h);

// A WAV of 16-bit mono sound, size bytes of empty chunks of 8 bytes: after
// its format chunk and a sound data chunk of length 0 when data_first,
// else ahead of both.
file_bytes wav_of_tiny_chunks(long size, bool data_first);

bool write_bytes(const std::string &path, const file_bytes &b);

#endif
