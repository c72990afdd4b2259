#!/usr/bin/env bash
# End to end: a message box fits the screen and the game's window whatever
# its text. A saved game from a newer version under a long per-user path: the
# box at the start says where the file is kept. A per-user path so long that
# nothing can be written beside its files: a box at the start says so, and
# the box at the quit names what could not be saved. Each
# box is checked against the screen and the window, and kept as a picture.
# boxes.sh <runtime folder> <output folder> <x_snap> <box_frame_check>
# Exits 77 (skipped) without Xvfb or xdotool; every step waits for what the
# game's report or window shows.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
snap_tool=$3
check=$4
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
echo "boxes: $out/newer-screen.png $out/unwritable-screen.png $out/unsaved-screen.png"
