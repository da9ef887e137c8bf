/*
 * Builds worst-case data files in memory from little-endian writers, big-endian writers and
 * four-byte tags. write_bytes saves them whole.
 */
#include "worst_files.h"
#include <cstdio>

namespace {

void le(file_bytes &b, unsigned long v, int n)
{
    for (int i = 0; i < n; i++)
        b.push_back(v >> 8 * i & 255);
}

void be32(file_bytes &b, unsigned long v)
{
    for (int i = 3; i >= 0; i--)
        b.push_back(v >> 8 * i & 255);
}

void tag(file_bytes &b, const char *t) { b.insert(b.end(), t, t + 4); }

} // namespace

file_bytes collection_of_one_directory()
{
    file_bytes b;
    tag(b, "ttcf");
    be32(b, 0x10000);
    be32(b, 1024);
    for (int i = 0; i < 1024; i++)
        be32(b, 12 + 4 * 1024);
    const unsigned char directory[] = {0, 1, 0, 0, 0xff, 0xff, 0x80, 0, 0, 15, 0x7f, 0xf0};
    b.insert(b.end(), directory, directory + sizeof directory);
    b.resize(b.size() + 16 * 65535, 0);
    return b;
}

file_bytes rle_of_moves(int w, int h)
{
    // Rows are padded to four bytes. For w = 5 and h = 1, padded is 8 and stream is 4 * 10 + 2 =
    // 42 bytes.
    long padded = (w + 3) / 4 * 4, stream = 4 * (padded + 2) * h + 2;
    file_bytes b;
    le(b, 0x4d42, 2);
    // 1078 is the 14-byte file header plus the 40-byte info header plus 256 four-byte palette
    // entries.
    le(b, 1078 + stream, 4);
    le(b, 0, 4);
    le(b, 1078, 4);
    le(b, 40, 4);
    le(b, w, 4);
    le(b, h, 4);
    le(b, 1, 2);
    le(b, 8, 2);
    le(b, 1, 4);   // RLE8
    le(b, stream, 4);
    le(b, 2835, 4);
    le(b, 2835, 4);
    le(b, 256, 4);
    le(b, 0, 4);
    for (int i = 0; i < 256; i++)
        le(b, i * 0x010101u, 4);
    // For stream 42, this writes ten 4-byte moves (40 bytes), and the 2-byte end marker brings the
    // total to 42.
    for (long i = 0; i + 2 < stream; i += 4)
        le(b, 0x0200, 4);   // 0, 2, 0, 0: a move by nothing
    le(b, 0x0100, 2);
    return b;
}

file_bytes wav_of_tiny_chunks(long size, bool data_first)
{
    file_bytes b;
    tag(b, "RIFF");
    le(b, size - 8, 4);
    tag(b, "WAVE");
    file_bytes head;
    tag(head, "fmt ");
    le(head, 16, 4);
    le(head, 1, 2);
    le(head, 1, 2);
    le(head, 22050, 4);
    le(head, 44100, 4);
    le(head, 2, 2);
    le(head, 16, 2);
    tag(head, "data");
    le(head, 0, 4);
    if (data_first)
        b.insert(b.end(), head.begin(), head.end());
    // Chunks are added while one more fits. With size 100 and data_first, the 12-byte RIFF header
    // and the 32-byte head reach 44, and seven chunks make exactly 100. A size whose remainder
    // after that is not a multiple of 8 ends short.
    while ((long)b.size() + 8 <= size - (data_first ? 0 : (long)head.size())) {
        tag(b, "junk");
        le(b, 0, 4);
    }
    if (!data_first)
        b.insert(b.end(), head.begin(), head.end());
    return b;
}

bool write_bytes(const std::string &path, const file_bytes &b)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    // The file is closed even after a short write, and either failure returns false.
    return fclose(f) == 0 && ok;
}
