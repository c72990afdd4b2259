#!/usr/bin/env bash
# End to end: the real cardset editor, every command by mouse and keys (an
# input script) and scripted dialog answers.
# - On the starting cardset (Basic.cards) "Set into the card as a cameo" is
#   ticked, a picture dropped onto the first card and the cardset saved: the
#   saved card is checked pixel by pixel (the card kept around the picture,
#   the frame, the picture inside, at the card size).
# - A copy of Basic.cards cut short inside its 31st picture is opened: the
#   warning box over the editor must name the file damaged and the cards
#   lost; while it is up the editor must keep drawing its window (the box is
#   moved, the window uncovered must show the editor's own frame again).
# - A deck of each foreign format (single picture, REKO PC, PC-RKP,
#   WizSolitaire) is opened; on the PC-RKP deck, whose pictures are stored at
#   the card size, a cameo is dropped and saved and checked as above.
# - A PNG is dropped onto the first card, title, author and comments are
#   typed, the cardset resized (the typed texts must survive it) and saved;
#   the file is checked byte by byte and read back by the game's readers.
# - A save into a read-only folder: the warning must name the cause.
# - The cameo dialog is opened and cancelled, an empty cardset is made, then
#   one with "Start every card white with its index", which is saved and
#   checked for pixels of the overlay's key hue; its cards are viewed at each
#   zoom.
# Frames are kept of the main screen, each dialog, empty slots, each zoom,
# both cameos, the whole deck (joker included), and of each warning box
# over the editor (taken from the screen with x_snap).
# Input is played by the window layer from an input script, each step in a
# frame of its own (a drag from another program, the desktop's own way, is
# e2e.editor_desktop's); the warning boxes are answered with xdotool, and
# the script waits while a box is up.
# editor_save.sh <runtime folder> <editor_decks helper> <output folder> <x_snap>
set -uo pipefail
runtime=$(cd "$1" && pwd)
decks=$2
out=$3
snap=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
e2e_under_xvfb 1280x900 "xdotool" "$0" "$@"
rm -rf "$out"
mkdir -p "$out/in"
out=$(cd "$out" && pwd)
"$decks" make "$out/in" || e2e_fail "could not write the decks"

# Basic.cards cut short 100 bytes into its 31st picture (slot 30).
basic="$runtime/Cardsets/Basic.cards"
cut=$(( $(od -An -tu4 -j $((33 + 8 * 30)) -N4 "$basic") + 100 ))
head -c "$cut" "$basic" > "$out/in/damaged.cards"

# A folder the editor cannot write to. Its mode refuses every user but root;
# root passes over modes, so as root the editor runs in a user namespace of
# its own (unshare --user: it keeps its files, as root's, but has no power
# over a folder's mode), or, where no such namespace can be made, the folder
# is made immutable (chattr +i). A write is tried the same way first: it
# must really fail.
ro="$out/readonly"
mkdir -p "$ro"
chmod 555 "$ro"
as_editor=()
immutable=
if [ "$(id -u)" = 0 ]; then
  if unshare --user true 2>/dev/null; then
    as_editor=(unshare --user)
  elif chattr +i "$ro" 2>/dev/null; then
    immutable=1
  else
    e2e_fail "as root no folder can be made read-only here (no user namespace, no chattr +i)"
  fi
fi
unprotect() { [ -n "$immutable" ] && chattr -i "$ro" 2>/dev/null; chmod 755 "$ro" 2>/dev/null; true; }
trap unprotect EXIT
if "${as_editor[@]}" touch "$ro/probe" 2>/dev/null; then
  e2e_fail "the read-only folder could be written to (${as_editor[*]:-as $(id -un)})"
fi

title="Harbour Lights"; author="Test Author"; comments="Made under Xvfb, v1.0"
saved="$out/saved.cards"; fresh="$out/fresh.cards"
basic_cameo="$out/basic-cameo.cards"; rkp_cameo="$out/rkp-cameo.cards"; refused="$ro/refused.cards"
printf '%s\n' "$basic_cameo" "$out/in/damaged.cards" "$out/in/deck.png" "$out/in/deck.reko" "$out/in/deck.rkp" \
  "$rkp_cameo" "$out/in/deck.wiz" "$saved" "$refused" "$fresh" > "$out/answers.txt"
# Window points of the editor's controls (its scene) and of the resize
# dialog, which is centred in the 1024 x 768 window.
clear_field() { echo "key 0x23"; for _ in $(seq 1 30); do echo "key 0x08"; done; }
type_text() { echo "type $1"; }
{
  echo "wait 1500"
  echo "click 20 608"; echo "wait 300"                                # Set into the card as a cameo
  echo "drop 295 55 $out/in/cameo.png"; echo "wait 500"
  echo "click 205 47"; echo "wait 800"                                # Save...
  echo "click 127 47"; echo "wait 800"                                # Open... the damaged file: a box
  for _ in 1 2 3; do echo "click 127 47"; echo "wait 1200"; done      # Open... PNG, REKO, PC-RKP
  echo "drop 295 55 $out/in/cameo.png"; echo "wait 500"               # a cameo on the PC-RKP deck
  echo "click 205 47"; echo "wait 800"                                # Save...
  echo "click 127 47"; echo "wait 1200"                               # Open... WizSolitaire
  echo "click 20 608"; echo "wait 300"                                # the cameo box off again
  echo "drop 295 55 $out/in/drop.png"; echo "wait 800"
  # The texts first: resizing must leave what was typed alone.
  echo "click 125 102"; clear_field; type_text "$title"
  echo "click 125 152"; clear_field; type_text "$author"
  echo "click 125 202"; clear_field; type_text "$comments"
  echo "wait 500"
  echo "click 125 327"; echo "wait 600"                               # Resize cards...
  echo "click 530 310"; clear_field; type_text "88"
  echo "click 530 342"; clear_field; type_text "120"
  echo "wait 300"; echo "click 444 487"; echo "wait 1000"             # OK
  echo "wait 500"; echo "click 205 47"; echo "wait 1500"              # Save...
  echo "click 205 47"; echo "wait 800"                                # Save... into the read-only folder: a box
  echo "click 125 545"; echo "wait 1000"                              # Cameo settings...
  echo "click 595 587"; echo "wait 800"                               # Cancel
  echo "click 47 47"; echo "wait 800"                                 # New...: empty, 71 x 96
  echo "click 530 310"; clear_field; type_text "71"
  echo "click 530 342"; clear_field; type_text "96"
  echo "wait 300"; echo "click 444 487"; echo "wait 1000"             # OK
  echo "click 47 47"; echo "wait 800"                                 # New...: white cards
  echo "click 342 410"; echo "wait 300"                               # Start every card white...
  echo "click 444 487"; echo "wait 2000"                              # OK
  echo "click 205 47"; echo "wait 1500"                               # Save...
  echo "click 205 391"; echo "wait 1000"                              # 3x
  echo "click 125 391"; echo "wait 1000"                              # 2x
  echo "click 44 391"; echo "wait 1000"                               # 1x: the whole deck in view
  echo "close"
} > "$out/input.txt"

