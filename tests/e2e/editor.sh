#!/usr/bin/env bash
# End to end: the real cardset editor opens on the Basic cardset with its
# controls, the zoom buttons change the card view, the open dialog (zenity)
# fits a 1280 x 800 screen with its buttons and is cancelled, the
# new-cardset dialog opens over the screen and Escape closes it, and a close
# request while it is open again ends the program with exit code 0.
# editor.sh <runtime folder> <output folder> <x_snap>
# Exits 77 (skipped) without Xvfb or xdotool.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
snap=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
e2e_under_xvfb 1280x800 "xdotool zenity" "$0" "$@"
# The editor presents only when something changed: each click is followed
# by a frame that differs from the one before it.
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
home="$out/home"
frames="$out/frames"

E2E_PROGRAM=./cardset-editor e2e_start "$runtime" "$home" "$frames"
# Frames come once the display mode is set and the window made again; an
# idle editor presents no more than its first screen.
e2e_wait_frames "$frames" 1 || e2e_fail "the editor presented no frame"
win=$(e2e_wait_only_window "Cardset Editor") || e2e_fail "no editor window"
e2e_wait e2e_newest_frame "$frames" >/dev/null || e2e_fail "no frame written whole"
cp "$(e2e_newest_frame "$frames")" "$out/editor-start.png"

# Clicks at the buttons' places in the editor's scene (window coordinates).
e2e_click_now "$win" 125 391   # "2x"
e2e_wait_frame_differs "$frames" "$out/editor-start.png" || e2e_fail "the 2x zoom changed nothing on screen"
cp "$E2E_FRAME" "$out/editor-zoom2.png"

# The open dialog is another program's (zenity), whose file chooser would
# open taller than this screen: it must lie on it whole.
log="$home/VantorelQar/log.txt"
e2e_click_now "$win" 127 47    # "Open..."
dialog=$(e2e_wait_window "Select Cardset to load") || e2e_fail "no open dialog"
on_screen() {
  local g x y w h
  g=$(xwininfo -id "$dialog" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$g"); y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$g")
  w=$(awk '/Width:/ { print $2 }' <<<"$g"); h=$(awk '/Height:/ { print $2 }' <<<"$g")
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $(( x + w )) -le 1280 ] && [ $(( y + h )) -le 800 ]
}
e2e_wait on_screen || e2e_fail "the open dialog does not fit the screen: $(xwininfo -id "$dialog" | grep -E 'Absolute|Width|Height' | tr -s ' ')"
"$snap" "$(xwininfo -root | awk '/Window id:/ { print $4 }')" "$out/editor-open-dialog.png" ||
  e2e_fail "no frame of the open dialog"
e2e_key "$dialog" Escape   # to the focused dialog: GTK takes no sent keys
e2e_wait grep -aq "^File dialog cancelled" "$log" || e2e_fail "the open dialog was not cancelled"

e2e_click_now "$win" 47 47     # "New..."
e2e_wait_frame_differs "$frames" "$out/editor-zoom2.png" || e2e_fail "the new-cardset dialog did not show"
cp "$E2E_FRAME" "$out/editor-new-dialog.png"

# Escape cancels the dialog: nothing else changes the idle screen.
e2e_key "$win" Escape
e2e_wait_frame_differs "$frames" "$out/editor-new-dialog.png" || e2e_fail "Escape did not cancel the new-cardset dialog"
cp "$E2E_FRAME" "$out/editor-escaped.png"
# Open again, the window is closed with the dialog up: it ends as Cancel.
e2e_click_now "$win" 47 47
e2e_wait_frame_differs "$frames" "$out/editor-escaped.png" || e2e_fail "the new-cardset dialog did not show again"
kill -TERM "$E2E_PID"
e2e_wait_exit; code=$?
[ "$code" -eq 0 ] || e2e_fail "exit code $code after the close request"
echo "PASS"
