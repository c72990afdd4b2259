#!/usr/bin/env bash
# What the running programs cost, each on one pinned core under Xvfb:
#   the game, from a fresh per-user folder, no frame capture, in three
#   places: playing by itself at the table (Debug.AutoPlay, normal speed),
#   waiting for the player's bid at the table, and sitting on the main menu.
#   For each, frames presented a second and its share of one core, from the
#   program's own probe (VANTOREL_MEASURE) and, as a cross-check, from
#   /proc/<pid>/stat over the same window, which opens (SIGUSR1,
#   VANTOREL_MEASURE_SETTLE=signal) once the report shows the place;
#   the cardset editor sitting idle on its animated backdrop: its share of
#   one core from /proc/<pid>/stat.
# Each is run several times; the median and the spread are printed. On a
# shared machine pick a quiet core and read the medians.
# bench/running_cost.sh [build folder] [core] [seconds a window] [runs] [screen]
#   screen: "windowed" (the default: the 1024 x 768 window on a 1280 x 1024
#   screen) or WxH (a screen of that size, the game a full-screen window
#   filling it, as a player with that screen sees it).
# VQ_RUNNING_COST_PLACES (default "autoplay bid menu editor") picks which
# places are measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
core=${2:-3}
seconds=${3:-20}
runs=${4:-3}
screen=${5:-windowed}
case "$screen" in
  windowed) xvfb_screen=1280x1024 display="Windowed" ;;
  [0-9]*x[0-9]*) xvfb_screen=$screen display="Fullscreen Window" ;;
  *) echo "screen: windowed or WxH, not $screen"; exit 1 ;;
esac
places=" ${VQ_RUNNING_COST_PLACES:-autoplay bid menu editor} "
for place in $places; do
  case "$place" in
    autoplay|bid|menu|editor) ;;
    *) echo "VQ_RUNNING_COST_PLACES: no place \"$place\" (autoplay, bid, menu, editor)"; exit 1 ;;
  esac
done
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
done
if [ -z "${VQ_RUNNING_COST_XVFB:-}" ]; then
  export VQ_RUNNING_COST_XVFB=1
  exec "$root/scripts/with-xvfb.sh" -s "-screen 0 ${xvfb_screen}x24" bash "$0" "$build" "$core" "$seconds" "$runs" "$screen"
fi
scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
ticks=$(getconf CLK_TCK)

# Processor seconds (user + system) of a process so far.
cpu_of() { awk -v t="$ticks" '{ sub(/^.*\) /, ""); print ($12 + $13) / t }' "/proc/$1/stat"; }
# The share of one core a process takes over a window of seconds.
share_over() {
  local p=$1 s=$2 c0 c1 t0 t1
  c0=$(cpu_of "$p"); t0=$(date +%s.%N)
  sleep "$s"
  c1=$(cpu_of "$p"); t1=$(date +%s.%N)
  echo "$c0 $c1 $t0 $t1" | awk '{ printf "%.1f", 100 * ($2 - $1) / ($4 - $3) }'
}
window_of() {  # window_of <name> <seconds>: the id of a top-level window so named
  local i id
  for i in $(seq 1 $(( $2 * 10 ))); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{print $1}' | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR) printf "%.1f (of %d; min %.1f, max %.1f)", a[int((NR+1)/2)], NR, a[1], a[NR]}'; }

