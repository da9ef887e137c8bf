// What the loaders of pictures, sounds and fonts share: a file that is
// missing, not a plain file or empty stops the game with one line on stderr
// before any loader reads it, and a named pipe never blocks the start.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "datafile.h"

// One line on stderr naming the cause; the caller then exits with status 1.
bool fail_start(const char *what, const char *why)
{
    if (gfx_driver)
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    fprintf(stderr, "tavuna: %s: %s\n", what, why);
    return false;
}

bool say(char *why, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(why, why_size, fmt, ap);
    va_end(ap);
    return false;
}

bool say_truncated(char *why, long long size, const char *part, long long end)
{
    return say(why, "is truncated: %lld bytes, %s ends at %lld", size, part, end);
}

bool is_tag(const unsigned char *p)
{
    for (int i = 0; i < 4; i++)
        if (p[i] < 0x20 || p[i] > 0x7e)
            return false;
    return p[0] != ' ';
}

// Null for a plain file, else what stands in its place.
static const char *not_a_file(mode_t m)
{
    if (S_ISREG(m))
        return NULL;
    if (S_ISDIR(m))
        return "is a folder, not a file";
    if (S_ISFIFO(m))
        return "is a named pipe, not a file";
    if (S_ISCHR(m))
        return "is a character device, not a file";
    if (S_ISBLK(m))
        return "is a block device, not a file";
    if (S_ISSOCK(m))
        return "is a socket, not a file";
    return "is not a plain file";
}

static bool say_open_error(char *why, int e)
{
    return e == ENOENT ? say(why, "is missing") : say(why, "cannot be opened: %s", strerror(e));
}

// Opens a plain file without blocking: a plain open of a named pipe waits
// for a writer for ever.  The opened descriptor is looked at again, since
// the name may have changed hands between the look and the open.
bool open_data(const char *name, data_file *d, char *why)
{
    struct stat st;
    if (stat(name, &st) != 0)
        return say_open_error(why, errno);
    if (const char *kind = not_a_file(st.st_mode))
        return say(why, "%s", kind);
    d->fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d->fd < 0)
        return say_open_error(why, errno);
    const char *kind = fstat(d->fd, &st) != 0 ? "cannot be looked at" : not_a_file(st.st_mode);
    if (!kind && st.st_size == 0)
        kind = "is empty";
    if (kind) {
        close(d->fd);
        return say(why, "%s", kind);
    }
    d->size = st.st_size;
    return true;
}

bool read_at(const data_file *d, long long off, void *buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = pread(d->fd, (char *)buf + got, n - got, off + got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}
