#!/usr/bin/env bash
# Usage: completion.sh COMPLETION_FILE
# The bash completion as a person meets it: typed into a real bash in tmux
# (Tab, then the line as the screen shows it), and its function called with
# the words bash hands it. Exit 77 (skipped) where tmux is missing.
set -u
file=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "$0")/support/expect.sh"
command -v tmux > /dev/null || { echo "skipped: tmux (Debian's tmux) is not installed"; exit 77; }

# The words bash hands the function, the last being completed: its replies.
source "$file"
replies() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _numfilters "$1" 2> /dev/null
  echo "${COMPREPLY[*]}"
}
check() {  # WANT WORD...
  local want=$1 got
  shift
  got=$(replies "$@")
  [ "$got" = "$want" ] || fail "completing '$*': '$got', want '$want'"
}
check "ignore warn fail abort" sumplus --invalid =
check "ignore warn fail abort" sumplus --invalid = ""
check "warn" summinus --invalid = w
check "warn" summinus --invalid=w
check "fail" quadcount 5 --invalid=f
check "1/" quadcount --part = ""
check "3/" quadcount --part = 3
check "" quadcount --part = 3/
check "1 $(nproc)" quadcount --parallel = ""
check "--parallel= --part=" quadcount --pa
check "--debug" quadcount --de
check "--help" sumplus --h
check "" sumplus --parallel=
check "" sumplus "<" ""
check "" quadcount --sum ""

# Typed: each line, Tab, and the line as the screen then shows it.
cd "$tmp" || exit 1
touch numbers.txt part.1
server="numfilters-completion-$$"
tmux -L "$server" -f /dev/null new-session -d -x 100 -y 20 "bash --norc --noprofile" || fail "tmux did not start"
trap 'tmux -L "$server" kill-server 2> /dev/null; rm -rf "$tmp"' EXIT
# Each key once the shell shows it is ready, however long a loaded machine
# takes: the first prompt, then the cleared screen with the new one.
for _ in $(seq 100); do tmux -L "$server" capture-pane -p | grep -q . && break; sleep 0.1; done
tmux -L "$server" send-keys "PS1='$ '; source '$file'; clear" Enter
for _ in $(seq 100); do [ "$(tmux -L "$server" capture-pane -p | grep -v '^$')" = '$' ] && break; sleep 0.1; done
typed() {  # WANT KEYS...: the last line of the screen after the keys and an X
  local want=$1 line   # (the screen drops a line's trailing spaces, not the X after them)
  shift
  tmux -L "$server" send-keys "$@"
  # The X once the completion shows, however long a loaded machine takes.
  local before=${want%X}
  before=${before%"${before##*[! ]}"}
  for _ in $(seq 50); do
    [ "$(tmux -L "$server" capture-pane -p | grep -v '^$' | tail -n 1)" = "$before" ] && break
    sleep 0.1
  done
  tmux -L "$server" send-keys X
  for _ in $(seq 30); do
    line=$(tmux -L "$server" capture-pane -p | grep -v '^$' | tail -n 1)
    [ "$line" = "$want" ] && break
    sleep 0.1
  done
  [ "$line" = "$want" ] || fail "typing $*: the line shows '$line', want '$want'"
  tmux -L "$server" send-keys C-u
}
typed '$ sumplus --invalid=X' 'sumplus --inv' Tab
typed '$ sumplus --invalid=warn X' 'sumplus --invalid=w' Tab
typed '$ summinus --invalid=abort X' 'summinus --invalid=' Tab 'a' Tab
typed '$ quadcount --part=1/X' 'quadcount --part=' Tab
typed '$ sumplus < numbers.txt X' 'sumplus < numb' Tab
typed '$ quadcount > numbers.txt X' 'quadcount > numb' Tab
typed '$ quadcount --sum part.1 X' 'quadcount --sum pa' Tab
typed '$ summinus --help X' 'summinus --he' Tab

[ $failures -eq 0 ] && echo "completion: option values, hints and file names, as typed"
[ $failures -eq 0 ]