# The screen of the table report (VANTOREL_TABLE_REPORT), nothing before
# the first.
state_of() { awk '$1 == "state" { print $2 }' "$1" 2>/dev/null || true; }
# The table is in play on the dealing, bidding, kitty and play screens.
in_play() { case "$(state_of "$1")" in 3|6|7|10|20) return 0;; esac; return 1; }
# wait_until <seconds> <command...>: true as soon as the command is, false
# once the seconds have passed.
wait_until() {
  local end=$(( SECONDS + $1 ))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
menu_up() { [ "$(state_of "$1")" = 11 ]; }

# The local player's bid is asked for at the table.
bid_asked() {
  [ "$(state_of "$1")" = 3 ] &&
    [ "$(awk '$1 == "bidder" { print $2 }' "$1")" = "$(awk '$1 == "local" { print $2 }' "$1")" ]
}

# measure_game <place> <run>: one run of the game in the place (autoplay,
# bid or menu); adds its figures to the place's lists.
declare -A fps probe proc
measure_game() {
  local place=$1 run=$2 home="$scratch/$1$2" report="$scratch/report-$1$2.txt" out="$scratch/$1$2.out" win state
  local autoplay=false line frames
  [ "$place" = autoplay ] && autoplay=true
  # The settings of the per-user folder, as the game reads them.
  mkdir -p "$home/VantorelQar"
  printf '%s\r\n' 'Tutorial.Enabled="false"' "Debug.AutoPlay=\"$autoplay\"" "Video.DisplayMode=\"$display\"" \
    > "$home/VantorelQar/Settings.txt"
  VANTOREL_DATA_HOME="$home" SDL_AUDIODRIVER=dummy VANTOREL_TABLE_REPORT="$report" \
    VANTOREL_MEASURE="$seconds" VANTOREL_MEASURE_SETTLE=signal \
    taskset -c "$core" ./game > "$out" 2>&1 &
  pid=$!
  wait_until 60 menu_up "$report" || { echo "the menu did not come up (state $(state_of "$report"))"; exit 1; }
  win=$(window_of "Vantorel Qar" 30) || { echo "no game window"; exit 1; }
  case "$place" in
    menu)
      sleep 3 ;;  # past the menu's first moments
    *)
      # "Start New Game" has the focus on the menu. There is no window
      # manager under Xvfb: the focus is set directly.
      xdotool windowfocus --sync "$win" >/dev/null 2>&1 || true
      xdotool key Return
      if [ "$place" = autoplay ]; then
        wait_until 30 in_play "$report" || { echo "the table did not come into play (state $(state_of "$report"))"; exit 1; }
      else
        wait_until 60 bid_asked "$report" || { echo "the player's bid was not asked for (state $(state_of "$report"))"; exit 1; }
        sleep 3  # the bidding panel has come in
      fi ;;
  esac
  kill -USR1 "$pid"
  # The /proc window lies inside the probe's.
  sleep 1
  proc[$place]+=" $(share_over "$pid" $(( seconds - 2 )))"
  state=$(state_of "$report")  # where it stood at the end of the window
  wait "$pid" || true
  pid=""
  line=$(grep '^idle:' "$out" || true)
  [ -n "$line" ] || { echo "the game printed no figures"; cat "$out"; exit 1; }
  frames=$(echo "$line" | sed -n 's/^idle: \([0-9]*\) frames in \([0-9.]*\) s, \([0-9.]*\) %.*/\1 \2/p')
  fps[$place]+=" $(echo "$frames" | awk '{ printf "%.1f", $1 / $2 }')"
  probe[$place]+=" $(echo "$line" | sed -n 's/.*, \([0-9.]*\) % of one core/\1/p')"
  echo "game $place run $run: screen state $state; $line"
}

game_places=()
for place in autoplay bid menu; do
  [[ "$places" == *" $place "* ]] && game_places+=("$place")
done
cd "$build/runtime"
editor=()
for place in "${game_places[@]}"; do
  for run in $(seq 1 "$runs"); do measure_game "$place" "$run"; done
done

editor_runs=0
[[ "$places" == *" editor "* ]] && editor_runs=$runs
for run in $(seq 1 "$editor_runs"); do
  home="$scratch/editor$run"
  mkdir -p "$home"
  VANTOREL_DATA_HOME="$home" SDL_AUDIODRIVER=dummy taskset -c "$core" ./cardset-editor > /dev/null 2>&1 &
  pid=$!
  window_of "Cardset Editor" 60 >/dev/null || { echo "no editor window"; exit 1; }
  sleep 5  # it has settled on its backdrop
  editor+=("$(share_over "$pid" "$seconds")")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "editor run $run: ${editor[-1]} % of one core"
done

for place in "${game_places[@]}"; do
  case "$place" in
    autoplay) what="playing by itself (Debug.AutoPlay)" ;;
    bid) what="waiting for the player's bid" ;;
    menu) what="on the main menu" ;;
  esac
  echo "game $what, $screen, core $core, ${seconds} s windows:"
  echo "  frames a second: $(printf '%s\n' ${fps[$place]} | median)"
  echo "  share of a core (probe): $(printf '%s\n' ${probe[$place]} | median) %"
  echo "  share of a core (/proc): $(printf '%s\n' ${proc[$place]} | median) %"
done
[ "${#editor[@]}" -gt 0 ] || exit 0
echo "editor idle, core $core, ${seconds} s windows:"
echo "  share of a core (/proc): $(printf '%s\n' "${editor[@]}" | median) %"
