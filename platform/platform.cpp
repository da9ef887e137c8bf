// Start-up on the machine: what the desktop, the terminal and the system
// can do to a game is met here, each with one line on stderr naming the
// cause, so that the rest of the game can take the screen, the input
// devices and the sound for granted.
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include "alfont.h"
#include "clicks.h"
#include "datafile.h"
#include "display.h"
#include "pad_driver.h"
#include "platform.h"

volatile sig_atomic_t quit_requested;

// A descriptor among 0, 1 and 2 left closed by whoever started the game
// would be taken by the next file opened, the X connection among them,
// and the exit line would go into it.
static void open_standard_streams()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

// The display's faults end the game from whichever thread meets them,
// Allegro's input thread included: Xlib's own handlers print several lines
// and call exit(), which shuts Allegro down under the main thread's
// drawing.  One line then _exit; a second thread meeting the fault waits
// for the first to finish.
static std::atomic_flag display_failed = ATOMIC_FLAG_INIT;

[[noreturn]] static void end_for_display(const char *line)
{
    if (!display_failed.test_and_set()) {
        ssize_t written = write(2, line, strlen(line));
        (void)written;
        _exit(1);
    }
    for (;;)
        pause();
}

static int lose_display(Display *)
{
    end_for_display("tavuna: lost the connection to the display\n");
}

// Allegro sets no error handler of its own: Xlib's default, which prints
// and calls exit(), already ended the game on any refused request.  One
// means the display took something from under the game, its window say.
static int refuse_request(Display *d, XErrorEvent *e)
{
    char what[80], line[160];
    XGetErrorText(d, e->error_code, what, sizeof what);
    snprintf(line, sizeof line, "tavuna: the display refused a request: %s\n", what);
    end_for_display(line);
}

// The display's name as it may stand in one line of text.
static void printable(char *out, size_t size, const char *in)
{
    size_t n = 0;
    for (; in[n] && n + 1 < size; n++)
        out[n] = in[n] >= ' ' && in[n] < 127 ? in[n] : '?';
    out[n] = 0;
}

enum { probe_seconds = 3 };

// Reads what the probe says on its stderr until it ends; false when the
// time ran out first (or the wait itself failed: the child is then ended
// rather than waited for).
static bool read_probe(int fd, char *said, size_t size)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    size_t n = 0;
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long left = probe_seconds * 1000 - (now.tv_sec - start.tv_sec) * 1000 -
                    (now.tv_nsec - start.tv_nsec) / 1000000;
        struct pollfd p = {fd, POLLIN, 0};
        int ready = left > 0 ? poll(&p, 1, left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buf[256];
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got && n + 1 < size; i++)
            said[n++] = buf[i];
    }
    said[n] = 0;
    return true;
}

// Xlib waits for ever on a display that takes the connection and never
// answers, and prints its own lines when one refuses the game: the display
// is first opened in a child, for a bounded time, with Xlib's words caught
// to name the cause.  The child reports its errno in its exit status.
static bool probe_display()
{
    const char *env = getenv("DISPLAY");
    if (!env || !*env)
        return true;   // Allegro looks for a console instead
    char name[64], what[80];
    printable(name, sizeof name, env);
    snprintf(what, sizeof what, "display %s", name);
    int out[2];
    if (pipe(out) != 0)
        return true;
    fflush(NULL);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 2);
        close(out[0]);
        errno = 0;
        Display *d = XOpenDisplay(NULL);
        _exit(d ? 0 : 1 + (errno < 250 ? errno : 0));
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return true;
    }
    char said[256];
    bool answered = read_probe(out[0], said, sizeof said);
    close(out[0]);
    if (!answered)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        ;
    if (!answered) {
        char why[80];
        snprintf(why, sizeof why, "does not answer within %d seconds", probe_seconds);
        return fail_start(what, why);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    said[strcspn(said, "\r\n")] = 0;
    char why[200], text[160];
    printable(text, sizeof text, said);
    if (*text)
        snprintf(why, sizeof why, "refused the connection: %s", text);
    else if (WIFEXITED(status) && WEXITSTATUS(status) > 1)
        snprintf(why, sizeof why, "cannot be reached: %s", strerror(WEXITSTATUS(status) - 1));
    else
        snprintf(why, sizeof why, "cannot be opened");
    return fail_start(what, why);
}

static void request_quit(int) { quit_requested = 1; }

// Allegro's own handlers shut the library down inside the signal, which
// can deadlock on a lock the interrupted code holds; the game instead
// notes the request and ends the ordinary way.  A hang-up the game was
// told to ignore (nohup) stays ignored.
static void install_quit_signals(bool hangup_ignored)
{
    struct sigaction sa = {};
    sa.sa_handler = request_quit;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, NULL);
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGQUIT, &sa, NULL);
    if (!hangup_ignored)
        sigaction(SIGHUP, &sa, NULL);
}

// Allegro also takes the crash signals, to shut itself down inside them;
// those go back to what they were, the default or a sanitizer's.
static const int crash_signals[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV};

