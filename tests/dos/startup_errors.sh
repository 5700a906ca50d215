#!/usr/bin/env bash
# EGASCENE.COM in the emulator when graphics cannot start: exactly one line
# on standard output (captured through a DOS redirect) and errorlevel 1.
set -uo pipefail
. "$(dirname "$0")/dosbox.sh"

# case name | machine | what lies in the program's directory | expected line
check() {
  local name=$1 machine=$2 driver=$3 expected=$4 dir="$work/$1"
  mkdir -p "$dir"
  cp "$DOS_DIR/EGASCENE.COM" "$dir/"
  case $driver in
    none) ;;
    good) cp "$DOS_DIR/EGAVGA.BGI" "$dir/" ;;
    damaged) printf 'EGASCENE GRAPHICS DRIVER\nformat 2\n' > "$dir/EGAVGA.BGI" ;;
    garbage) head -c 5000 /dev/zero | tr '\0' 'x' > "$dir/EGAVGA.BGI" ;;
    padded) { cat "$DOS_DIR/EGAVGA.BGI"; head -c 5000 /dev/zero | tr '\0' '#'; } > "$dir/EGAVGA.BGI" ;;
  esac
  SDL_VIDEODRIVER=dummy dosbox_conf "$work/$name.conf" "$dir" "$dir" "$machine" "fixed 20000" \
    'EGASCENE.COM > OUT.TXT' "${errorlevel_lines[@]}" 'exit'
  SDL_VIDEODRIVER=dummy run_dosbox 60 "$work/$name.conf" || { fail "$name: the emulator did not end in time"; return; }
  local got
  got=$(od -An -c "$dir/OUT.TXT" 2>/dev/null | tr -s ' ')
  local want
  want=$(printf '%s\r\n' "$expected" | od -An -c | tr -s ' ')
  if [ "$got" != "$want" ]; then fail "$name: standard output was:$got"; else echo "ok: $name: $expected"; fi
  local level
  level=$(errorlevel "$dir")
  [ "$level" = 1 ] || fail "$name: errorlevel $level, not 1"
}

check no_driver_file svga_s3 none "Graphics Error:Device driver file not found (EGAVGA.BGI)"
check no_driver_file_on_ega ega none "Graphics Error:Device driver file not found (EGAVGA.BGI)"
check damaged_driver_file svga_s3 damaged "Graphics Error:Invalid device driver file (EGAVGA.BGI)"
# Content first: only a driver file larger than any driver may be is too large.
check oversized_garbage_file svga_s3 garbage "Graphics Error:Invalid device driver file (EGAVGA.BGI)"
check oversized_driver_file svga_s3 padded "Graphics Error:Not enough memory to load driver"
check no_ega_or_vga cga good "Graphics Error:Graphics hardware not detected"
exit $status
