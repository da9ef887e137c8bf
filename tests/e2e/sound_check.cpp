// Reads what a sound server played while the game ran and tells whether
// it was the game's sound: the menu music from main.wav, found by
// cross-correlation, at the level the volume gives, without drop-outs,
// on through a held contact; the contact sound heard there, or silent
// after "Mute"; the lap chime from sounds/dray.wav at its lap.
//
//   sound_check <recording> <data folder> <events> <music volume> <effects volume>
//   sound_check self-test <data folder>
//
// The recording is raw 16-bit little-endian stereo at 44100 Hz.  The
// events are the driver's lines ("contact <from> <to>", "lap <t>", "end <t>"), in
// seconds from the music's start.  The self-test feeds made-up recordings
// (silence, noise, music with a gap, music lost in a contact, ...) and
// fails unless each faulty one is refused and the good one accepted.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int rate = 44100;
typedef std::vector<float> wave;

struct events {
    double contact_from = -1, contact_to = -1, lap = -1, end = -1;
};

bool read_file(const std::string &path, std::string &bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    bytes = s.str();
    return true;
}

int16_t s16(const std::string &b, size_t at) { return (int16_t)((uint8_t)b[at] | ((uint8_t)b[at + 1] << 8)); }

// Our generator's WAVs: 16-bit mono PCM; only the data chunk is needed.
bool read_wav(const std::string &path, wave &w)
{
    std::string b;
    if (!read_file(path, b) || b.size() < 12 || b.compare(0, 4, "RIFF"))
        return false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t n = (uint8_t)b[at + 4] | (uint8_t)b[at + 5] << 8 | (uint8_t)b[at + 6] << 16 | (uint32_t)(uint8_t)b[at + 7] << 24;
        if (!b.compare(at, 4, "data")) {
            for (size_t i = at + 8; i + 1 < at + 8 + n && i + 1 < b.size(); i += 2)
                w.push_back(s16(b, i) / 32768.0f);
            return !w.empty();
        }
        at += 8 + n + (n & 1);
    }
    return false;
}

// Both channels: a centred sample plays the same on each.
bool read_recording(const std::string &path, wave &w)
{
    std::string b;
    if (!read_file(path, b))
        return false;
    for (size_t i = 0; i + 3 < b.size(); i += 4)
        w.push_back((s16(b, i) + s16(b, i + 2)) / 65536.0f);
    return true;
}

double db(double x) { return 20 * std::log10(std::max(x, 1e-12)); }

double rms(const wave &w, size_t from, size_t to)
{
    double e = 0;
    to = std::min(to, w.size());
    for (size_t i = from; i < to; i++)
        e += w[i] * w[i];
    return to > from ? std::sqrt(e / (to - from)) : 0;
}

// The gain that best fits ref (starting at ref_at) to rec (starting at
// at) over n samples, and the normalised correlation of the two.
struct fit {
    double gain, corr;
};
fit fit_at(const wave &rec, size_t at, const wave &ref, size_t ref_at, size_t n)
{
    double rr = 0, mm = 0, rm = 0;
    for (size_t i = 0; i < n && at + i < rec.size() && ref_at + i < ref.size(); i++) {
        double r = rec[at + i], m = ref[ref_at + i];
        rr += r * r;
        mm += m * m;
        rm += r * m;
    }
    if (mm == 0 || rr == 0)
        return {0, 0};
    return {rm / mm, rm / std::sqrt(rr * mm)};
}

// Where ref's first n samples lie in rec, searched from lo to hi.
size_t best_lag(const wave &rec, const wave &ref, long lo, long hi, size_t n, fit &best)
{
    best = {0, -2};
    size_t at = 0;
    for (long l = std::max(0L, lo); l <= hi && (size_t)l < rec.size(); l++) {
        fit f = fit_at(rec, l, ref, 0, n);
        if (f.corr > best.corr) {
            best = f;
            at = l;
        }
    }
    return at;
}

// Twice differenced: the music's lead, bells and cymbals stay, the low
// thumps of the contact sound drop by tens of dB.
wave high_pass(const wave &w)
{
    wave h(w.size(), 0);
    for (size_t i = 2; i < w.size(); i++)
        h[i] = w[i] - 2 * w[i - 1] + w[i - 2];
    return h;
}

