#!/usr/bin/env bash
# End to end: the real cardset editor given work as a desktop gives it, by
# real clicks and keys (xdotool), a drag from another program and the window
# manager's close.
# - Started where Cardsets/Basic.cards is missing: the warning says so, and
#   then Save... says there is no cardset open; Open... opens one.
# - The pointer rests on the Q of Spades and leaves the window; a picture is
#   dragged in by a program that holds the pointer (xdnd_drag, the X
#   drag-and-drop protocol a file manager speaks), over the cards, onto the 3
#   of Spades: while it is held there the 3 must show as the target, and the
#   picture must land on it (checked in the saved cardset at the end: that
#   card the picture, every other card as it was).
# - A character the texts cannot hold is typed into the title: the note line
#   says it was left out, the rest of the typing stays.
# - With "Keep the card's index on top" a picture dropped onto a card without
#   the key colour, and a text file dropped as a picture: each warning says
#   why nothing changed.
# - The window manager's close with the work not saved: the question comes;
#   Cancel keeps the editor and the work; closed again and answered Save, the
#   save dialog's answer is written and the editor ends with 0.
# Frames are kept of every box and note over the editor (the screen, with
# x_snap), the opened cardset and the drag's target (the editor's own).
# editor_desktop.sh <runtime folder> <editor_decks> <output folder> <x_snap> <xdnd_drag> <x_close> <x_keymap>
set -uo pipefail
runtime=$(cd "$1" && pwd)
decks=$2
out=$3
snap=$4
drag=$5
close=$6
keymap=$7
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
e2e_under_xvfb 1280x900 "xdotool" "$0" "$@"
rm -rf "$out"
mkdir -p "$out/in"
out=$(cd "$out" && pwd)
"$decks" make "$out/in" || e2e_fail "could not write the pictures"
cp "$runtime/Cardsets/Basic.cards" "$out/in/basic.cards"

# A runtime folder with the assets and no cardsets at all.
rt="$out/runtime"
mkdir -p "$rt/Cardsets"
ln -s "$runtime/Assets" "$rt/Assets"
saved="$out/saved.cards"
printf '%s\n' "$out/in/basic.cards" "$saved" > "$out/answers.txt"

home="$out/home"; frames="$out/frames"
mkdir -p "$home" "$frames"
(cd "$rt" && VANTOREL_DATA_HOME="$home" VANTOREL_FRAME_CAPTURE="$frames" SDL_AUDIODRIVER=dummy \
   VANTOREL_DIALOG_ANSWERS="$out/answers.txt" exec "$runtime/cardset-editor") &
E2E_PID=$!
log="$home/VantorelQar/log.txt"
root_window=$(xwininfo -root | awk '/Window id:/ { print $4 }')
logged() { grep -aqF -- "$1" "$log" 2>/dev/null; }
box_gone() { [ -z "$(e2e_window_id "$1")" ]; }

answered() { [ "$(grep -ac "^Warning answered\|^Answered: " "$log")" -gt "$1" ]; }
# answer_box <caption> <name> <key> <what the log's last line of the kind says>:
# waits for the box, keeps the screen with it over the editor, checks the
# text, answers with the key and waits for it to go and the editor to take
# input again (it logs that the box was answered).
answer_box() {
  local caption=$1 name=$2 key=$3 want=$4 box count
  box=$(e2e_wait_window "$caption") || e2e_fail "no box for the $name"
  e2e_wait logged "$want" || e2e_fail "the $name does not say \"$want\": $(grep -a 'WARNING\|QUESTION' "$log" | tail -1)"
  "$snap" "$root_window" "$out/editor-$name.png" || e2e_fail "no frame of the $name"
  count=$(grep -ac "^Warning answered\|^Answered: " "$log")
  xdotool key --window "$box" "$key"
  e2e_wait box_gone "$caption" || e2e_fail "the $name did not go"
  e2e_wait answered "$count" || e2e_fail "the editor did not take the answer to the $name"
}

answer_box "Vantorel Qar - Warning" warning-nobasic Return \
  "WARNING: The cardset Cardsets/Basic.cards could not be opened"
win=$(e2e_wait_only_window "Cardset Editor") || e2e_fail "no editor window"
geometry=$(xwininfo -id "$win")
wx=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
wy=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")

# Window points of the editor's controls (its scene).
e2e_click_now "$win" 205 47                                          # Save...: nothing to save
answer_box "Vantorel Qar - Warning" warning-nocardset Return \
  "WARNING: There is no cardset open: make one with New... or open one with Open..."
e2e_click_now "$win" 127 47                                          # Open...
e2e_wait logged "Cardset opened from $out/in/basic.cards" || e2e_fail "Open... did not open the cardset"
before=$(e2e_newest_frame "$frames")
cp "$before" "$out/before-zoom.png"
e2e_click_now "$win" 44 391                                          # 1x
e2e_wait_frame_differs "$frames" "$out/before-zoom.png" || e2e_fail "the 1x zoom changed nothing"
cp "$E2E_FRAME" "$out/editor-opened.png"
rm -f "$out/before-zoom.png"

