#!/usr/bin/env bash
# The bash completion, loaded in bash as bash-completion loads it: the options, the
# values of --charset and --month, directories for --csv, names after --.
#   completion_test.sh <the completion file>
set -euo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir logs text && touch CALLERS.LOG
# shellcheck source=/dev/null
source "$completion"
[ "$(complete -p talvor)" = "complete -o filenames -F _talvor talvor" ] || { echo "talvor is not completed by _talvor" >&2; exit 1; }

# Completes the words as typed, the last being the one under the cursor; the replies one
# a line, in order (names in the directory's order, sorted here).
completed() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _talvor
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}"; fi
}
failed=0
expect() {
  local want=$1; shift
  local got
  got=$(completed "$@")
  if [ "${sorted:-}" ]; then got=$(sort <<<"$got"); fi
  if [ "$got" != "$want" ]; then
    printf 'completing %s: got [%s], want [%s]\n' "$*" "${got//$'\n'/ }" "${want//$'\n'/ }" >&2
    failed=1
  fi
}
expect "--charset" talvor --cha
expect $'--check\n--charset' talvor --ch
expect $'utf-8\ncp437\nascii' talvor --charset ''
expect "cp437" talvor --charset c
expect "cp437" talvor --charset = c
expect $'utf-8\ncp437\nascii' talvor --charset =
expect "--keep-if-no-call" talvor logs --keep
expect "--anonymous" talvor logs --an
expect $'--html\n--history\n--history-accept\n--history-wal\n--history-wait\n--help' talvor --h
expect $'--history-accept\n--history-wal\n--history-wait' talvor --history-
expect $'this\nlast\n'"$(date +%Y-%m)" talvor --month ''
expect $'today\nyesterday' talvor logs --until ''
expect "" talvor --threads ''
sorted=1
expect $'logs\ntext' talvor --csv ''
expect $'CALLERS.LOG\nlogs\ntext' talvor ''  # the log: a file or a directory
expect $'CALLERS.LOG\nlogs\ntext' talvor --json ''
sorted=
expect "CALLERS.LOG" talvor logs C
expect "" talvor -- -

# The same through readline, as a user types it: Tab in an interactive bash on a
# terminal of its own (a private tmux server), where tmux is installed.
if command -v tmux >/dev/null; then
  server=talvor-completion-$$
  tmux_() { tmux -L "$server" -f /dev/null "$@"; }
  trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
  printf 'PS1="$ "\nsource %q\n' "$completion" >rc
  tmux_ new-session -d -x 80 -y 12 "bash --noprofile --rcfile rc -i"
  # Waits until the pane's last prompt line is $1 (10 s at most).
  shows() {
    local i
    for ((i = 0; i < 200; i++)); do
      if tmux_ capture-pane -p | grep -qxF -- "$1"; then return 0; fi
      sleep 0.05
    done
    printf 'the terminal does not show [%s]:\n%s\n' "$1" "$(tmux_ capture-pane -p)" >&2
    failed=1
  }
  shows '$'
  tmux_ send-keys 'talvor --cha' Tab
  shows '$ talvor --charset'
  tmux_ send-keys Tab Tab
  shows 'ascii  cp437  utf-8'
  tmux_ send-keys C-u 'talvor --charset c' Tab
  shows '$ talvor --charset cp437'
else
  echo "tmux is not installed: completion through readline not tried"
fi
exit "$failed"