struct verdict {
    std::vector<std::string> faults;
    void fault(const std::string &s) { faults.push_back(s); }
};

// Allegro's mixer gives a centred voice vol * 127 * 129/128 of 65536 in
// each channel: half its volume, -6 dB at full volume.
double allegro_gain(int vol) { return vol * 127.0 * 129 / 128 / 65536; }

verdict check(const wave &rec, const wave &music, const wave &chime, const events &ev, int music_vol,
              int effects_vol, bool talk)
{
    verdict v;
    auto say = [&](const char *fmt, auto... a) {
        if (talk) {
            printf(fmt, a...);
            printf("\n");
        }
    };
    // Arrival: the first 10 ms louder than -50 dBFS.
    size_t onset = 0, block = rate / 100;
    while (onset + block <= rec.size() && rms(rec, onset, onset + block) < 0.003)
        onset += block;
    if (onset + block > rec.size()) {
        v.fault("no sound at all in the recording");
        return v;
    }
    say("sound arrives %.2f s into the recording", onset / (double)rate);
    if (onset > 6.0 * rate)
        v.fault("the music arrived only after 6 s");
    // The music's start: the first 0.3 s of main.wav found just after the
    // onset, or, should the stream have slipped in them, the next 0.3 s.
    fit f = {0, -2};
    long music_lag = 0;
    for (int k = 0; k < 3 && f.corr < 0.99; k++) {
        size_t from = k * rate * 3 / 10, n = rate * 3 / 10;
        for (long l = (long)onset - rate / 10; l < (long)onset + rate * 3 / 10; l++) {
            fit t = fit_at(rec, std::max(0L, l) + from, music, from, n);
            if (t.corr > f.corr)
                f = t, music_lag = std::max(0L, l);
        }
        say("main.wav from %.1f s found with correlation %.4f, level %.2f dB", from / (double)rate, f.corr, db(f.gain));
    }
    if (f.corr < 0.99) {
        v.fault("what arrives is not main.wav");
        return v;
    }
    double want = allegro_gain(music_vol);
    if (std::fabs(db(f.gain / want)) > 0.3)
        v.fault("the music plays at " + std::to_string(db(f.gain)) + " dB, not " + std::to_string(db(want)) + " dB");

    // The music, block by block, over what the recording holds of it.
    // On a busy machine the stream slips now and then: when the game's
    // feed comes late the server plays silence meanwhile and the music goes
    // on later; when the recorder reads late the server drops what it
    // missed and the music goes on further in.  A block that does not match
    // where the one before did is searched for up to 1 s either way, so
    // a slip is told apart from music that is gone.  Near the effects the
    // blocks are longer and the fit looser, as the effects are mixed in.
    // The driver's times are the game's: the music stands behind them by
    // the stalls of the feed and by the server's latency, which shrinks
    // by up to a second after the start here, so the effects are looked
    // for in wide windows.
    const double margin[2] = {1.5, 1.0};
    double times[3] = {ev.contact_from, ev.contact_to, ev.lap};
    long at_rec[3] = {-1, -1, -1};   // where in the recording each happened
    long lag = music_lag, stalled = 0, dropped = 0;
    int blocks = 0, lost = 0, gone = 0, contact_blocks = 0, slips = 0;
    // Near the effects the music is fitted above their low thumps only.
    wave hrec = high_pass(rec), hmusic = high_pass(music);
    auto fits = [&](long at, size_t p, size_t n, bool loose, double &gain) {
        const wave &r = loose ? hrec : rec, &m = loose ? hmusic : music;
        fit b = fit_at(r, at, m, p, n);
        gain = b.gain / f.gain;
        if (std::fabs(gain - 1) > (loose ? 0.25 : 0.1))
            return false;
        if (loose)
            return true;
        double e = 0, mm = 0;
        for (size_t i = 0; i < n; i++) {
            double d = rec[at + i] - f.gain * music[p + i];
            e += d * d;
            mm += music[p + i] * music[p + i];
        }
        return e < 0.01 * f.gain * f.gain * mm;
    };
    auto near = [&](size_t p, double from, double to) {
        double t = (p + stalled) / (double)rate;
        return from >= 0 && t >= from - margin[0] && t < to + margin[1];
    };
    // The game's sound stops when the game ends; after that the server
    // records digital silence.  The driver's end time is a poor guide to
    // where that lies in the recording: the server's latency at the start
    // moves the two apart by a second or more.  So the music is followed
    // up to the silence, and the silence must not come long before the
    // driver's end (checked below, once the slips of the stream are known).
    size_t sound_end = rec.size();
    while (sound_end > 0 && std::fabs(rec[sound_end - 1]) < 2 / 32768.0f)
        sound_end--;
    wave rest(rec);                          // the recording less the music
    std::vector<char> matched(rec.size());   // where that is known
    for (size_t p = 0; p < music.size();) {
        bool in_contact = near(p, ev.contact_from, ev.contact_to), near_lap = near(p, ev.lap, ev.lap + 2);
        bool loose = (in_contact || near_lap) && effects_vol > 0;
        size_t n = loose ? rate / 2 : rate / 10;
        if (lag + (long)(p + n) + rate / 20 > (long)sound_end || p + n > music.size())
            break;
        for (int e = 0; e < 3; e++)
            if (times[e] >= 0 && at_rec[e] < 0 && times[e] * rate - stalled < p + n)
                at_rec[e] = lag + (long)(times[e] * rate) - stalled;
        bool ok = false;
        if (rms(music, p, p + n) > 0.01) {
            blocks++;
            contact_blocks += in_contact;
            double gain, g;
            if (fits(lag + p, p, n, loose, gain))
                gone = 0, ok = true;
            else {
                // The lag of best correlation within 1 s either way, if the
                // music fits there; where the music stays gone, only now
                // and then, as the search is costly.
                long best = 0;
                if (gone < 5 || gone % 10 == 0) {
                    const wave &r = loose ? hrec : rec, &m = loose ? hmusic : music;
                    double most = -2;
                    long top = 0;
                    for (long d = -rate; d <= rate; d++)
                        if (d && lag + d >= 0 && lag + d + (long)(p + n) <= (long)rec.size()) {
                            double c = fit_at(r, lag + d + p, m, p, n).corr;
                            if (c > most)
                                most = c, top = d;
                        }
                    if (top && fits(lag + top + p, p, n, loose, g))
                        best = top;
                }
                // The blocks the slip fell in fit neither way.
                if (best)
                    lost -= std::min<long>(gone, std::labs(best) / n + 2);
                gone = best ? 0 : gone + 1;
                if (best) {
                    ok = true;
                    lag += best;
                    slips++;
                    (best > 0 ? stalled : dropped) += std::labs(best);
                    say(best > 0 ? "  %.3f s of silence in the stream at %.2f s of the music"
                                 : "  %.3f s missing from the recording at %.2f s of the music",
                        std::labs(best) / (double)rate, p / (double)rate);
                } else {
                    lost++;
                    say("  no match at %.2f s of the music (gain %.2f of its level)", p / (double)rate, gain);
                }
            }
        }
        for (size_t i = 0; i < n; i++)
            rest[lag + p + i] -= f.gain * music[p + i], matched[lag + p + i] = ok;
        p += n;
    }
    for (int e = 0; e < 3; e++)
        if (times[e] >= 0 && at_rec[e] < 0)
            at_rec[e] = lag + (long)(times[e] * rate) - stalled;
    say("music checked in %d blocks, %d of them in the contact", blocks, contact_blocks);
    say("the stream slipped %d times: %.3f s of silence", slips, stalled / (double)rate);
    say("  and %.3f s missing from the recording", dropped / (double)rate);
    if (ev.end >= 0) {
        double early = (lag + ev.end * rate - (double)sound_end) / rate;
        say("the sound stops %.2f s before the game's end by the driver's clock", early);
        if (early > 2.5)
            v.fault("the sound stopped " + std::to_string(early) + " s before the game ended");
    }
    if (lost)
        v.fault(std::to_string(lost) + " blocks of the music missing or at another level");
    if (blocks < 20)
        v.fault("too little of the music recorded");
    if (stalled > rate || dropped > rate)
        v.fault("the stream slipped by more than 1 s");
    long c0 = at_rec[0], c1 = at_rec[1], l0 = at_rec[2];

    if (c0 >= 0) {
        if (contact_blocks < 4)
            v.fault("the contact lies outside the recorded music");
        double e = 0;
        long known = 0;
        for (long i = std::max(0L, c0 + rate * 3 / 2); i < std::min((long)rec.size(), c1 - rate); i++)
            if (matched[i])
                e += rest[i] * rest[i], known++;
        double heard = known ? std::sqrt(e / known) : 0;
        if (known < rate)
            v.fault("less than 1 s of the contact with the music matched");
        say("the contact held %.1f s; besides the music there %.1f dBFS", ev.contact_to - ev.contact_from, db(heard));
        if (effects_vol > 0 && heard < 0.01)
            v.fault("the contact sound was not heard");
        if (effects_vol == 0 && heard > 0.003)
            v.fault("the contact sound was heard after \"Mute\"");
    }
    if (l0 >= 0) {
        fit c;
        // Its first 0.1 s: a slip of the stream falls in a longer stretch.
        long at = best_lag(high_pass(rest), high_pass(chime), l0 - rate * 3 / 2, l0 + rate, rate / 10, c);
        say("the chime found %.2f s after the lap, correlation %.4f", (at - (double)l0) / rate, c.corr);
        if (c.corr < 0.95)
            v.fault("no chime at the lap");
        else if (std::fabs(db(c.gain / allegro_gain(effects_vol))) > 0.5)
            v.fault("the chime plays at " + std::to_string(db(c.gain)) + " dB");
    }
    return v;
}

