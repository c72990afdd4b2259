#!/usr/bin/env bash
# End to end: the real programs where the window system is missing, chosen
# away or lost.
#   display.sh <runtime folder> <output folder> nodisplay|headless|lost
# nodisplay: without DISPLAY (and without VANTOREL_HEADLESS) the game and the
#   editor end at once with a non-zero code, naming the cause on standard
#   error and in log.txt.
# headless: with VANTOREL_HEADLESS=1 the game's frames are paced (its own
#   count of frames per second of its clock, and processor time well below
#   the wall time), and SIGTERM ends the game and the editor as a window
#   close does (code 0, settings saved).
# lost: the X server the game and the editor draw on goes away: each ends
#   with the display-lost code and its log line, and no sanitizer report.
#   Skipped (77) without Xvfb.
set -uo pipefail
runtime=$(cd "$1" && pwd)
out=$2
mode=$3
rm -rf "$out"
mkdir -p "$out"

fail() {
  echo "FAIL: $*"
  exit 1
}

# Nothing started here outlives the script.
PID=""
xpid=""
cleanup() {
  [ -n "$PID" ] && kill -KILL "$PID" 2>/dev/null
  [ -n "$xpid" ] && kill -KILL "$xpid" 2>/dev/null
  true
}
trap cleanup EXIT

# start <name> <program> [VAR=value...]: the program in the runtime folder
# with a fresh per-user folder $out/<name>/home; its pid in PID, its standard
# error in $out/<name>/stderr.
start() {
  local name=$1 program=$2
  shift 2
  mkdir -p "$out/$name/home"
  (cd "$runtime" && exec env "$@" VANTOREL_DATA_HOME="$out/$name/home" SDL_AUDIODRIVER=dummy "$program") \
    >"$out/$name/stdout" 2>"$out/$name/stderr" &
  PID=$!
}

# wait_exit <seconds>: the program's exit code, or 124 (killed) when it ran on.
wait_exit() {
  local limit=$(( $1 * 10 ))
  for _ in $(seq 1 "$limit"); do
    if ! kill -0 "$PID" 2>/dev/null; then
      wait "$PID"
      return $?
    fi
    sleep 0.1
  done
  kill -KILL "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  return 124
}

# wait_for <seconds> <command...>: true once the command succeeds.
wait_for() {
  local limit=$(( $1 * 10 ))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

logfile() { echo "$out/$1/home/VantorelQar/log.txt"; }
logged() { grep -qF -- "$2" "$(logfile "$1")" 2>/dev/null; }

# No sanitizer or runtime report on standard error.
clean_stderr() {
  if grep -E "runtime error|Sanitizer|SUMMARY:" "$out/$1/stderr"; then
    fail "$1: a sanitizer report (see $out/$1/stderr)"
  fi
}

# The processor time (user and system, in clock ticks) of a process.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# How often the process's main thread gave up the processor by itself.
sleeps() {
  awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"
}

case "$mode" in
nodisplay)
  for program in game cardset-editor; do
    start "$program" "./$program" -u DISPLAY -u WAYLAND_DISPLAY -u VANTOREL_HEADLESS -u VQ_TEST
    wait_exit 60; code=$?
    [ "$code" -ne 124 ] || fail "$program ran on without a display"
    [ "$code" -ne 0 ] || fail "$program ended with code 0 without a display"
    grep -q "cannot open its window" "$out/$program/stderr" || fail "$program: no message on standard error"
    grep -q "DISPLAY" "$out/$program/stderr" || fail "$program: the message does not name the missing DISPLAY"
    logged "$program" "cannot open its window" || fail "$program: no message in log.txt"
    logged "$program" "DISPLAY" || fail "$program: log.txt does not name the missing DISPLAY"
    clean_stderr "$program"
    echo "$program: code $code, $(grep -m1 "cannot open" "$out/$program/stderr")"
  done
  ;;
