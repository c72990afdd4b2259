#!/usr/bin/env bash
# End to end: a message box fits the screen and the game's window whatever
# its text. A saved game from a newer version under a long per-user path: the
# box at the start says where the file is kept, and the game's window is
# drawn on under it (moved away, the box leaves no picture of itself behind).
# A per-user path so long that nothing can be written beside its files: a box
# at the start says so, and the box at the quit names what could not be
# saved. Each box is checked against the screen and the window, and kept as a
# picture. Then a box ends with its program: SIGTERM ends the game and the
# editor while a box is up (code 0, the game through its quit), and after a
# kill -9 of the game no box and no box program live on.
# boxes.sh <runtime folder> <output folder> <x_snap> <box_frame_check> <cloth_check>
# Exits 77 (skipped) without Xvfb or xdotool; every step waits for what the
# game's report or window shows.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
snap_tool=$3
check=$4
cloth=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
e2e_under_xvfb 1280x800 "xdotool" "$0" "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
e2e_report "$out/report.txt"

# long_home <name> <length>: a folder of that name under the output folder,
# nested in parts of at most 200 characters, whose per-user folder path
# ("<home>/VantorelQar/") is the length asked for.
long_home() {
  local home="$out/$1" target=$(( $2 - 13 )) left part  # "<home>/VantorelQar/" is 13 longer
  while left=$(( target - ${#home} )); [ "$left" -gt 1 ]; do
    part=$(( left > 202 ? 200 : left - 1 ))
    home="$home/$(printf '%*s' "$part" '' | tr ' ' 'd')"
  done
  mkdir -p "$home"
  echo "$home"
}

# X window facts: "x y width height" of a window by id.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
box_drawn() { "$snap_tool" "$1" "$2" >/dev/null 2>&1 && "$check" "$2" >"$2.txt" 2>&1; }

# check_box <box id> <name>: the box shows its text, lies on the screen and,
# when the game's window is up, over it; its picture and the screen's are kept.
check_box() {
  local box=$1 name=$2 bx by bw bh sx sy sw sh gx gy gw gh game root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  e2e_wait viewable "$box" || e2e_fail "the $name box is not shown"
  read -r bx by bw bh < <(geometry "$box")
  read -r sx sy sw sh < <(geometry "$root")
  echo "$name box at $bx,$by size ${bw}x$bh on a ${sw}x$sh screen"
  [ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $(( bx + bw )) -le "$sw" ] && [ $(( by + bh )) -le "$sh" ] ||
    e2e_fail "the $name box is not on the screen"
  e2e_wait box_drawn "$box" "$out/$name-box.png" || e2e_fail "the $name box shows no text: $(cat "$out/$name-box.png.txt")"
  echo "  $(cat "$out/$name-box.png.txt")"
  "$snap_tool" "$root" "$out/$name-screen.png" || e2e_fail "no picture of the screen"
  # A box that belongs to the game's window (it then stands over it) fits
  # that too; one shown while the window has no focus belongs to the screen.
  game=$(e2e_window_id "Vantorel Qar") || true
  if [ -n "$game" ] && xprop -id "$box" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$game")\$"; then
    read -r gx gy gw gh < <(geometry "$game")
    echo "  over the game's window at $gx,$gy size ${gw}x$gh"
    [ "$bw" -le "$gw" ] || e2e_fail "the $name box is wider than the game's window"
  else
    echo "  belonging to no window: centred on the screen"
    [ $(( bx + bw / 2 - sw / 2 )) -le 1 ] && [ $(( sw / 2 - bx - bw / 2 )) -le 1 ] || e2e_fail "the $name box is not centred"
  fi
}

echo "== a saved game from a newer version under a long per-user path"
home=$(long_home newer 700)
user="$home/VantorelQar"
mkdir -p "$user"
printf '{ "game_version": "Version 1.95" }' > "$user/Savedgame.txt"
e2e_start_plain "$runtime" "$home"
box=$(e2e_wait_window "Vantorel Qar - Warning") || e2e_fail "no box for the saved game that did not load"
check_box "$box" newer
# The window under the box is drawn on: moved down off its place, the box
# leaves the cloth there.
game=$(e2e_window_id "Vantorel Qar") || e2e_fail "no game window under the box"
read -r bx by bw bh < <(geometry "$box")
read -r gx gy gw gh < <(geometry "$game")
read -r sx sy sw sh < <(geometry "$(xwininfo -root | awk '/Window id:/ {print $4}')")
(( by + bh <= sh - bh )) || e2e_fail "no room below the box to move it to"
xdotool windowmove "$box" 0 $(( sh - bh ))
redrawn() {
  "$snap_tool" "$game" "$out/newer-moved.png" >/dev/null 2>&1 &&
    "$cloth" "$out/newer-moved.png" $(( bx - gx )) $(( by - gy )) "$bw" "$bh" >"$out/newer-moved.txt" 2>&1
}
e2e_wait redrawn || e2e_fail "the game's window was not drawn again under the moved box: $(cat "$out/newer-moved.txt")"
echo "  moved off: $(cat "$out/newer-moved.txt")"
e2e_key "$box" Return
e2e_wait_menu "after the box"
grep -qF "The file is kept as $user/Savedgame.txt.failed-to-load-" "$user/log.txt" ||
  e2e_fail "the box does not say where the saved game is kept: $(grep WARNING "$user/log.txt")"
e2e_close_tutorials_by_report
e2e_quit_from_menu
ls "$user"/Savedgame.txt.failed-to-load-* >/dev/null 2>&1 || e2e_fail "the saved game is not kept"

echo "== a per-user path too long for anything to be written beside its files"
home=$(long_home unwritable 4076)
user="$home/VantorelQar"
e2e_start_plain "$runtime" "$home"
# Told at the start, before a game is played that could not be kept.
box=$(e2e_wait_window "Vantorel Qar - Warning") || e2e_fail "no box at the start naming the folder nothing can be written in"
check_box "$box" unwritable
grep -qF "WARNING: Vantorel Qar cannot write in its folder $user/: the name is too long" "$user/log.txt" ||
  e2e_fail "not the unwritable-folder text: $(grep WARNING "$user/log.txt")"
e2e_key "$box" Return
e2e_wait_menu "under the long path"
e2e_close_tutorials_by_report
# The quit stops at the box, before the game could answer the key.
e2e_key "$win" Escape
box=$(e2e_wait_window "Vantorel Qar - Warning") || e2e_fail "no box naming what could not be saved"
check_box "$box" unsaved
grep -qF "WARNING: Vantorel Qar could not save the settings in $user/" "$user/log.txt" ||
  e2e_fail "not the failed-save text: $(grep WARNING "$user/log.txt")"
e2e_key "$box" Return
e2e_wait_exit; code=$?
[ "$code" -eq 0 ] || e2e_fail "exit code $code after the box"
rm -rf "$out/newer" "$out/unwritable"

# A box program still alive (zombies left for the server's init do not count).
box_programs() { ps -eo stat=,args= | awk '$1 !~ /^Z/ && $2 ~ /message-box$/' | grep -c .; }
no_box_left() { [ "$(box_programs)" = 0 ] && [ -z "$(e2e_window_id "Vantorel Qar - Warning")" ]; }
# start_under_box <name> <runtime> <home>: the program in the runtime folder,
# its box up at the start.
start_under_box() {
  e2e_start_plain "$2" "$3"
  box=$(e2e_wait_window "Vantorel Qar - Warning") || e2e_fail "no box at the start ($1)"
  [ "$(box_programs)" -ge 1 ] || e2e_fail "the box is not shown by the box program ($1)"
}
saved_newer() {
  mkdir -p "$out/$1/VantorelQar"
  printf '{ "game_version": "Version 1.95" }' > "$out/$1/VantorelQar/Savedgame.txt"
}

echo "== SIGTERM to the game while its box is up"
saved_newer term
start_under_box "game, SIGTERM" "$runtime" "$out/term"
kill -TERM "$E2E_PID"
e2e_wait_exit; code=$?
[ "$code" -eq 0 ] || e2e_fail "the game under its box ended with $code after SIGTERM"
grep -q "Force quit activated" "$out/term/VantorelQar/log.txt" || e2e_fail "the game did not go through its quit"
e2e_wait no_box_left || e2e_fail "a box lives on after the game ended"

echo "== kill -9 of the game while its box is up"
saved_newer killed
start_under_box "game, kill -9" "$runtime" "$out/killed"
kill -KILL "$E2E_PID"
wait "$E2E_PID" 2>/dev/null
e2e_wait no_box_left || e2e_fail "the box or its program lives on after kill -9: $(ps -eo pid,ppid,stat,args | grep message-box)"

echo "== SIGTERM to the editor while its box is up"
# Without Basic.cards the editor starts with a box that says so.
editor="$out/editor-runtime"
mkdir -p "$editor/Cardsets"
for f in "$runtime"/*; do [ "$(basename "$f")" = Cardsets ] || ln -s "$f" "$editor/"; done
E2E_PROGRAM=./cardset-editor start_under_box "editor, SIGTERM" "$editor" "$out/editor"
kill -TERM "$E2E_PID"
e2e_wait_exit; code=$?
[ "$code" -eq 0 ] || e2e_fail "the editor under its box ended with $code after SIGTERM"
e2e_wait no_box_left || e2e_fail "a box lives on after the editor ended"
grep -q "Ended by a termination signal" "$out/editor/VantorelQar/log.txt" ||
  e2e_fail "the editor's log does not say how it ended"
echo "boxes: $out/newer-screen.png $out/newer-moved.png $out/unwritable-screen.png $out/unsaved-screen.png"
