#!/usr/bin/env bash
# End to end, as a new player meets the game at one window size.
# play.sh <runtime folder> <output folder> <x_snap> <mode> <popup_frame_check> <frame_sheet>
#   1024x768, 1280x800: a hand bid, discarded and played by clicks at the
#       places the table report gives, then the About screen left by its
#       "Continue" and the achievements list scrolled by the wheel; then a
#       game played by the computer to the game won. Frames of the menu,
#       the auction with the bidding panel, the kitty, a trick in the middle,
#       the hand's result, the game won, the About screen and the scrolled
#       achievements are kept under the output folder. At the auction and
#       whenever the player is to play, the report's boxes are checked: the
#       top player's name and the bidding panel must not lie over a card of
#       the top hand.
#       Every frame of the deal is captured with the cards the table drew
#       in it, and no frame may show a card twice; the achievement pop-up
#       that the player's first trick brings (the statistics are one trick
#       short of it) must keep off the seats' icons and names; frames of the
#       deal and the pop-up over the table are kept, and from the game
#       the computer plays a trick gathered to the top seat. At 1280x800
#       the hand is dealt at the dealing speed a new player has (its cards
#       seen in flight; the rest of the hand at once), and the chat is
#       opened over the auction: Escape closes it and Return sends its
#       line, and the auction stays. The window is taken every half second
#       through the hand (hand/NNNN.png).
#   1920x1080: the same frames and checks of a game the computer plays at
#       the speeds a new player has, up to the pop-up and a trick gathered
#       to the top seat.
#   deals: two starts, each from a fresh per-user folder and without a
#       seed, deal different first hands.
#   smallscreen: the windowed game (1024 x 768) on a screen of that size
#       opens whole on the screen, frame and all (smallscreen.png).
# At each of the three sizes, also: every frame of the achievement pop-up's
# life is kept (popup-frames/) and its words checked in each
# (popup_frame_check), and the frames laid out on sheets (popup-sheet-*.png);
# then a hand at a pace with time to click out of turn: at the player's turn
# to bid the chat is opened over the auction, stands clear of the bidding
# panel and keeps a click on it (the bid put together stays as it was;
# chat-panel.png), and in trick play a card clicked while another seat is to
# play is refused with "Wait for your turn" in the prompt line (every frame
# of the words kept in refused-frames/, laid out on refused-sheet-*.png).
# Every step waits for what the report or a frame shows, with a limit on the
# clock. Exits 77 (skipped) without Xvfb or xdotool.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
snap_tool=$3
mode=$4
popup_check=$5
sheet_tool=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
source "$here/tablelib.sh"
# The windowed game is 1024 x 768 on a larger screen; 1280 x 800 fills a
# screen of that size as a full-screen window.
case "$mode" in
  1280x800) screen=1280x800 display="Fullscreen Window" ;;
  1920x1080) screen=1920x1080 display="Fullscreen Window" ;;
  smallscreen) screen=1024x768 display="Windowed" ;;
  *) screen=1280x1024 display="Windowed" ;;
esac
e2e_under_xvfb "$screen" "xdotool" "$0" "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
report="$out/table.txt"
export VANTOREL_TABLE_REPORT="$report"

E2E_PID=""
snapper=""
trap '[ -n "$E2E_PID" ] && kill "$E2E_PID" 2>/dev/null; [ -n "$snapper" ] && kill "$snapper" 2>/dev/null' EXIT