headless)
  # The game's own measure: frames counted on its clock while the menu sits
  # idle (about ten a second paced; thousands when it spins).
  start measure ./game -u DISPLAY VANTOREL_HEADLESS=1 VANTOREL_MEASURE=3
  wait_exit 120; code=$?
  [ "$code" -eq 0 ] || fail "the measured run ended with code $code"
  line=$(grep "^idle:" "$out/measure/stdout") || fail "no idle measure printed"
  echo "$line"
  rate=$(echo "$line" | awk '{ printf "%d", $2 / $5 }')
  [ "$rate" -le 100 ] || fail "headless, the idle game drew $rate frames a second"

  for program in game cardset-editor; do
    start "$program" "./$program" -u DISPLAY VANTOREL_HEADLESS=1
    if [ "$program" = game ]; then
      wait_for 120 logged "$program" "Random seed" || fail "the game did not start"
    else
      # The editor logs nothing when all is well: its settings folder tells it runs.
      wait_for 120 test -d "$out/$program/home/VantorelQar" || fail "the editor did not start"
    fi
    echo "$program: up after $SECONDS s"
    # Windows of two seconds until one shows the program settled: its main
    # thread went to sleep a few times a second (a paced idle loop sleeps ten
    # times; a spinning one never, however loaded the machine is), and it
    # used less than half a core (a load on the machine only lowers that).
    settled=""
    hz=$(getconf CLK_TCK)
    for _ in $(seq 1 15); do
      t0=$(date +%s%N); c0=$(cpu_ticks "$PID"); s0=$(sleeps "$PID")
      sleep 2  # the measurement's window, not a wait for work
      t1=$(date +%s%N); c1=$(cpu_ticks "$PID"); s1=$(sleeps "$PID")
      cpu_ms=$(( (c1 - c0) * 1000 / hz )); wall_ms=$(( (t1 - t0) / 1000000 )); slept=$(( s1 - s0 ))
      echo "$program: ${cpu_ms} ms of processor time and $slept sleeps of its main thread in ${wall_ms} ms"
      if [ $(( cpu_ms * 2 )) -lt "$wall_ms" ] && [ $(( slept * 1000 )) -ge $(( wall_ms * 3 )) ]; then
        settled=1
        break
      fi
    done
    [ -n "$settled" ] || fail "$program, headless, never settled to sleeping between frames"
    kill -TERM "$PID"
    wait_exit 60; code=$?
    [ "$code" -ne 124 ] || fail "$program ran on after SIGTERM"
    [ "$code" -eq 0 ] || fail "$program ended with code $code after SIGTERM (a window close ends with 0)"
    clean_stderr "$program"
    echo "$program: ended after $SECONDS s"
  done
  # The game left through its normal shut-down: the quit from the menu that
  # saves (or clears) the game, then the settings.
  logged game "Saved game data deleted" || fail "the game did not go through its quit at SIGTERM"
  [ -s "$out/game/home/VantorelQar/Settings.txt" ] || fail "the game did not save its settings at SIGTERM"
  ;;
lost)
  if ! command -v Xvfb >/dev/null 2>&1; then
    # Under CI nothing may be skipped for a missing tool.
    [ -n "${CI:-}" ] && fail "Xvfb not installed (CI is set, nothing may be skipped)"
    echo "Xvfb not installed: skipped"; exit 77
  fi
  for program in game cardset-editor; do
    # A private X server on a free display, told by the server itself; one
    # that reset when its last client left would drop a program connecting
    # meanwhile (-noreset).
    mkdir -p "$out/$program"
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$out/$program/display" 2>"$out/$program/xvfb.log" &
    xpid=$!
    wait_for 30 test -s "$out/$program/display" || fail "Xvfb did not start"
    display=":$(head -1 "$out/$program/display")"
    title="Vantorel Qar"
    [ "$program" = cardset-editor ] && title="Cardset Editor"
    start "$program" "./$program" -u VANTOREL_HEADLESS -u VQ_TEST DISPLAY="$display"
    shown() { DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\":"; }
    wait_for 120 shown || { kill "$xpid"; fail "$program: no window on $display"; }
    # Settled on its first screen (the game's log has its start line).
    [ "$program" = game ] && { wait_for 120 logged "$program" "Random seed" || fail "the game did not start"; }
    kill -KILL "$xpid"
    wait "$xpid" 2>/dev/null
    wait_exit 60; code=$?
    [ "$code" -ne 124 ] || fail "$program ran on after its display went"
    [ "$code" -eq 3 ] || fail "$program ended with code $code after its display went (3 expected)"
    grep -q "connection to the display was lost" "$out/$program/stderr" || fail "$program: no message on standard error"
    logged "$program" "connection to the display was lost" || fail "$program: the loss is not in log.txt"
    clean_stderr "$program"
    echo "$program: code $code after the display went"
  done
  [ -s "$out/game/home/VantorelQar/Settings.txt" ] || fail "the game did not save its settings when the display went"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "PASS"