home="$out/home"; frames="$out/frames"
mkdir -p "$home" "$frames"
(cd "$runtime" && VANTOREL_DATA_HOME="$home" VANTOREL_FRAME_CAPTURE="$frames" SDL_AUDIODRIVER=dummy \
   VANTOREL_DIALOG_ANSWERS="$out/answers.txt" VANTOREL_INPUT_SCRIPT="$out/input.txt" \
   exec "${as_editor[@]}" ./cardset-editor) &
E2E_PID=$!
log="$home/VantorelQar/log.txt"
root_window=$(xwininfo -root | awk '/Window id:/ { print $4 }')
frame_count() { find "$frames" -name '*.png' | wc -l; }
frames_over() { [ "$(frame_count)" -gt "$1" ]; }
box_gone() { [ -z "$(e2e_window_id "Vantorel Qar - Warning")" ]; }
# answer_box <name> <what the warning must say>...: waits for the warning
# box, keeps the screen with the box over the editor, checks the log line,
# moves the box off the window's middle and waits for the editor to draw
# what it uncovered (its newest frame must be on the screen below the box),
# then answers OK.
answer_box() {
  local name=$1 box before text
  shift
  box=$(e2e_wait_window "Vantorel Qar - Warning") || e2e_fail "no warning box for the $name"
  "$snap" "$root_window" "$out/editor-warning-$name.png" || e2e_fail "no frame of the $name warning"
  text=$(grep -a "^WARNING: " "$log" | tail -1)
  for want in "$@"; do
    case "$text" in *"$want"*) ;; *) e2e_fail "the $name warning does not say \"$want\": $text" ;; esac
  done
  before=$(frame_count)
  xdotool windowmove "$box" 0 0
  e2e_wait frames_over "$before" || e2e_fail "the editor drew nothing while the $name warning was up"
  local geometry x y boxbottom
  geometry=$(xwininfo -id "$(e2e_window_id "Cardset Editor")")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
  boxbottom=$(xwininfo -id "$box" | awk '/Absolute upper-left Y/ { t = $4 } /Height/ { h = $2 } END { print t + h }')
  uncovered() {
    "$snap" "$root_window" "$out/editor-warning-$name-moved.png" &&
      "$decks" uncovered "$out/editor-warning-$name-moved.png" "$(e2e_newest_frame "$frames")" "$x" "$y" \
        $(( boxbottom - y + 1 )) 2>"$out/uncovered-$name.txt"
  }
  e2e_wait uncovered || e2e_fail "stale pixels under the $name warning: $(cat "$out/uncovered-$name.txt")"
  xdotool key --window "$box" Return
  e2e_wait box_gone || e2e_fail "the $name warning did not go"
}
answer_box damaged "The cardset $out/in/damaged.cards is damaged: it ends at byte $cut" \
  "23 cards were lost and left empty: 6 of Diamonds to Joker (slots 30-52)"
answer_box readonly "The cardset could not be saved to $refused: the folder $ro/ is read-only"
# The input script plays each step in a frame of its own, in order; its
# pauses only space the steps. The run ends with its "close".
e2e_wait_exit; code=$?
[ "$code" -eq 0 ] || e2e_fail "exit code $code"
[ "$(grep -ac "^WARNING: " "$log")" -eq 2 ] || e2e_fail "not two warnings, each once: $(grep -a WARNING "$log")"
[ -e "$refused" ] && e2e_fail "a file was written into the read-only folder"
cp "$(e2e_newest_frame "$frames")" "$out/editor-deck-view.png"
"$decks" cameo "$basic_cameo" 0 "$basic" 10 10 || e2e_fail "the cameo on Basic.cards is wrong"
"$decks" cameo "$rkp_cameo" 0 "$out/in/deck.rkp" 10 10 || e2e_fail "the cameo on the PC-RKP deck is wrong"
[ -f "$saved" ] || e2e_fail "nothing saved"
"$decks" check "$saved" 88 120 0 "$title" "$author" "$comments" || e2e_fail "the saved cardset is wrong"
# A new cardset keeps the texts in the fields; its white cards hold no key.
[ -f "$fresh" ] || e2e_fail "the white cardset was not saved"
"$decks" fresh "$fresh" 71 96 "$title" "$author" "$comments" || e2e_fail "the white cardset is wrong"
"$decks" frames "$frames" "$out" || e2e_fail "a screen to keep never showed"
echo "PASS"
