# Sourced by the DOS tests and bench/dos-fps: programs in the emulator with
# the settings shipped beside EGASCENE.COM ($DOS_DIR/dosbox.conf), no user
# config, and a time limit, so that a hang fails instead of blocking.

# A fresh home, so that the emulator neither reads nor writes the user's.
work=$(mktemp -d)
dosbox= xvfb=
trap 'kill $dosbox $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"

# dosbox_conf CONF DRIVE_DIR CAPTURE_DIR MACHINE CYCLES [AUTOEXEC LINE ...]
# The shipped settings without their autoexec, then the run's own: MACHINE
# and CYCLES (the shipped ones when empty), screenshots to CAPTURE_DIR, no
# grabbed mouse, and DRIVE_DIR as drive C:, the current drive when the lines
# run.
dosbox_conf() {
  local conf=$1 drive=$2 captures=$3 machine=$4 cycles=$5
  shift 5
  {
    sed '/^\[autoexec\]/,$d' "$DOS_DIR/dosbox.conf"
    printf '[sdl]\nusescancodes=false\nautolock=false\n[dosbox]\ncaptures=%s\n' "$captures"
    [ -z "$machine" ] || printf 'machine=%s\n' "$machine"
    [ -z "$cycles" ] || printf '[cpu]\ncycles=%s\n' "$cycles"
    printf '[autoexec]\nmount c "%s"\nc:\n' "$drive"
    printf '%s\n' "$@"
  } > "$conf"
}

# run_dosbox SECONDS CONF: the emulator, ended when it overruns (then the end
# of its log is shown).
run_dosbox() {
  timeout --kill-after=5 "$1" dosbox -conf "$2" -noconsole >> "$work/dosbox.log" 2>&1 ||
    { tail -5 "$work/dosbox.log"; return 1; }
}

# start_window CONF: the emulator in a window on a virtual display of its own;
# sets window (its id once it is mapped) and DISPLAY. Fails when no window
# came up.
start_window() {
  # The server picks a free display number and tells it.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; return 1; }
  export DISPLAY=:$(head -1 "$work/display")
  # The emulator now and then fails to open a display that has only just come
  # up ("Couldn't open X11 display"): wait until the display takes clients, and
  # start the emulator again when it ends without a window.
  for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
  window=
  local attempt
  for attempt in 1 2 3; do
    timeout --kill-after=5 600 dosbox -conf "$1" -noconsole >> "$work/dosbox.log" 2>&1 &
    dosbox=$!
    # Up to a minute: the emulator starts slowly on a machine busy with other tests.
    for _ in $(seq 600); do
      # Only once it is mapped: input focus cannot go to a window not yet shown.
      window=$(xdotool search --onlyvisible --class dosbox 2>/dev/null | head -1)
      [ -n "$window" ] && break
      kill -0 "$dosbox" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$window" ] && return 0
    kill "$dosbox" 2>/dev/null
    wait "$dosbox" 2>/dev/null
    echo "the emulator ended without a window (try $attempt)"
  done
  echo "no emulator window on $DISPLAY"
  cat "$work/dosbox.log" "$work/xvfb.log"
  return 1
}

# find_window: the emulator's window now; it makes a new one when the program
# switches to its OpenGL-scaled graphics mode.
find_window() { window=$(xdotool search --onlyvisible --class dosbox 2>/dev/null | tail -1); }

# focus: the keys go to the emulator (there is no window manager to keep it so).
focus() {
  find_window
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# screenshot CAPTURE_DIR FILE: the emulator's own (Ctrl+F5), once it is complete.
screenshot() {
  local name
  focus
  xdotool key ctrl+F5
  for _ in $(seq 100); do
    name=$(ls "$1"/*.png 2>/dev/null | head -1)
    if [ -n "$name" ] && "$PICTURE_DIFF" "$name" "$name" > /dev/null 2>&1; then
      mv "$name" "$2"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The lines that record a program's errorlevel: LEVEL1.TXT gets a line when
# it is 1 or more, LEVEL2.TXT when it is 2 or more.
errorlevel_lines=('IF ERRORLEVEL 1 ECHO yes> LEVEL1.TXT' 'IF ERRORLEVEL 2 ECHO yes> LEVEL2.TXT')

# errorlevel DIR: the errorlevel that those lines recorded, as 0, 1 or 2+.
errorlevel() {
  if [ -s "$1/LEVEL2.TXT" ]; then echo 2+
  elif [ -s "$1/LEVEL1.TXT" ]; then echo 1
  else echo 0
  fi
}

fail() {
  echo "FAIL: $*"
  status=1
}
status=0
