# Sourced by the DOS tests: running programs in the emulator with a config
# file of our own (no user config), fixed cycles and a time limit, so that a
# hang fails the test instead of blocking it.

# A fresh home, so that the emulator neither reads nor writes the user's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"

# dosbox_conf CONF DRIVE_DIR CAPTURE_DIR MACHINE CYCLES [AUTOEXEC LINE ...]
# DRIVE_DIR becomes drive C:, the current drive when the lines run.
dosbox_conf() {
  local conf=$1 drive=$2 captures=$3 machine=$4 cycles=$5
  shift 5
  {
    cat <<CONF
[sdl]
fullscreen=false
output=surface
usescancodes=false
autolock=false
[dosbox]
machine=$machine
memsize=16
captures=$captures
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=$cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
[ipx]
ipx=false
[autoexec]
mount c "$drive"
c:
CONF
    printf '%s\n' "$@"
  } > "$conf"
}

# run_dosbox SECONDS CONF: the emulator, ended when it overruns (then the end
# of its log is shown).
run_dosbox() {
  timeout --kill-after=5 "$1" dosbox -conf "$2" -noconsole >> "$work/dosbox.log" 2>&1 ||
    { tail -5 "$work/dosbox.log"; return 1; }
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