bool report(const verdict &v)
{
    for (auto &s : v.faults)
        printf("FAULT: %s\n", s.c_str());
    return v.faults.empty();
}

// A recording as the game would give it: silence, the music from 1.3 s,
// a contact from 8 s to 12 s (the contact sound every 1/60 s), the chime
// at 15 s, the game's end as the music ends.
struct made {
    wave rec;
    events ev;
};
made good_recording(const wave &music, const wave &bump, const wave &chime)
{
    made m;
    size_t lag = 1.3 * rate;
    m.rec.assign(lag + music.size() + rate, 0);
    double g = allegro_gain(255);
    for (size_t i = 0; i < music.size(); i++)
        m.rec[lag + i] += g * music[i];
    m.ev.contact_from = 8;
    m.ev.contact_to = 12;
    for (double t = 8; t < 12; t += 1 / 60.0)
        for (size_t i = 0; i < bump.size(); i++)
            m.rec[lag + (size_t)(t * rate) + i] += g * bump[i];
    m.ev.lap = 15;
    m.ev.end = music.size() / (double)rate;
    for (size_t i = 0; i < chime.size(); i++)
        m.rec[lag + (size_t)(15.12 * rate) + i] += g * chime[i];
    for (float &s : m.rec)
        s = std::round(s * 32768) / 32768;
    return m;
}

