# A private sound server with a null sink named "game" whose monitor is
# recorded: PulseAudio, or PipeWire with WirePlumber and pipewire-pulse.
# The game's ALSA output reaches it through ALSA's pulse plugin or
# PipeWire's own.  Nothing of the system's sound set-up is used: the
# servers, their sockets and state, the session bus and ALSA's default
# device all live in one folder.  Sourced by sound.sh and the latency
# benchmark.
#
#   sound_env <folder>             the environment, once
#   start_server pulse|pipewire    false with the cause in SERVER_WHY
#   record_monitor <raw file>      16-bit stereo at 44.1 kHz, from now on
#   stop_server                    the recorder and the server

SERVER_PIDS=""
REC_PID=""
SERVER_WHY=""

# PipeWire's ALSA plugin: Debian's pipewire-alsa cannot be installed
# beside pulseaudio, so scripts/install-deps.sh unpacks the plugin alone.
pipewire_alsa_dir() {
    for d in /usr/local/lib/tavuna/alsa-lib /usr/lib/*/alsa-lib; do
        [ -f "$d/libasound_module_pcm_pipewire.so" ] && { echo "$d"; return 0; }
    done
    return 1
}

sound_env() {
    SOUND_DIR=$1
    export HOME="$SOUND_DIR/home" XDG_RUNTIME_DIR="$SOUND_DIR/run" XDG_CONFIG_HOME="$SOUND_DIR/home/.config"
    export PULSE_RUNTIME_PATH="$SOUND_DIR/run/pulse" PULSE_STATE_PATH="$SOUND_DIR/state"
    unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE ALSA_CONFIG_PATH
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$PULSE_STATE_PATH" "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
    chmod 700 "$XDG_RUNTIME_DIR"
    # PulseAudio: ALSA's default device through the pulse plugin.
    printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$HOME/.asoundrc"
    # PipeWire: the sink as a node of the server's own, at the game's rate
    # so that nothing is resampled.
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/game-sink.conf" <<'EOF'
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
}
context.objects = [
    { factory = adapter
      args = {
          factory.name = support.null-audio-sink
          node.name = game
          node.description = "game"
          media.class = Audio/Sink
          audio.rate = 44100
          audio.position = [ FL FR ]
          monitor.channel-volumes = true
      }
    }
]
EOF
}

# Up to 5 s for a server's socket to appear; the next step says if it did not.
wait_for_socket() {
    for _ in $(seq 50); do
        [ -S "$1" ] && return 0
        sleep 0.1
    done
    return 0
}

wait_for_pulse() {
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && return 0
        for p in $SERVER_PIDS; do kill -0 "$p" 2>/dev/null || return 1; done
        sleep 0.1
    done
    return 1
}

start_pulse() {
    for tool in pulseaudio parec pactl; do
        command -v $tool >/dev/null || { SERVER_WHY="no $tool (packages pulseaudio, pulseaudio-utils)"; return 1; }
    done
    unset ALSA_CONFIG_PATH
    export PULSE_SERVER="unix:$SOUND_DIR/run/native"
    # As root PulseAudio warns but runs a per-user server with -n and a
    # private runtime folder; --system is not needed.  The null sink
    # without rewinds: rewound as the game's 35 ms stream starts, it lost
    # the same stretches of the music's first second in every run.
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --disable-shm=yes -L "module-null-sink sink_name=game rate=44100 norewinds=1" \
        -L "module-native-protocol-unix socket=$SOUND_DIR/run/native auth-anonymous=1" \
        >"$SOUND_DIR/pulse.log" 2>&1 &
    SERVER_PIDS=$!
    wait_for_pulse && return 0
    sed 's/^/pulseaudio: /' "$SOUND_DIR/pulse.log"
    SERVER_WHY="PulseAudio cannot start here"
    return 1
}

# A session bus of its own (WirePlumber wants one; there is no systemd
# user session to give it), then the server, its session manager and its
# PulseAudio front, which the recorder uses.
start_pipewire() {
    for tool in dbus-daemon pipewire wireplumber pipewire-pulse parec pactl; do
        command -v $tool >/dev/null ||
            { SERVER_WHY="no $tool (packages dbus, pipewire, wireplumber, pipewire-pulse, pulseaudio-utils)"; return 1; }
    done
    local plugins
    plugins=$(pipewire_alsa_dir) ||
        { SERVER_WHY="no PipeWire ALSA plugin (scripts/install-deps.sh unpacks it)"; return 1; }
    cat >"$SOUND_DIR/asound-pipewire.conf" <<EOF
pcm_type.pipewire { lib "$plugins/libasound_module_pcm_pipewire.so" }
ctl_type.pipewire { lib "$plugins/libasound_module_ctl_pipewire.so" }
pcm.!default { type pipewire }
ctl.!default { type pipewire }
EOF
    # ALSA reads this file instead of its whole configuration: the pulse
    # plugin's hook, which would take the default device back as soon as
    # a pulse server answers, is never loaded.
    export ALSA_CONFIG_PATH="$SOUND_DIR/asound-pipewire.conf"
    export PULSE_SERVER="unix:$SOUND_DIR/run/pulse/native"
    rm -f "$SOUND_DIR/run/bus"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$SOUND_DIR/run/bus" \
        >"$SOUND_DIR/dbus.log" 2>&1 &
    SERVER_PIDS=$!
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$SOUND_DIR/run/bus"
    wait_for_socket "$SOUND_DIR/run/bus"
    pipewire >"$SOUND_DIR/pipewire.log" 2>&1 &
    SERVER_PIDS="$SERVER_PIDS $!"
    wait_for_socket "$SOUND_DIR/run/pipewire-0"
    wireplumber >"$SOUND_DIR/wireplumber.log" 2>&1 &
    SERVER_PIDS="$SERVER_PIDS $!"
    pipewire-pulse >"$SOUND_DIR/pipewire-pulse.log" 2>&1 &
    SERVER_PIDS="$SERVER_PIDS $!"
    # The sink is there once the session manager has seen it.
    if wait_for_pulse; then
        for _ in $(seq 50); do
            pactl list short sinks 2>/dev/null | grep -q "	game	" && return 0
            sleep 0.1
        done
    fi
    for f in pipewire wireplumber pipewire-pulse; do
        tail -n 5 "$SOUND_DIR/$f.log" | sed "s/^/$f: /"
    done
    SERVER_WHY="PipeWire cannot start here"
    return 1
}

start_server() {
    case $1 in
    pulse) start_pulse ;;
    pipewire) start_pipewire ;;
    *) SERVER_WHY="no sound server $1"; return 1 ;;
    esac
}

# The recording is judged by its content alone: a roomy buffer, so that a
# recorder read late on a busy machine loses nothing.  The monitor gives
# silence while nothing plays, so the recorder is running once its file
# grows.  On a busy machine the server can answer a new stream too late
# for parec, which gives up ("Stream error: Timeout"): it is started
# again, up to three times, each given 10 s.  False if it never records.
record_monitor() {
    local try
    for try in 1 2 3; do
        parec --raw --latency-msec=100 -d game.monitor --format=s16le --rate=44100 --channels=2 \
            >"$1" 2>"$SOUND_DIR/parec.log" &
        REC_PID=$!
        for _ in $(seq 100); do
            [ -s "$1" ] && return 0
            kill -0 "$REC_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$REC_PID" 2>/dev/null
        wait "$REC_PID" 2>/dev/null
        REC_PID=""
        sed "s/^/parec, try $try: /" "$SOUND_DIR/parec.log" >&2
    done
    return 1
}

# Last started, first ended: the recorder, the PulseAudio front, the
# session manager, the server, the bus.
stop_server() {
    local p rev=""
    for p in $SERVER_PIDS; do rev="$p $rev"; done
    for p in $REC_PID $rev; do
        kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
    done
    REC_PID=""
    SERVER_PIDS=""
}
