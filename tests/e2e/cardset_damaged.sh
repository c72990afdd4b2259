#!/usr/bin/env bash
# End to end: the player's chosen cardset cut short on disk (as
# `head -c 200000 Basic.cards` leaves it), on the real game under Xvfb. At
# each start one box over the drawn menu tells which cardset lost which
# cards, and log.txt says so; at the table every card of the hand and of a
# trick is drawn (the lost ones as plain cards with their index), checked in
# the frames kept.
# cardset_damaged.sh <runtime folder> <output folder> <x_snap> <cards_frame_check>
# Exits 77 (skipped) without Xvfb or xdotool; every step waits for what the
# game's report, log or windows show.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
snap_tool=$3
check=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
source "$here/tablelib.sh"
e2e_under_xvfb 1280x800 "xdotool" "$0" "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
home="$out/home"
user="$home/VantorelQar"
report="$out/table.txt"
export VANTOREL_TABLE_REPORT="$report"
export VANTOREL_CAPTURE_SCREENS="$out/moments"
export VANTOREL_SEED=3

# The game's folder with its default cardset, the one chosen, cut short.
game="$out/runtime"
mkdir -p "$game/Cardsets"
for f in "$runtime"/*; do [ "$(basename "$f")" = Cardsets ] || ln -s "$f" "$game/"; done
cp "$runtime"/Cardsets/*.cards "$game/Cardsets/"
head -c 200000 "$runtime/Cardsets/Basic.cards" > "$game/Cardsets/Basic.cards"
told="The cardset Cardsets/Basic.cards is damaged: it ends at byte 200000"
which="33 cards were lost: 9 of Clubs to Joker (slots 20-52). The game draws those it plays with as plain cards with their index."
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
box_gone() { [ -z "$(e2e_window_id "Vantorel Qar - Warning")" ]; }
warnings() { grep -ac "^WARNING: $told" "$user/log.txt" 2>/dev/null; }

# answer_notice <start>: the box of that start comes over the menu, says
# which cardset lost which cards, and the log has said so once a start.
answer_notice() {
  local box text
  box=$(e2e_wait_window "Vantorel Qar - Warning") || e2e_fail "no word of the damaged cardset at start $1"
  "$snap_tool" "$root" "$out/notice-$1.png" || e2e_fail "no picture of the box at start $1"
  [ "$(warnings)" = "$1" ] || e2e_fail "start $1 logged the damage $(warnings) times in all"
  text=$(grep -a "^WARNING: $told" "$user/log.txt" | tail -1)
  case "$text" in *"$which"*) ;; *) e2e_fail "the log does not name the lost cards: $text" ;; esac
  e2e_key "$box" Return
  e2e_wait box_gone || e2e_fail "the box of start $1 did not go"
}

# Passes every bid and plays the first card it may until the trick is
# reached with the player to play; a click is sent only when the report
# shows the player to play and no card on its way, and must be taken.
to_play() { in_state $S_GAME && [ "$(r status)" = 5 ] && [ "$(r toplay)" = "$(r local)" ] && [ "$(r moving)" = 0 ]; }
first_card() { awk '$1 == "card" && $5 != 1 { print $3, $4; exit }' "$report" 2>/dev/null; }
passed() { ! in_state $S_BIDDING || ! has_button 11 || [ "$(r bidder)" != "$(r local)" ]; }
play_to_trick() {
  local end=$(( SECONDS + 2 * E2E_LIMIT )) p
  while [ "$SECONDS" -lt "$end" ]; do
    if in_state $S_BIDDING && [ "$(r bidder)" = "$(r local)" ] && has_button 11; then
      click $(button_at 11)
      e2e_wait passed || e2e_fail "\"Pass\" did not take the click"
      continue
    fi
    if to_play; then
      [ "$(r trick)" -ge "$1" ] && return 0
      p=$(first_card)
      if [ -n "$p" ]; then
        e2e_click_card $p "$(r hand)" || e2e_fail "the card click was not taken"
        continue
      fi
    fi
    sleep 0.05
  done
  return 1
}

echo "== the first start"
e2e_start_plain "$game" "$home"
answer_notice 1
e2e_wait_menu "after the box"
e2e_close_tutorials_by_report
e2e_quit_from_menu
printf '%s\r\n' 'Tutorial.Enabled="false"' 'Debug.InstantPlay="true"' >> "$user/Settings.txt"

echo "== the second start, to a trick"
rm -rf "$out/moments"
e2e_start_plain "$game" "$home"
answer_notice 2
e2e_wait_menu "after the box"
key Return   # "Start New Game" has the focus without a game
e2e_wait not_state $S_MENU || e2e_fail "no game"
play_to_trick 4 || e2e_fail "the fourth trick was not reached (state $(r state))"
size=$(awk '$1 == "box" && $2 == "topcard" { print $5 - $3, $6 - $4; exit }' "$report")
[ -n "$size" ] || e2e_fail "no card size in the report"
for moment in playing midtrick; do
  e2e_wait moment_done "$moment" || e2e_fail "no frames of the $moment moment"
  "$check" "$(moment "$moment")" "$out/moments/$moment/cards.txt" $size || e2e_fail "a card of the $moment frame is not seen"
  cp "$(moment "$moment")" "$out/$moment.png"
done
to_menu
e2e_quit_from_menu
[ "$(warnings)" = 2 ] || e2e_fail "told $(warnings) times in two starts"
grep -a "Fatal error" "$user/log.txt" && e2e_fail "a fatal error"
echo "frames: $out/notice-1.png $out/notice-2.png $out/playing.png $out/midtrick.png"
echo "PASS"
