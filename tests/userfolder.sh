#!/usr/bin/env bash
# The per-user folder of the user who runs the tests, as the game would find
# it (VANTOREL_DATA_HOME, else XDG_DATA_HOME, else ~/.local/share, then
# VantorelQar/): recorded before the tests and compared after them.
#   userfolder.sh record <state file>
#   userfolder.sh check <state file>   fails, naming what changed, when the
#                                      folder is not as recorded
set -uo pipefail
mode=$1
state=$2
base=${VANTOREL_DATA_HOME:-${XDG_DATA_HOME:-${HOME:-}/.local/share}}
folder="${base%/}/VantorelQar"

# Every entry under the folder: kind, size, time of its last change, name,
# and for a file its bytes' digest; "absent" when there is no folder.
describe() {
  if [ ! -e "$folder" ] && [ ! -L "$folder" ]; then
    echo "absent: $folder"
    return
  fi
  echo "folder: $folder"
  find "$folder" -printf '%y %s %T@ %P\n' 2>&1 | LC_ALL=C sort
  find "$folder" -type f -exec md5sum {} + 2>&1 | LC_ALL=C sort
}

case "$mode" in
record)
  describe > "$state"
  echo "recorded $(head -1 "$state")"
  ;;
check)
  [ -f "$state" ] || { echo "FAIL: nothing was recorded in $state"; exit 1; }
  if ! diff "$state" <(describe); then
    echo "FAIL: a test changed the user's own folder $folder (lines < before, > after)"
    exit 1
  fi
  echo "unchanged: $(head -1 "$state")"
  ;;
*)
  echo "usage: userfolder.sh record|check <state file>"
  exit 2
  ;;
esac
