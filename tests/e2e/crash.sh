#!/usr/bin/env bash
# End to end: the real game killed (kill -9) at random moments of a game it
# plays by itself (Debug.AutoPlay at instant speed), started again after
# each kill and taken up by "Continue Game" (Return on the menu).
#   crash.sh <runtime folder> <output folder> [kills]
# After every kill, before the next start: no file is torn (the saved game
# whole, each progress line as the game writes it). After every start:
#   - "Continue Game" is offered whenever a game was kept, and the game it
#     loads is the last one the log says was kept ("Kept the game in
#     progress") or a later one;
#   - it is where the game stood when it was killed, as it logged each
#     trick closed, hand scored and game won: every trick completed, or,
#     when the kill fell between a trick's end and its write reaching the
#     disk, all but that one (counted): never more than the trick in play;
#   - every achievement unlocked before the kill is unlocked in the progress
#     file, save one unlocked in that same window (counted);
#   - nothing was refused or set aside as damaged.
# CRASH_SEED repeats a run's kill moments and deals. Frames are not kept:
# nothing here is judged by its look. Exits 77 (skipped) without Xvfb or
# xdotool.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
kills=${3:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
e2e_under_xvfb 1280x800 "xdotool" "$0" "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
home="$out/home"
user="$home/VantorelQar"
log="$user/log.txt"
e2e_report "$out/report.txt"
seed=${CRASH_SEED:-$(( $(date +%s) % 100000 ))}
RANDOM=$seed
echo "seed $seed (CRASH_SEED=$seed repeats this run)"
started=$SECONDS

# Achievement titles by id, from the definitions' source.
declare -A title_of
while IFS='|' read -r id title; do title_of[$id]=$title; done < <(
  awk -F'"' '!/^#/ && NF > 1 { split($1, f, ","); gsub(/ /, "", f[1]); print f[1] "|" $2 }' \
    "$e2e_root/assets/Config/Achievements.txt")

# A position of the game ("hands H, tricks T, ...") as the number of tricks
# closed in it: the tenth trick of a hand and the hand's score are one.
tricks_of() { sed -nE 's/.*hands ([0-9]+), tricks ([0-9]+),.*/\1 \2/p' <<<"$1" | awk '{ print $1 * 10 + $2 }'; }
# The last line of the log (up to byte $2) that matches the expression $1,
# or nothing.
last_line() { head -c "$2" "$log" 2>/dev/null | tr -d '\r' | grep -E -- "$1" | tail -1; }
# What the game did, logged as it happened: a trick closed, a hand scored,
# the game won.
DONE="^(Trick closed: |Hand scored: |ADMIN: Game Over!)"
# What it said it kept, logged once the write was on the disk.
KEPT="^Kept (the game in progress|no game)"

# The progress file's unlocked achievements, one title a line.
unlocked_now() {
  tr -d '\r' 2>/dev/null < "$user/Player.userdata" |
    awk -F, '$3 !~ /"1899-12-30/ && NF == 3 { print $1 }' | while read -r id; do echo "${title_of[$id]}"; done | sort -u
}

# No file is torn: the saved game whole, every progress line as written,
# nothing of the player's moved aside as damaged or unloadable.
check_files() {
  local f=$user/Savedgame.txt
  if [ -e "$f" ]; then
    [ "$(head -c 1 "$f")" = "{" ] && [ "$(tail -c 1 "$f")" = "}" ] && grep -q '"Game_version": "Version 1.90"' "$f" ||
      e2e_fail "the saved game is torn after kill $1: $(wc -c < "$f") bytes"
  fi
  if [ -e "$user/Player.userdata" ]; then
    tr -d '\r' < "$user/Player.userdata" | grep -vqE '^[0-9]+,[0-9]+,"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}"$' &&
      e2e_fail "a torn line in Player.userdata after kill $1"
  fi
  if [ -e "$user/Player.statistics" ]; then
    tr -d '\r' < "$user/Player.statistics" | grep -vqE '^[a-z_]+=[0-9]+$' && e2e_fail "a torn line in Player.statistics after kill $1"
  fi
  ls "$user" | grep -E '\.(damaged|failed-to-load|not-a-file|too-large)-' && e2e_fail "a file was set aside after kill $1"
  true
}

mkdir -p "$user"
lost_tricks=0 lost_unlocks=0 resumed_games=0 new_games=0 previous=0 confirmed=""
for kill in $(seq 1 "$kills"); do
  # The settings the game plays by itself with; a killed game writes none.
  printf '%s\r\n' 'Debug.AutoPlay="true"' 'Debug.InstantPlay="true"' 'Tutorial.Enabled="false"' > "$user/Settings.txt"
  from=$(stat -c %s "$log" 2>/dev/null || echo 0)
  export VANTOREL_SEED=$(( seed * 100 + kill ))
  e2e_start_plain "$runtime" "$home"
  e2e_wait_menu "at start $kill"
  size=$(stat -c %s "$log")
  kept=$(last_line "$KEPT" "$size")
  loaded=$(tail -c +"$((from + 1))" "$log" | tr -d '\r' | grep -F "Loaded the saved game: " | tail -1)
  tail -c +"$((from + 1))" "$log" | grep -E "WARNING|is damaged|failed-to-load" && e2e_fail "start $kill found damage"
  # What the game kept is what it takes up, or something later.
  case "$kept" in
  "Kept the game in progress: "*)
    has_button 1 || e2e_fail "no \"Continue Game\" at start $kill, with a game kept ($kept)"
    [ -n "$loaded" ] || e2e_fail "start $kill loaded no game, with one kept ($kept)"
    [ "$(tricks_of "$loaded")" -ge "$(tricks_of "$kept")" ] ||
      e2e_fail "start $kill took up an older game than was kept: $loaded; $kept"
    resumed_games=$(( resumed_games + 1 )) ;;
  *)
    has_button 1 && e2e_fail "\"Continue Game\" at start $kill with no game kept (${kept:-none yet})"
    [ -z "$loaded" ] || e2e_fail "start $kill loaded a game with none kept: $loaded"
    new_games=$(( new_games + 1 )) ;;
  esac
  # What the game did before the kill is taken up: all of it, or all but
  # the trick whose write had not reached the disk when the kill came.
  done_last=$(last_line "$DONE" "$from")
  lost=0
  case "$done_last" in
  "") ;;
  "ADMIN: Game Over!"*) [ -n "$loaded" ] && lost=1 ;;
  *)
    taken=0
    [ -n "$loaded" ] && taken=$(tricks_of "$loaded")
    lost=$(( $(tricks_of "$done_last") - taken )) ;;
  esac
  if [ "$lost" -gt 0 ]; then
    [ "$lost" -eq 1 ] || e2e_fail "start $kill took up ${loaded:-no game}: $lost tricks lost since $done_last"
    head -c "$from" "$log" | tr -d '\r' | grep -qxF "Kept the game in progress: ${done_last#*: }" &&
      e2e_fail "start $kill took up ${loaded:-no game}, older than the game kept after $done_last"
    echo "kill $((kill - 1)) fell while its last trick was being written: ${done_last} lost, ${loaded:-no game} taken up"
    lost_tricks=$(( lost_tricks + 1 ))
  fi
  # Every achievement unlocked before the kill is unlocked still, but one
  # unlocked after the last write of the run killed reached the disk: the
  # progress is written before the game at each safe point, so an unlock
  # before a game kept is on the disk too.
  now_unlocked=$(unlocked_now)
  run=$(tail -c +"$((previous + 1))" "$log" | head -c "$((from - previous))" | tr -d '\r')
  kept_progress=$(grep -nE "^Kept " <<<"$run" | tail -1 | cut -d: -f1)
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    number=${line%%:*} title=${line#*:Achievement unlocked: }
    if grep -qxF "$title" <<<"$now_unlocked"; then
      confirmed=$(printf '%s\n%s' "$confirmed" "$title")
      continue
    fi
    [ "$number" -gt "${kept_progress:-0}" ] || e2e_fail "\"$title\", unlocked before kill $((kill - 1)), is locked again"
    echo "kill $((kill - 1)) fell while \"$title\" was being written"
    lost_unlocks=$(( lost_unlocks + 1 ))
  done < <(grep -nF "Achievement unlocked: " <<<"$run")
  while IFS= read -r title; do
    [ -z "$title" ] || grep -qxF "$title" <<<"$now_unlocked" || e2e_fail "\"$title\" is locked again at start $kill"
  done <<<"$confirmed"
  previous=$from
  # "Continue Game" with a game kept, "Start New Game" without: Return.
  e2e_key "$win" Return
  # A moment of play drawn at random: 0 to 2 seconds after the key.
  delay=$(( RANDOM % 2000 ))
  sleep "$(printf '%d.%03d' $(( delay / 1000 )) $(( delay % 1000 )))"
  kill -KILL "$E2E_PID" 2>/dev/null
  wait "$E2E_PID" 2>/dev/null
  check_files "$kill"
done
# The last kill's files, taken up once more without play.
printf '%s\r\n' 'Debug.AutoPlay="true"' 'Debug.InstantPlay="true"' 'Tutorial.Enabled="false"' > "$user/Settings.txt"
e2e_start_plain "$runtime" "$home"
e2e_wait_menu "after the last kill"
kill -KILL "$E2E_PID" 2>/dev/null
wait "$E2E_PID" 2>/dev/null
tr -d '\r' < "$log" | grep -E "WARNING|is damaged|failed-to-load" && e2e_fail "the last start found damage"

tricks=$(tr -d '\r' < "$log" | grep -c "^Trick closed: ")
hands=$(tr -d '\r' < "$log" | grep -c "^Hand scored: ")
games=$(tr -d '\r' < "$log" | grep -c "^ADMIN: Game Over!")
writes=$(tr -d '\r' < "$log" | grep -c "^Kept the game in progress: ")
unlocks=$(tr -d '\r' < "$log" | grep -c "^Achievement unlocked: ")
echo "$kills kills in $(( SECONDS - started )) s: $resumed_games starts took a game up, $new_games began a new one;" \
     "$tricks tricks closed, $hands hands scored, $games games won, the game kept $writes times;" \
     "last: $(last_line "$DONE" "$(stat -c %s "$log")");" \
     "achievements unlocked $unlocks, now unlocked: $(unlocked_now | paste -sd, -);" \
     "kills that fell while a trick was being written: $lost_tricks, while an unlock was: $lost_unlocks"
