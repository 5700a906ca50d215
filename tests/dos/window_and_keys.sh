#!/usr/bin/env bash
# EGASCENE.COM tried as a user would: started in the emulator's window on a
# virtual display with the driver file beside it and the settings shipped
# with it, keys typed into the window, the emulator's own screenshots compared
# with egascene-replay's picture of the same frame, then Esc: errorlevel 0 and
# the text mode back.
set -uo pipefail
. "$(dirname "$0")/dosbox.sh"

drive=$work/drive captures=$work/captures
mkdir -p "$drive" "$captures"
cp "$DOS_DIR/EGASCENE.COM" "$DOS_DIR/EGAVGA.BGI" "$drive/"

# The shipped settings: machine, cycles, 4:3 picture, the PC speaker.
dosbox_conf "$work/dosbox.conf" "$drive" "$captures" "" "" \
  'EGASCENE.COM' "${errorlevel_lines[@]}" 'ECHO done> DONE.TXT'
start_window "$work/dosbox.conf" || { echo "FAIL: no emulator window"; exit 1; }
focus

# The replay tool's name for a key that xdotool names otherwise.
replay_name() {
  case $1 in
    semicolon) echo ';' ;;
    *) echo "$1" ;;
  esac
}

# expect_picture NAME KEYS: after the keys (taken one a frame, at speed 0 so
# the picture then stays), the emulator shows what egascene-replay draws.
typed=""
expect_picture() {
  local name=$1
  shift
  if [ $# -gt 0 ]; then
    focus
    xdotool key --delay 120 "$@"
    local key
    for key in "$@"; do typed="$typed $(replay_name "$key")"; done
  fi
  sleep 1.5
  (cd "$BUILD_DIR" && "$REPLAY" --keys "$typed wait:3" --png "$work/$name-linux.png") ||
    { fail "$name: egascene-replay"; return; }
  # Two matching shots: the picture holds still. A slow machine may need a
  # few more before the last key is taken.
  local i matches=0
  for i in $(seq 10); do
    screenshot "$captures" "$work/$name-dosbox-$i.png" || { fail "$name: no screenshot"; return; }
    if "$PICTURE_DIFF" "$work/$name-linux.png" "$work/$name-dosbox-$i.png" > "$work/diff.txt"; then
      matches=$((matches + 1))
      echo "ok: $name, shot $i: $(cat "$work/diff.txt")"
      [ $matches = 2 ] && return
    else
      echo "shot $i of $name: $(cat "$work/diff.txt")"
    fi
    sleep 0.5
  done
  fail "$name: the emulator's screen never showed egascene-replay's picture twice"
}

sleep 2  # the program starts
expect_picture start
# The shipped settings scale the 350-line picture to 4:3, twice 640 x 480
# (through OpenGL, which the virtual display offers).
find_window
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 1280x960 ] && echo "ok: the window is $size" || fail "the window is $size, not 1280x960"
# xdotool names: F1 orbits forward, F3 raises the camera, F5 brings it nearer,
# Left and Right turn the cursor; semicolon and "K" act as F1 and Left.
expect_picture orbit_and_camera F1 F1 F3 F5 F5
expect_picture turned Left Left Right semicolon K F2

focus
xdotool key Escape
for _ in $(seq 300); do [ -s "$drive/DONE.TXT" ] && break; sleep 0.1; done
if [ ! -s "$drive/DONE.TXT" ]; then
  fail "Esc did not end the program"
else
  level=$(errorlevel "$drive")
  [ "$level" = 0 ] && echo "ok: Esc: errorlevel 0" || fail "Esc: errorlevel $level, not 0"
  sleep 0.5
  # Text mode: the emulator's screenshot is its 400-line text screen, not the
  # 350-line graphics picture.
  if screenshot "$captures" "$work/after-esc.png" &&
     "$PICTURE_DIFF" --size "$work/after-esc.png" | grep -Eq '^(640|720)x400$'; then
    echo "ok: Esc: text mode is back"
  else
    fail "Esc: the screen is not in text mode: $("$PICTURE_DIFF" --size "$work/after-esc.png" 2>&1)"
  fi
fi
focus
xdotool type --delay 50 "exit"
xdotool key Return
wait "$dosbox" 2>/dev/null
dosbox=
exit $status