int self_test(const std::string &data)
{
    wave music, bump, chime;
    if (!read_wav(data + "/main.wav", music) || !read_wav(data + "/sounds/spring.wav", bump) ||
        !read_wav(data + "/sounds/dray.wav", chime)) {
        printf("cannot read the game's sounds in %s\n", data.c_str());
        return 1;
    }
    made good = good_recording(music, bump, chime);
    size_t lag = 1.3 * rate;
    struct {
        const char *what;
        made m;
    } bad[9];
    for (auto &b : bad)
        b.m = good;
    bad[0].what = "silence";
    std::fill(bad[0].m.rec.begin(), bad[0].m.rec.end(), 0);
    bad[1].what = "noise as loud as the music";
    uint32_t state = 1;
    for (float &s : bad[1].m.rec) {
        state = state * 1664525u + 1013904223u;
        s = ((state >> 8) / (double)(1 << 24) * 2 - 1) * 0.2;
    }
    bad[2].what = "a drop-out of 0.2 s at 5 s";
    std::fill_n(bad[2].m.rec.begin() + lag + 5 * rate, rate / 5, 0);
    bad[3].what = "the music lost 0.2 s into the contact";
    for (size_t i = lag + 8.2 * rate; i < lag + music.size(); i++)
        bad[3].m.rec[i] = 0;
    bad[4].what = "the music at full amplitude";
    for (float &s : bad[4].m.rec)
        s *= 2;
    bad[5].what = "no chime";
    bad[5].m = good;
    for (size_t i = lag + 15 * rate; i < lag + 17 * rate; i++)
        bad[5].m.rec[i] = allegro_gain(255) * music[i - lag];
    bad[6].what = "a contact without sound";
    for (size_t i = lag + 8 * rate; i < lag + 13 * rate; i++)
        bad[6].m.rec[i] = allegro_gain(255) * music[i - lag];
    bad[7].what = "noise under the music";
    for (size_t i = 0; i < bad[7].m.rec.size(); i++)
        bad[7].m.rec[i] += ((i * 7919) % 200 - 100) / 1000.0;
    bad[8].what = "the sound gone 5 s before the game's end";
    std::fill(bad[8].m.rec.begin() + lag + music.size() - 5 * rate, bad[8].m.rec.end(), 0);
    int wrong = 0;
    verdict v = check(good.rec, music, chime, good.ev, 255, 255, false);
    if (!v.faults.empty()) {
        printf("self-test: a good recording refused:\n");
        report(v);
        wrong++;
    } else
        printf("self-test: a good recording accepted\n");
    // A late feed: 50 ms of silence at 6 s, the rest later by as much.
    made late = good;
    late.rec.insert(late.rec.begin() + lag + 6 * rate, rate / 20, 0.0f);
    v = check(late.rec, music, chime, late.ev, 255, 255, false);
    printf("self-test: a stream that slipped by 50 ms %s\n", v.faults.empty() ? "accepted" : "REFUSED");
    report(v);
    wrong += !v.faults.empty();
    // A late recorder: 30 ms missing at 20 s.
    made missed = good;
    missed.rec.erase(missed.rec.begin() + lag + 20 * rate, missed.rec.begin() + lag + 20 * rate + rate * 3 / 100);
    v = check(missed.rec, music, chime, missed.ev, 255, 255, false);
    printf("self-test: a recording that missed 30 ms %s\n", v.faults.empty() ? "accepted" : "REFUSED");
    report(v);
    wrong += !v.faults.empty();
    for (auto &b : bad) {
        bool refused = !check(b.m.rec, music, chime, b.m.ev, 255, 255, false).faults.empty();
        printf("self-test: %s %s\n", b.what, refused ? "refused" : "ACCEPTED");
        wrong += !refused;
    }
    // After "Mute" the contact must be silent: the good recording is not.
    bool refused = !check(good.rec, music, chime, events{8, 12, -1}, 255, 0, false).faults.empty();
    printf("self-test: a heard contact after \"Mute\" %s\n", refused ? "refused" : "ACCEPTED");
    wrong += !refused;
    return wrong ? 1 : 0;
}

events read_events(const std::string &path)
{
    events ev;
    std::ifstream f(path);
    std::string word;
    while (f >> word) {
        if (word == "contact")
            f >> ev.contact_from >> ev.contact_to;
        else if (word == "lap")
            f >> ev.lap;
        else if (word == "end")
            f >> ev.end;
    }
    return ev;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !strcmp(argv[1], "self-test"))
        return self_test(argv[2]);
    if (argc != 6) {
        fprintf(stderr, "usage: sound_check <recording> <data> <events> <music vol> <effects vol>\n"
                        "       sound_check self-test <data>\n");
        return 2;
    }
    std::string data = argv[2];
    wave rec, music, chime;
    if (!read_recording(argv[1], rec) || !read_wav(data + "/main.wav", music) ||
        !read_wav(data + "/sounds/dray.wav", chime)) {
        printf("cannot read the recording or the game's sounds\n");
        return 1;
    }
    printf("recording: %.2f s\n", rec.size() / (double)rate);
    return report(check(rec, music, chime, read_events(argv[3]), atoi(argv[4]), atoi(argv[5]), true)) ? 0 : 1;
}
