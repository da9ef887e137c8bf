/*
 * Fakes joystick devices as named pipes. fake_js makes and opens a pipe, records its inode with
 * its axis and button counts, and writes the opening events. This ioctl answers the version, axes
 * and buttons requests for any descriptor whose FIFO inode is recorded, and hands every other call
 * to the next ioctl found by dlsym. Tests write events with fake_js_send and close and unlink each
 * pipe with fake_js_remove.
 */
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "fake_js.h"

namespace {

struct fake_pad {
    std::string path;
    int axes, buttons;
    ino_t ino;
    int fd;
};
// Every pipe made and not yet removed. fake_of matches by inode, so a descriptor the driver opens
// on the path finds the entry made here.
std::vector<fake_pad> fakes;

const fake_pad *fake_of(int fd)
{
    struct stat st;
    // Anything that is not a FIFO, such as an ordinary file, goes on to the next ioctl.
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return nullptr;
    for (const fake_pad &f : fakes)
        if (f.ino == st.st_ino)
            return &f;
    return nullptr;
}

} // namespace

int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list ap;
    va_start(ap, request);
    // One pointer argument is read whatever the request, and that same pointer is passed on to the
    // next ioctl.
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (const fake_pad *f = fake_of(fd)) {
        if (request == JSIOCGVERSION)
            *(unsigned *)arg = JS_VERSION;
        else if (request == JSIOCGAXES)
            *(unsigned char *)arg = f->axes;
        else if (request == JSIOCGBUTTONS)
            *(unsigned char *)arg = f->buttons;
        else {
            errno = ENOTTY;
            return -1;
        }
        return 0;
    }
    static auto real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return real(fd, request, arg);
}

int fake_js(const std::string &path, int axes, int buttons, std::initializer_list<int> at_minus)
{
    if (mkfifo(path.c_str(), 0600) != 0)
        return -1;
    // Read and write: the pipe then always has a writer, as a device
    // always has, and the driver's reads find it empty, not ended.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return -1;
    fakes.push_back({path, axes, buttons, st.st_ino, fd});
    bool ok = true;
    for (int b = 0; b < buttons; b++)
        ok = ok && fake_js_send(fd, JS_EVENT_BUTTON | JS_EVENT_INIT, b, 0);
    for (int a = 0; a < axes; a++)
        ok = ok && fake_js_send(fd, JS_EVENT_AXIS | JS_EVENT_INIT, a, 0);
    // These are written after the zeros, so each listed axis is sent twice, first 0 and then
    // -32767.
    for (int a : at_minus)
        ok = ok && fake_js_send(fd, JS_EVENT_AXIS | JS_EVENT_INIT, a, -32767);
    return ok ? fd : -1;
}

bool fake_js_send(int fd, int type, int number, int value)
{
    // Time is 0 and the value is narrowed to 16 bits. The result is false unless the whole event
    // was written, as when the non-blocking pipe is full.
    js_event e = {0, (__s16)value, (__u8)type, (__u8)number};
    return write(fd, &e, sizeof e) == (ssize_t)sizeof e;
}

void fake_js_remove(int fd)
{
    // An fd that fake_js did not make is ignored.
    for (size_t i = 0; i < fakes.size(); i++)
        if (fakes[i].fd == fd) {
            close(fd);
            unlink(fakes[i].path.c_str());
            fakes.erase(fakes.begin() + i);
            return;
        }
}
