#!/usr/bin/env bash
# The installation as a user meets it: `cmake --install` into a scratch
# DESTDIR, then the installed programs run from an unrelated folder, and the
# installed man pages, completion, desktop entry, metainfo and DOS bundle
# checked by their own rules.
#   installed.sh BUILD_DIR PREFIX BINDIR DATADIR MANDIR
set -uo pipefail
build=$1 prefix=$2 bindir=$3 datadir=$4 mandir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
ok() { echo "ok: $*"; }

root=$work/root
DESTDIR=$root cmake --install "$build" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; exit 1; }
case $bindir in /*) ;; *) bindir=$prefix/$bindir ;; esac
case $datadir in /*) ;; *) datadir=$prefix/$datadir ;; esac
case $mandir in /*) ;; *) mandir=$prefix/$mandir ;; esac
bin=$root$bindir data=$root$datadir/egascene
for f in "$bin/egascene" "$bin/egascene-replay" "$bin/egascene-dos-replay" "$data/EGAVGA.BGI"; do
  [ -f "$f" ] || fail "not installed: $f"
done

# Run from a folder that has nothing to do with the build or the installation.
elsewhere=$work/elsewhere
mkdir "$elsewhere"
cd "$elsewhere" || exit 1
run() { "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/status"; }
expect() {  # what, status, standard output, standard error
  local got_status got_out got_err
  got_status=$(cat "$work/status") got_out=$(cat "$work/out") got_err=$(cat "$work/err")
  if [ "$got_status" != "$2" ] || [ "$got_out" != "$3" ] || [ "$got_err" != "$4" ]; then
    fail "$1: status $got_status, standard output '$got_out', standard error '$got_err'"
  else
    ok "$1"
  fi
}

version=$(cd "$build" && ./egascene --version)
run "$bin/egascene" --version
expect "egascene --version" 0 "$version" ""
for program in egascene-replay egascene-dos-replay; do
  run "$bin/$program" --version
  expect "$program --version" 0 "${version/egascene/$program}" ""
done

# With no driver file here, the installed replay finds its data folder's and
# runs exactly as the build's.
script='Up*5 wait:3 Left*4 F1*2 wait:10'
(cd "$build" && ./egascene-replay --keys "$script" --trace "$work/build.jsonl") || fail "the build's replay"
run "$bin/egascene-replay" --keys "$script" --trace "$elsewhere/installed.jsonl"
expect "the installed replay runs from elsewhere" 0 "" ""
cmp -s "$work/build.jsonl" "$elsewhere/installed.jsonl" && ok "its trace is the build's" ||
  fail "the installed replay's trace differs from the build's"
rm -f "$elsewhere/installed.jsonl"
# The video encoder module is found where it is installed.
run "$bin/egascene-replay" --keys "$script" --video "$elsewhere/installed.webm" --video-size 320x240
expect "the installed replay writes a video" 0 "" ""
[ -s "$elsewhere/installed.webm" ] && ok "its video is there" || fail "the installed replay wrote no video"
rm -f "$elsewhere/installed.webm"

not_found='Graphics Error:Device driver file not found (EGAVGA.BGI)'
# The current folder first: a bad file here keeps its own error.
printf 'EGASCENE GRAPHICS DRIVER\nformat 2\n' >EGAVGA.BGI
run "$bin/egascene-replay" --keys Up
expect "a bad driver file here keeps its error" 1 "Graphics Error:Invalid device driver file (EGAVGA.BGI)" ""
rm EGAVGA.BGI
# None anywhere: the error line, and where it looked.
mv "$data/EGAVGA.BGI" "$work/kept.BGI"
for program in egascene egascene-replay; do
  args=(--keys Up)
  [ $program = egascene ] && args=()
  EGASCENE_DISPLAY=headless run "$bin/$program" "${args[@]}"
  expect "$program with no driver file anywhere" 1 "$not_found" \
    "$program: EGAVGA.BGI is in none of $elsewhere (the current folder), $bin (the program's folder) or $data (its data folder)"
done
mv "$work/kept.BGI" "$data/EGAVGA.BGI"

# The man pages as man renders them: no warnings from the formatter.
for page in egascene egascene-replay egascene-dos-replay; do
  file=$root$mandir/man6/$page.6
  [ -f "$file" ] || { fail "no man page $file"; continue; }
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$out" ] && ok "man --warnings -l $page.6" || fail "man --warnings -l $page.6: $out"
done

# The completion, as bash runs it: options, a setting's values (after the
# "=" that bash splits a --name=value at, too), files; a command, its own
# options and its operand.
completion=$root$datadir/bash-completion/completions/egascene
complete_line() {  # the words typed; what the completion offers
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); "_${1//-/_}"; echo "${COMPREPLY[*]}"' _ "$completion" "$@"
}
touch "$elsewhere/drive.keys"
mkdir "$elsewhere/run"
while IFS='|' read -r words want; do
  read -ra typed <<<"$words"
  [ "${words: -1}" = " " ] && typed+=("")
  got=$(complete_line "${typed[@]}" 2>&1)
  [ "$got" = "$want" ] && ok "completing '$words': $want" || fail "completing '$words' gave '$got', not '$want'"
done <<'CASES'
egascene --re|--record
egascene --scale n|nearest
egascene --scale = n|nearest
egascene --display h|headless
egascene --play-then-quit dr|drive.keys
egascene-replay --keys-f|--keys-file
egascene-dos-replay c|convert
egascene-dos-replay --h|--help
egascene-dos-replay keys --keys-f|--keys-file
egascene-dos-replay keys --keys-file dr|drive.keys
egascene-dos-replay keys --frames 5 dr|drive.keys
egascene-dos-replay convert r|run
egascene-dos-replay convert run --p|--png --pngs
egascene-dos-replay convert run --pngs r|run
egascene-dos-replay convert run --k|
CASES
for program in egascene-replay egascene-dos-replay; do
  [ -f "$root$datadir/bash-completion/completions/$program" ] || fail "no completion for $program"
done

# The desktop entry and the metainfo by their own validators.
for desktop in "$root$datadir"/applications/*.desktop; do
  out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] && ok "desktop-file-validate $(basename "$desktop")" ||
    fail "desktop-file-validate: $out"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  for size in 16 32 48 256; do
    png=$root$datadir/icons/hicolor/${size}x${size}/apps/$icon.png
    [ "$(file -b "$png" 2>/dev/null | grep -o "$size x $size")" = "$size x $size" ] || fail "no $size x $size icon $png"
  done
done
for metainfo in "$root$datadir"/metainfo/*.metainfo.xml; do
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ok "appstreamcli validate $(basename "$metainfo")" ||
    fail "appstreamcli validate: $out"
done

# The DOS bundle, where the build made it: 8.3 names, a README.TXT in CRLF.
zip=$data/egascene-dos.zip
if [ -f "$zip" ]; then
  names=$(cd "$work" && cmake -E tar tf "$zip" | sort | tr '\n' ' ')
  [ "$names" = "DOSBOX.CNF EGASCENE.COM EGAVGA.BGI README.TXT " ] && ok "the DOS bundle holds $names" ||
    fail "the DOS bundle holds $names"
  mkdir "$work/dos" && (cd "$work/dos" && cmake -E tar xf "$zip")
  lines=$(wc -l <"$work/dos/README.TXT") crlf=$(grep -c $'\r$' "$work/dos/README.TXT")
  [ "$lines" -gt 10 ] && [ "$lines" = "$crlf" ] && ok "README.TXT: $lines lines, each ended by CRLF" ||
    fail "README.TXT: $crlf of $lines lines ended by CRLF"
  cmp -s "$work/dos/EGAVGA.BGI" "$data/EGAVGA.BGI" || fail "the bundle's EGAVGA.BGI is not the driver file"
fi
exit $status
