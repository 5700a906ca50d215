#!/usr/bin/env bash
# REPLAY.COM in the emulator against egascene-replay on the host: for each
# key script the same trace, value for value, and the same pictures, frame for
# frame. On a difference the first differing frame is named.
set -uo pipefail
. "$(dirname "$0")/dosbox.sh"
here=$(cd "$(dirname "$0")" && pwd)

# run_case NAME MACHINE SCRIPT
run_case() {
  local name=$1 machine=$2 script=$3 dir="$work/$1-$2"
  mkdir -p "$dir/drive"
  cp "$DOS_DIR/REPLAY.COM" "$DOS_DIR/EGAVGA.BGI" "$dir/drive/"
  "$DOS_REPLAY" keys --keys "$script" "$dir/drive/KEYS.BIN" || { fail "$name: key script"; return; }
  SDL_VIDEODRIVER=dummy dosbox_conf "$dir/dosbox.conf" "$dir/drive" "$dir" "$machine" max \
    'REPLAY.COM > OUT.TXT' "${errorlevel_lines[@]}" 'exit'
  SDL_VIDEODRIVER=dummy run_dosbox 300 "$dir/dosbox.conf" || { fail "$name ($machine): the emulator did not end in time"; return; }
  if [ "$(errorlevel "$dir/drive")" != 0 ]; then
    fail "$name ($machine): REPLAY.COM failed: $(cat "$dir/drive/OUT.TXT")"
    return
  fi
  "$DOS_REPLAY" convert "$dir/drive" --trace "$dir/dos.jsonl" --pngs "$dir/dos" || { fail "$name: convert"; return; }
  (cd "$BUILD_DIR" && "$REPLAY" --keys "$script" --trace "$dir/host.jsonl" --pngs "$dir/host") ||
    { fail "$name: egascene-replay"; return; }

  local frames
  frames=$(wc -l < "$dir/host.jsonl")
  if ! cmp -s "$dir/host.jsonl" "$dir/dos.jsonl"; then
    local line
    line=$(cmp "$dir/host.jsonl" "$dir/dos.jsonl" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p')
    fail "$name ($machine): traces differ from trace line ${line:-?} (frame $(( ${line:-1} - 1 )))"
    diff <(sed -n "${line:-1}p" "$dir/host.jsonl" | tr ',' '\n') \
         <(sed -n "${line:-1}p" "$dir/dos.jsonl" | tr ',' '\n') | head -20
    return
  fi
  local host_pictures dos_pictures
  host_pictures=$(ls "$dir/host" | wc -l)
  dos_pictures=$(ls "$dir/dos" | wc -l)
  if [ "$host_pictures" != "$dos_pictures" ]; then
    fail "$name ($machine): $host_pictures pictures on the host, $dos_pictures from DOS"
    return
  fi
  local png
  for png in "$dir"/host/*.png; do
    if ! cmp -s "$png" "$dir/dos/$(basename "$png")"; then
      fail "$name ($machine): pictures differ first at $(basename "$png")"
      "$PICTURE_DIFF" "$png" "$dir/dos/$(basename "$png")"
      return
    fi
  done
  echo "ok: $name ($machine): $frames trace lines and $host_pictures pictures identical"
  rm -rf "$dir"
}

# The golden tests' scenarios (their lines without the # comments), then
# our own.
scenarios=()
for f in "$SOURCE_DIR"/tests/golden/*.scenario; do
  [ -e "$f" ] && scenarios+=("golden_$(basename "$f" .scenario)|$(sed 's/#.*//' "$f" | tr '\n' ' ')")
done
while read -r name script; do
  case $name in ''|'#'*) continue ;; esac
  scenarios+=("$name|$script")
done < "$here/scenarios.txt"

for s in "${scenarios[@]}"; do run_case "${s%%|*}" svga_s3 "${s#*|}"; done
# The EGA itself, on one drive.
run_case drive_and_turn ega "$(sed -n 's/^drive_and_turn *//p' "$here/scenarios.txt")"
exit $status