# At 1x the cards are 71 x 99, nine a row from window point (263, 13), every
# 76 across and 104 down: slot n at column n mod 9, row n div 9.
card_x() { echo $(( 263 + $1 % 9 * 76 )); }
card_y() { echo $(( 13 + $1 / 9 * 104 )); }
centre() { echo "$(( wx + $(card_x "$1") + 35 )),$(( wy + $(card_y "$1") + 49 ))"; }
away="1250,880"   # outside the window
# The pointer rests on the Q of Spades (slot 10), then leaves the window.
xdotool mousemove --window "$win" $(( $(card_x 10) + 35 )) $(( $(card_y 10) + 49 ))
xdotool mousemove "${away%,*}" "${away#*,}"

# drag_in <file> <slot> [hold file]: a drag from the other program, over the
# cards of the first row, dropped on the slot; it lets the pointer go back
# where it began, so the editor never sees the pointer over the drop.
drag_in() {
  local file=$1 slot=$2 hold=${3:-}
  rm -f "$out/drag.txt"
  "$drag" ${hold:+--hold "$hold"} --end-at "$away" "$file" -- "$away" "$(centre 8)" "$(centre 5)" "$(centre "$slot")" \
    >"$out/drag.txt" 2>&1 &
  E2E_DRAG=$!
}
drag_done() { wait "$E2E_DRAG" || e2e_fail "the drag failed: $(cat "$out/drag.txt")"; }

holding() { grep -q holding "$out/drag.txt" 2>/dev/null; }
target_shown() {
  local f
  f=$(e2e_newest_frame "$frames") && "$decks" target "$f" "$(card_x 1)" "$(card_y 1)" 71 99 2>"$out/target.txt" &&
    cp "$f" "$out/editor-drag-target.png"
}
drag_in "$out/in/dragged.png" 1 "$out/hold"
e2e_wait holding || e2e_fail "the drag never reached the 3 of Spades: $(cat "$out/drag.txt")"
e2e_wait target_shown || e2e_fail "the 3 of Spades was not shown as the drag's target: $(cat "$out/target.txt")"
touch "$out/hold"
drag_done
e2e_wait logged "DragDrop file $out/in/dragged.png onto idx 1" ||
  e2e_fail "the drop did not land on the 3 of Spades: $(grep -a DragDrop "$log")"

# Typing into the title: a letter the texts cannot hold is left out, and said.
e2e_click_now "$win" 125 102
e2e_key "$win" End $(for _ in $(seq 1 12); do echo BackSpace; done)
xdotool type "Caf"
# A key that types é (Latin-1 0xE9), as on a French keyboard.
"$keymap" eacute || e2e_fail "no key could be given the letter é"
xdotool key eacute
xdotool type "e"
e2e_wait logged "NOTE: \"$(printf '\xE9')\" was left out" || e2e_fail "no note for the letter the texts cannot hold"
note_shown() {
  local f
  f=$(e2e_newest_frame "$frames") && "$decks" note "$f" 10 660 230 60 2>"$out/note.txt" && cp "$f" "$out/editor-note.png"
}
e2e_wait note_shown || e2e_fail "the note line does not show the note: $(cat "$out/note.txt")"

# "Keep the card's index on top" onto a card without the key colour.
e2e_click_now "$win" 20 636
drag_in "$out/in/dragged.png" 2
answer_box "Vantorel Qar - Warning" warning-keepindex Return \
  "was not put on the 4 of Spades: \"Keep the card's index on top\" keeps every pixel"
drag_done
e2e_click_now "$win" 20 636
# A text file named as a picture.
drag_in "$out/in/notes.png" 3
answer_box "Vantorel Qar - Warning" warning-notpicture Return \
  "dropped onto the 5 of Spades was not used: it is not a picture"
drag_done

# The window manager's close, the work not saved: Cancel keeps it all.
question="The cardset $out/in/basic.cards has changes that are not saved. Save them before the editor closes?"
"$close" "$win" || e2e_fail "the close could not be sent"
answer_box "Cardset Editor - Unsaved Changes" question Escape "QUESTION: $question"
e2e_wait logged "Answered: Cancel" || e2e_fail "the question's Cancel was not taken"
e2e_running || e2e_fail "the editor ended although the close was cancelled"
cp "$(e2e_newest_frame "$frames")" "$out/editor-kept.png"
# Closed again and answered Save: the work is written where the dialog says.
"$close" "$win" || e2e_fail "the close could not be sent"
box=$(e2e_wait_window "Cardset Editor - Unsaved Changes") || e2e_fail "no question the second time"
xdotool key --window "$box" Return
e2e_wait_exit; code=$?
[ "$code" -eq 0 ] || e2e_fail "exit code $code"
[ "$(grep -ac "^QUESTION: " "$log")" -eq 2 ] || e2e_fail "not one question a close: $(grep -a QUESTION "$log")"
[ -f "$saved" ] || e2e_fail "the work was not saved"
"$decks" dropped "$saved" 1 "$out/in/basic.cards" || e2e_fail "the saved cardset is not the work"
grep -aq "Cafe" "$saved" || e2e_fail "the title typed is not in the saved cardset"
echo "PASS"