# snap_next <name>: the next frame the window shows that differs from the one
# now (the report can run a frame ahead of the window); the panel's moving
# border changes every frame.
snap_next() {
  snap "$1"
  cp "$out/$1.png" "$out/$1.before.png"
  frame_moved() { snap "$1"; ! cmp -s "$out/$1.png" "$out/$1.before.png"; }
  e2e_wait frame_moved "$1" || e2e_fail "no new frame of the $1"
  rm -f "$out/$1.before.png"
}
changed() { [ "$(r "$1")" != "$2" ]; }  # changed <key> <value before>
# A bidding tile that may be chosen, or the first card that may be played.
tile_at() { awk -v v="$1" '$1 == "bid" && $2 == v && $5 == 1 { print $3, $4; exit }' "$report" 2>/dev/null; }
playable_card() { awk '$1 == "card" && $5 != 1 { print $3, $4; exit }' "$report" 2>/dev/null; }
to_play() { in_state $S_GAME && [ "$(r status)" = 5 ] && [ "$(r toplay)" = "$(r local)" ] && [ "$(r moving)" = 0 ]; }
panel_shown() { grep -q "^box panel " "$report" 2>/dev/null; }

# check_boxes <moment>: the report's boxes as they stand; fails when the top
# name or the bidding panel lies over a card of the top hand.
check_boxes() {
  local found
  found=$(awk '
    $1 == "box" { n[$2]++; k = $2 n[$2]; l[k] = $3; t[k] = $4; r[k] = $5; b[k] = $6 }
    function meet(a, c) { return l[a] < r[c] && l[c] < r[a] && t[a] < b[c] && t[c] < b[a] }
    END {
      for (i = 1; i <= n["topcard"]; i++) {
        if (n["topname"] && meet("topname1", "topcard" i)) print "the top name lies over top card " i
        if (n["panel"] && meet("panel1", "topcard" i)) print "the bidding panel lies over top card " i
      }
      if (!n["topcard"]) print "no top hand in the report"
    }' "$report")
  [ -z "$found" ] || e2e_fail "$1: $found ($(grep '^box ' "$report" | tr '\n' ';'))"
  cp "$report" "$out/boxes-$1.txt"
}

# check_popup: when the report shows the achievement pop-up, it must lie
# over no seat's icon or name.
check_popup() {
  local found
  found=$(awk '
    $1 == "box" { n[$2]++; k = $2 n[$2]; l[k] = $3; t[k] = $4; r[k] = $5; b[k] = $6 }
    function meet(a, c) { return l[a] < r[c] && l[c] < r[a] && t[a] < b[c] && t[c] < b[a] }
    END {
      if (!n["popup"]) exit
      for (i = 1; i <= n["seaticon"]; i++) if (meet("popup1", "seaticon" i)) print "over a seat icon"
      for (i = 1; i <= n["seatname"]; i++) if (meet("popup1", "seatname" i)) print "over a seat name"
      print "shown"
    }' "$report" 2>/dev/null)
  case "$found" in *over*) e2e_fail "the achievement pop-up lies $found ($(grep '^box ' "$report" | tr '\n' ';'))" ;; esac
  [ -n "$found" ] && popup_seen=1
  return 0
}
popup_seen=0

# check_deal <flights>: every frame of the deal (the moment's frames and
# the lines of its cards.txt written whole) shows each card once; with
# flights 1, some frame shows a card on its way (at instant speed none
# does). A few frames are kept as deal-<n>.png.
check_deal() {
  local folder="$out/moments/deal" record="$out/deal-cards.txt" lines flights twice kept f
  e2e_wait eval "[ -s '$folder/cards.txt' ] && ! in_state 6" || e2e_fail "no frames of the deal"
  head -n "$(wc -l < "$folder/cards.txt")" "$folder/cards.txt" > "$record"
  lines=$(wc -l < "$record")
  flights=$(grep -c ':0:' "$record")
  twice=$(awk '{ delete seen; for (i = 2; i <= NF; i++) { split($i, f, ":"); if (seen[f[1]]++) { print $1 " card " f[1]; next } } }' \
    "$record")
  echo "deal: $lines frames, $flights with a card in flight"
  [ -z "$twice" ] || e2e_fail "a card drawn twice in a frame of the deal: $(echo "$twice" | head -3 | tr '\n' ';')"
  [ "$lines" -ge 10 ] || e2e_fail "only $lines frames of the deal"
  [ "$1" = 0 ] || [ "$flights" -ge 1 ] || e2e_fail "no frame of the deal with a card in flight"
  for f in $(awk '{ print $1 }' "$record"); do
    [ -s "$folder/$f.png" ] || e2e_fail "no $f.png for its line of cards.txt"
  done
  kept=0
  for f in $(awk -v n="$lines" 'NR == 2 || NR == int(n / 3) || NR == int(2 * n / 3) || NR == n { print $1 }' "$record"); do
    kept=$(( kept + 1 ))
    cp "$folder/$f.png" "$out/deal-$kept.png"
  done
}

# check_popup_life <id>: every frame of the pop-up's life, kept under
# popup-frames/ and laid out on sheets, has its words.
check_popup_life() {
  local folder="$out/moments/achievement-$1"
  e2e_wait popup_gone "$1" || e2e_fail "no whole life of the pop-up $1"
  rm -rf "$out/popup-frames"
  cp -r "$folder" "$out/popup-frames"
  "$popup_check" "$out/popup-frames" "$out/popup-sheet" || e2e_fail "a frame of the pop-up without its words"
}

# chat_click_over_the_panel: the player to bid, the panel up, no-trumps
# chosen on it: the chat opened by Tab stands clear of the panel, and a click
# on it (at its top right corner, where the chat lay over the suits' row)
# leaves the bid put together and the auction as they were; the chat keeps
# its line's focus. Tab closes it.
chat_click_over_the_panel() {
  local selected bidder meet x y since
  click $(tile_at 4)
  e2e_wait eval '[ "$(r selected 2)" = 4 ]' || e2e_fail "the no-trumps tile did not take the click"
  selected="$(r selected 2) $(r selected 3)" bidder=$(r bidder)
  e2e_key_answered "$win" Tab || e2e_fail "Tab was not answered"
  e2e_wait eval 'chat_typing && grep -q "^box chat " "$report"' || e2e_fail "Tab did not open the chat over the auction"
  meet=$(awk '$1 == "box" { l[$2] = $3; t[$2] = $4; r[$2] = $5; b[$2] = $6 }
    END { if (l["chat"] < r["panel"] && l["panel"] < r["chat"] && t["chat"] < b["panel"] && t["panel"] < b["chat"]) print "meet" }' \
    "$report")
  [ -z "$meet" ] || e2e_fail "the chat lies over the bidding panel ($(grep '^box ' "$report" | tr '\n' ';'))"
  read -r x y < <(awk '$1 == "box" && $2 == "chat" { print $5 - 12, $4 + 12; exit }' "$report")
  since=$(r input 2)
  click "$x" "$y"
  e2e_wait eval "e2e_ended || input_answered_since ${since:-0}" || e2e_fail "the click on the chat was not answered"
  [ "$(r selected 2) $(r selected 3)" = "$selected" ] || e2e_fail "a click on the chat changed the bid: $selected -> $(r selected 2) $(r selected 3)"
  in_state $S_BIDDING && [ "$(r bidder)" = "$bidder" ] && has_button 11 || e2e_fail "a click on the chat reached the auction"
  chat_typing || e2e_fail "the chat lost its line's focus to a click on it"
  snap chat-panel
  cp "$report" "$out/chat-panel.txt"
  e2e_key_answered "$win" Tab || e2e_fail "Tab was not answered"
  e2e_wait eval '! chat_typing' || e2e_fail "Tab did not close the chat"
}

# someone_else_to_play: trick play, nothing moving, a computer seat thinking.
someone_else_to_play() {
  in_state $S_GAME && [ "$(r status)" = 5 ] && [ "$(r moving)" = 0 ] && [ "$(r toplay)" != 0 ] &&
    [ "$(r toplay)" != "$(r local)" ]
}
note_gone() { [ -f "$report" ] && ! grep -q '^note ' "$report"; }

# refused_and_chat: a new game in which the computer thinks 2.5 s a card:
# the chat over the auction at the player's first turn to bid (then a pass),
# and a card of the player's clicked while another seat is to play.
refused_and_chat() {
  echo "== the chat over the auction, a click out of turn"
  run_settings 'Debug.InstantPlay="false"' 'Debug.AutoPlay="false"' 'Speed.Deal="1"' 'Speed.Bid="1"' 'Speed.Play="1"' \
    'Speed.Prompt="1"' 'Speed.Thinking="2500"'
  rm -rf "$out/moments"
  start_at_menu "$out/home"
  new_game
  local end=$(( SECONDS + 2 * E2E_LIMIT )) chatted=0 hand p
  while [ "$SECONDS" -lt "$end" ]; do
    if in_state $S_BIDDING && [ "$(r bidder)" = "$(r local)" ] && has_button 11; then
      e2e_wait panel_shown || e2e_fail "the bidding panel did not come"
      if [ "$chatted" = 0 ]; then chat_click_over_the_panel; chatted=1; fi
      click $(button_at 11)
      e2e_wait eval '! in_state $S_BIDDING || ! has_button 11 || [ "$(r bidder)" != "$(r local)" ]' || e2e_fail "the pass did not take the click"
      continue
    fi
    if in_state $S_KITTY && [ "$(r declarer)" = "$(r local)" ] && [ "$(r prompt)" = Discard ]; then
      hand=$(r hand)
      e2e_click_card $(awk '$1 == "card" && $2 == 1 { print $3, $4; exit }' "$report") "$hand" ||
        e2e_fail "the discard click was not taken"
      continue
    fi
    someone_else_to_play && break
    sleep 0.05
  done
  [ "$chatted" = 1 ] || e2e_fail "the player was never to bid"
  someone_else_to_play || e2e_fail "no trick with another seat to play (state $(r state))"
  hand=$(r hand)
  p=$(awk '$1 == "card" { print $3, $4; exit }' "$report")
  click $p
  e2e_wait eval 'grep -q "^note " "$report"' || e2e_fail "a click out of turn said nothing"
  grep -qx 'note Wait for your turn' "$report" || e2e_fail "a click out of turn said: $(grep '^note ' "$report")"
  [ "$(r hand)" = "$hand" ] || e2e_fail "a card clicked out of turn was played"
  echo "out of turn: $(grep '^note ' "$report")"
  e2e_wait note_gone || e2e_fail "the words stayed"
  e2e_wait eval 'ls "$out/moments/refused/"frame_*.png >/dev/null 2>&1' || e2e_fail "no frames of the refusal"
  rm -rf "$out/refused-frames"
  cp -r "$out/moments/refused" "$out/refused-frames"
  local frames
  frames=$(ls "$out/refused-frames"/frame_*.png | wc -l)
  cp "$(ls "$out/refused-frames"/frame_*.png | sort | head -2 | tail -1)" "$out/refused-first.png"
  cp "$(ls "$out/refused-frames"/frame_*.png | sort | tail -3 | head -1)" "$out/refused-last.png"
  # The hand and the prompt line above it, every frame.
  read -r width height < <(e2e_png_size "$out/refused-first.png")
  "$sheet_tool" "$out/refused-sheet" $(( width / 2 - 420 )) $(( height - height / 3 - 40 )) $(( width / 2 + 420 )) "$height" \
    $(ls "$out/refused-frames"/frame_*.png | sort) || e2e_fail "the frames of the refusal could not be read"
  echo "refused: $frames frames kept"
  quit_game
  log_has "Fatal error" && e2e_fail "a fatal error"
}

# start_at_menu <home>: the game started on that per-user folder, its menu up.
start_at_menu() {
  home=$1
  user="$home/VantorelQar"
  start_plain
  e2e_wait_menu
  e2e_wait has_button 5 || e2e_fail "no Start New Game"
}
# "Start New Game", and "OK" when a game in progress asks first.
new_game() {
  click $(button_at 5)
  e2e_wait eval 'has_button $CMD_OK || ! in_state $S_MENU' || e2e_fail "Start New Game did nothing"
  if has_button $CMD_OK; then click $(button_at $CMD_OK); fi
}
quit_game() {
  to_menu
  e2e_quit_from_menu
  E2E_PID=""
}

# first_hand <home> <file>: the first hand dealt after a start without a
# seed from a fresh per-user folder, written to the file.
first_hand() {
  rm -rf "$1" "$report"
  start_at_menu "$1"
  new_game
  e2e_wait in_state $S_BIDDING || e2e_fail "no auction after Start New Game"
  r hand > "$2"
  kill "$E2E_PID" 2>/dev/null
  e2e_wait_exit >/dev/null
  E2E_PID=""
}

if [ "$mode" = deals ]; then
  unset VANTOREL_SEED
  first_hand "$out/home1" "$out/hand1.txt"
  first_hand "$out/home2" "$out/hand2.txt"
  one=$(cat "$out/hand1.txt") two=$(cat "$out/hand2.txt")
  echo "first hands: $one / $two"
  [ -n "$one" ] && [ -n "$two" ] || e2e_fail "no hand in the report"
  [ "$one" != "$two" ] || e2e_fail "two starts dealt the same first hand: $one"
  grep -q "^Random seed [0-9]" "$out/home1/VantorelQar/log.txt" || e2e_fail "the seed is not in log.txt"
  echo ok
  exit 0
fi

if [ "$mode" = smallscreen ]; then
  home="$out/home"
  user="$home/VantorelQar"
  start_at_menu "$home"
  geometry=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  read -r x y w h <<< "$geometry"
  echo "window at $x,$y, $w x $h on a 1024 x 768 screen"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $(( x + w )) -le 1024 ] && [ $(( y + h )) -le 768 ] ||
    e2e_fail "the window is not whole on the screen: $x,$y $w x $h"
  snap smallscreen
  quit_game
  echo ok
  exit 0
fi

# Known deals for the rest: the player declares in the first hand, and the
# player's side wins the first game the computer plays.
export VANTOREL_SEED=3
home="$out/home"
user="$home/VantorelQar"
e2e_first_start "$runtime" "$home"
E2E_PID=""
# One trick short of "Trick Taker": the player's side's first trick brings
# its pop-up over the table.
printf 'tricks_won=99\r\n' > "$user/Player.statistics"
# run_settings [more...]: the run's settings, put in before every start (the
# game writes back only the settings it keeps).
run_settings() {
  printf '%s\r\n' 'Tutorial.Enabled="false"' 'Debug.InstantPlay="true"' 'Gameplay.Discardwarning="false"' \
    "Video.DisplayMode=\"$display\"" "$@" >> "$user/Settings.txt"
}
rm -f "$report"
export VANTOREL_CAPTURE_SCREENS="$out/moments"

if [ "$mode" = 1920x1080 ]; then
  echo "== a game the computer plays at a new player's speeds"
  run_settings 'Debug.AutoPlay="true"' 'Debug.InstantPlay="false"'
  start_at_menu "$out/home"
  new_game
  check_deal 1
  seen() { check_popup; [ "$popup_seen" = 1 ] && moment_done achievement-15 && moment_done gathered-top; }
  e2e_wait seen || e2e_fail "no pop-up or no trick gathered to the top seat (state $(r state))"
  keep_popup 15 popup.png
  check_popup_life 15
  keep_moment gathered-top gathered-top.png
  quit_game
  log_has "Fatal error" && e2e_fail "a fatal error"
  refused_and_chat
  rm -rf "$out/moments"
  echo "frames: $(cd "$out" && ls *.png | tr '\n' ' ')"
  echo ok
  exit 0
fi

# The player's bid on the panel: seven no-trumps the first time when it
# beats the bid standing, else a pass.
bid_by_clicks() {
  if [ "$bids" = 0 ] && [ -n "$(tile_at 4)" ]; then
    click $(tile_at 4)
    e2e_wait eval '[ "$(r selected 2)" = 4 ]' || e2e_fail "the no-trumps tile did not take the click"
    if [ -n "$(tile_at 7)" ]; then
      click $(tile_at 7)
      e2e_wait selected_is 4 7 || e2e_fail "the seven tile did not take the click"
    fi
  fi
  if selected_is 4 7; then
    e2e_wait has_button 10 || e2e_fail "no \"Place Bid\" for seven no-trumps"
    click $(button_at 10)
  else
    click $(button_at 11)
  fi
  bids=$(( bids + 1 ))
  e2e_wait eval '! in_state $S_BIDDING || ! has_button 11 || [ "$(r bidder)" != "$(r local)" ]' ||
    e2e_fail "the bid did not take the click"
}

# chat_over_the_auction: the player to bid, "Pass" focused: the chat opened
# by Tab takes "gg" and Escape closes it, the auction still waiting for the
# player; opened again, "hello" and Return send the line, and nothing is bid.
chat_over_the_auction() {
  local lines bidder
  bidder=$(r bidder)
  e2e_key_answered "$win" Tab || e2e_fail "Tab was not answered"
  e2e_wait chat_typing || e2e_fail "Tab did not open the chat over the table"
  e2e_key_answered "$win" g g Escape || e2e_fail "the keys to the chat were not answered"
  e2e_wait eval '! chat_typing' || e2e_fail "Escape did not close the chat"
  in_state $S_BIDDING && [ "$(r bidder)" = "$bidder" ] || e2e_fail "Escape in the chat left the auction (state $(r state))"
  lines=$(r chat 3)
  e2e_key_answered "$win" Tab || e2e_fail "Tab was not answered"
  e2e_wait chat_typing || e2e_fail "Tab did not open the chat again"
  e2e_key_answered "$win" h e l l o Return || e2e_fail "the line to the chat was not answered"
  e2e_wait chat_lines_over "${lines:-0}" || e2e_fail "Return did not send the chat's line"
  chat_typing || e2e_fail "the chat closed on Return"
  in_state $S_BIDDING && [ "$(r bidder)" = "$bidder" ] && has_button 11 ||
    e2e_fail "Return in the chat reached the auction (state $(r state), bidder $(r bidder))"
  snap chat-table
  e2e_key_answered "$win" Tab || e2e_fail "Tab was not answered"
  e2e_wait eval '! chat_typing' || e2e_fail "Tab did not close the chat"
}

echo "== a hand by clicks"
if [ "$mode" = 1280x800 ]; then
  # The deal at its own speed (cards seen in flight), the rest at once.
  run_settings 'Debug.InstantPlay="false"' 'Speed.Bid="1"' 'Speed.Play="1"' 'Speed.Prompt="1"' 'Speed.Thinking="1"'
else
  run_settings
fi
start_at_menu "$out/home"
snap menu
# At 1280x800 the window is taken every half second through the hand, as
# it shows the frames (only their changed parts reach it), to look at.
if [ "$mode" = 1280x800 ]; then
  mkdir -p "$out/hand"
  ( n=0; while :; do "$snap_tool" "$win" "$out/hand/$(printf %04d $n).png" 2>/dev/null; n=$(( n + 1 )); sleep 0.5; done ) &
  snapper=$!
fi
new_game
bids=0 discards=0 played=0 checked=0 kitty=0 end=$(( SECONDS + 2 * E2E_LIMIT ))
chatted=0
while [ "$SECONDS" -lt "$end" ] && ! in_state $S_HANDWIN; do
  check_popup
  state=$(r state)
  if [ "$state" = $S_BIDDING ] && [ "$(r bidder)" = "$(r local)" ] && has_button 11; then
    e2e_wait panel_shown || e2e_fail "the bidding panel did not come"
    if [ "$bids" = 0 ]; then check_boxes auction; snap_next auction; fi
    if [ "$mode" = 1280x800 ] && [ "$chatted" = 0 ]; then chat_over_the_auction; chatted=1; fi
    bid_by_clicks
    continue
  fi
  if [ "$state" = $S_KITTY ] && [ "$kitty" = 0 ] && [ "$(r prompt)" != Distributing ]; then
    snap kitty
    kitty=1
  fi
  if [ "$state" = $S_KITTY ] && [ "$(r declarer)" = "$(r local)" ] && [ "$(r prompt)" = Discard ]; then
    hand=$(r hand)
    e2e_click_card $(awk '$1 == "card" && $2 == 1 { print $3, $4; exit }' "$report") "$hand" ||
      e2e_fail "the discard click was not taken"
    discards=$(( discards + 1 ))
    continue
  fi
  if to_play; then
    if [ "$checked" = 0 ] && [ "$(r trick)" -ge 3 ]; then check_boxes playing; checked=1; fi
    hand=$(r hand)
    p=$(playable_card)
    if [ -n "$p" ]; then
      e2e_click_card $p "$hand" || e2e_fail "the card click was not taken"
      played=$(( played + 1 ))
    fi
    continue
  fi
  sleep 0.05
done
[ -n "$snapper" ] && kill "$snapper" 2>/dev/null && wait "$snapper" 2>/dev/null
in_state $S_HANDWIN || e2e_fail "the hand did not reach its result (state $(r state))"
echo "bids $bids, discards $discards, cards played $played, declarer $(r declarer) (local $(r local))"
[ "$played" = 10 ] || e2e_fail "the player played $played cards by clicks, not 10"
[ "$(r declarer)" != "$(r local)" ] || [ "$discards" = 3 ] || e2e_fail "the declarer discarded $discards cards"
[ "$kitty" = 1 ] || e2e_fail "no kitty in the hand"
keep_moment midtrick midtrick.png
keep_moment handwon handresult.png
if [ "$mode" = 1280x800 ]; then check_deal 1; else check_deal 0; fi
[ "$popup_seen" = 1 ] || e2e_fail "no achievement pop-up over the table in the hand"
keep_popup 15 popup.png
check_popup_life 15

echo "== About, and the achievements by the wheel"
to_menu
click $(button_at 3)
e2e_wait in_state $S_ABOUT || e2e_fail "no About screen"
e2e_wait has_button 1 || e2e_fail "no Continue on the About screen"
snap about
click $(button_at 1)
e2e_wait in_state $S_MENU || e2e_fail "\"Continue\" did not leave the About screen"
click $(button_at 6)
e2e_wait in_state $S_ACHIEVEMENTS || e2e_fail "no achievements screen"
e2e_wait has_button 998 || e2e_fail "no Main Menu button on the achievements screen"
snap achievements
frame_differs() { snap achievements-scrolled; ! cmp -s "$out/achievements.png" "$out/achievements-scrolled.png"; }
xdotool mousemove --window "$win" $(button_at 998) >/dev/null
for _ in 1 2 3; do xdotool click 5 >/dev/null; done
e2e_wait frame_differs || e2e_fail "the wheel did not scroll the achievements"
quit_game
log_has "Fatal error" && e2e_fail "a fatal error"

echo "== a game played by the computer to the game won"
run_settings 'Debug.AutoPlay="true"'
rm -rf "$out/moments"
start_at_menu "$out/home"
new_game
e2e_wait_up_to $(( 2 * E2E_LIMIT )) log_has "Game Over! Winning Team = " || e2e_fail "no \"Game Over\" in log.txt"
keep_moment gamewon gamewon.png
keep_moment gathered-top gathered-top.png
quit_game
refused_and_chat
rm -rf "$out/moments"
echo "frames: $(cd "$out" && ls *.png | tr '\n' ' ')"
echo ok