// Allegro's background thread reads the X connection every 10 ms but
// wakes every millisecond to look at the clock: a thousand wake-ups a
// second in a still menu.  Started with a timer slack of 4 ms, it wakes
// about half as often and still reads every 10 ms; the threads started
// later (the timers, the sound) keep the ordinary slack.
enum { background_slack_ns = 4000000 };

static bool start_allegro()
{
    struct sigaction crash[4], hangup;
    for (int i = 0; i < 4; i++)
        sigaction(crash_signals[i], NULL, &crash[i]);
    sigaction(SIGHUP, NULL, &hangup);
    prctl(PR_SET_TIMERSLACK, background_slack_ns);
    int failed = allegro_init();
    prctl(PR_SET_TIMERSLACK, 0);   // the thread's default again
    for (int i = 0; i < 4; i++)
        sigaction(crash_signals[i], &crash[i], NULL);
    install_quit_signals(hangup.sa_handler == SIG_IGN);
    if (failed) {
        // Without a display Allegro finds no system driver and says nothing.
        fprintf(stderr, "tavuna: Allegro cannot start: %s\n",
                *allegro_error ? allegro_error : "no display or console to run on");
        return false;
    }
    return true;
}

// Allegro's ALSA driver asks by default for five periods of 1024 frames,
// 116 ms at 44.1 kHz, and the sound server adds that to every effect's
// way to the speakers.  The sizes go into Allegro's configuration in
// memory, so nothing is written; a player's own allegro.cfg naming them
// keeps its word.
static void size_sound_stream(int period, int periods)
{
    override_config_file(NULL);
    char text[120];
    int n = snprintf(text, sizeof text, "[sound]\n");
    if (!get_config_string("sound", "alsa_fragsize", NULL))
        n += snprintf(text + n, sizeof text - n, "alsa_fragsize = %d\n", period);
    if (!get_config_string("sound", "alsa_numfrags", NULL))
        n += snprintf(text + n, sizeof text - n, "alsa_numfrags = %d\n", periods);
    override_config_data(text, n);
}

// Allegro calls its sound driver's update from its background thread
// every 10 ms, after the X input handler, which waits on the X server:
// one period a call at most, so periods under 441 frames starve the
// stream at 44.1 kHz, and a busy X server or processor delays the mix.
// The update is therefore taken as the driver hands it to Allegro's
// thread and run on one of the game's own, every 2 ms (it does nothing
// while the stream is full); the thread ends when the driver takes the
// update back, before it shuts down.  Other callers go to Allegro's.
static bg_manager *allegro_bg, own_bg;
static bool taking_update;
static bg_func sound_update;
static std::atomic<bool> mixing;
static std::thread mixer;

// Where the player may (a real-time priority limit, as audio groups
// have), the thread takes the lowest real-time priority: on a busy
// machine the stream is then fed before ordinary work.  Elsewhere the
// request is refused and the thread keeps the ordinary priority.
static void run_mixer()
{
    sched_param low = {};
    low.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &low);
    while (mixing) {
        sound_update(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

static int take_update(bg_func f)
{
    if (!taking_update || sound_update)
        return allegro_bg->register_func(f);
    // The game's signals stay with the game's own threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    sound_update = f;
    mixing = true;
    try {
        mixer = std::thread(run_mixer);
    } catch (const std::system_error &) {
        mixing = false;
        sound_update = NULL;
    }
    pthread_sigmask(SIG_SETMASK, &old, NULL);
    return sound_update ? 0 : allegro_bg->register_func(f);
}

static int drop_update(bg_func f)
{
    if (f != sound_update || !sound_update)
        return allegro_bg->unregister_func(f);
    mixing = false;
    mixer.join();
    sound_update = NULL;
    return 0;
}

static void take_sound_thread()
{
    if (!_unix_bg_man || _unix_bg_man == &own_bg)
        return;
    allegro_bg = _unix_bg_man;
    own_bg = *allegro_bg;
    own_bg.register_func = take_update;
    own_bg.unregister_func = drop_update;
    _unix_bg_man = &own_bg;
}

// No sound device: the game plays silently.  The sound library's own
// complaints about the missing device would otherwise stand on stderr,
// where only the game's one line about a real failure belongs.
void start_sound(int period, int periods)
{
    size_sound_stream(period, periods);
    take_sound_thread();
    fflush(stderr);
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
    taking_update = true;
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) != 0)
        install_sound(DIGI_NONE, MIDI_NONE, NULL);
    taking_update = false;
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
}

bool start_platform()
{
    open_standard_streams();
    // A write to a display or a reader that has gone must fail, not kill
    // the game without a word.
    signal(SIGPIPE, SIG_IGN);
    if (!probe_display())
        return false;
    XSetIOErrorHandler(lose_display);
    XSetErrorHandler(refuse_request);
    if (!start_allegro())
        return false;
    if (alfont_init() != 0) {
        fprintf(stderr, "tavuna: FreeType cannot start\n");
        return false;
    }
    install_keyboard();
    catch_clicks();
    install_mouse();
    install_timer();
    install_pads();
    if (!start_display())
        return false;
    start_sound(sound_period, sound_periods);
    return true;
}
