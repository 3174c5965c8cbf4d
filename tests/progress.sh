#!/usr/bin/env bash
# Usage: progress.sh PROGRAM
# The status line of a long record: on a terminal (a pseudo-terminal from
# script(1)), a record of several seconds shows its progress on standard
# error, three columns short of the terminal's width, and the line is erased
# before the answer, and when SIGINT or SIGTERM stops the program, which
# then dies by that signal. A short record shows none, and where standard
# error is not a terminal nothing at all is written there. The answer is the
# same either way.
set -u
prog=$1
source "$(dirname "$0")/support/expect.sh"

# 4 lists of n values in +-10^9: 4 x 48,000 takes seconds on one thread on
# any machine (3 s on a Zen 5), 4 x 64,000 more; 4 x 1,000 milliseconds. A
# sanitized build takes several times as long: shorter lists do there, still
# estimated at over a second, and the whole run of 4 x 48,000 is left out.
long=48000 longer=64000
sanitized=$(grep -qa __asan_init "$prog" && echo yes)
[ -n "$sanitized" ] && longer=40000
wide() {
  awk -v n="$1" 'BEGIN { srand(2); print 0, n, n, n, n
                         for (i = 0; i < 4 * n; i++) print int(rand() * 2e9) - 1e9 }' > "$tmp/$1"
}
[ -z "$sanitized" ] && wide $long
wide $longer
wide 1000

# The bytes written to the terminal, and each update as the screen shows it.
terminal() { sed '1d;$d' "$tmp/typescript"; }  # script(1) frames them with a line before and after
updates() { terminal | tr '\r' '\n' | sed 's/\x1b\[K//g' | grep -a '^quadcount: '; }

# A whole run, with and without a terminal: the same answer, nothing on a
# standard error that is not one, and at 200 columns the updates whole, the
# last erased before the answer. A sanitized build, which counts such a
# record for tens of seconds, leaves this to the plain one; the signals and
# the stream below show it the line and its erasing.
if [ -z "$sanitized" ]; then
  "$prog" < "$tmp/$long" > "$tmp/want" 2> "$tmp/err" || fail "status $? without a terminal"
  [ -s "$tmp/err" ] && fail "standard error not a terminal, yet written: $(head -c 200 "$tmp/err")"
  script -qec "stty cols 200; '$prog' --parallel=1 < '$tmp/$long' > '$tmp/got'" "$tmp/typescript" > /dev/null ||
    fail "status $? on a terminal"
  cmp -s "$tmp/got" "$tmp/want" || fail "the answer differs on a terminal"
  updates | grep -aq '^quadcount: record 1: .*% done, .* s elapsed, about .* s left$' ||
    fail "no whole status line at 200 columns: $(terminal | head -c 300 | od -c | head -5)"
  [ "$(terminal | tail -c 5 | od -An -c | tr -s ' ')" = " \r 033 [ K \n" ] ||
    fail "the status line is not erased at the end: $(terminal | tail -c 40 | od -c)"
fi

# stopped SIGNAL COLUMNS: 4 x 64,000 on a terminal that wide, stopped by the
# signal after 1.5 s (job control on, so that the shell leaves SIGINT to it):
# it dies by that signal, its updates fit, and the last is erased.
stopped() {
  local signal=$1 cols=$2 status longest
  script -qec "stty cols $cols; set -m; '$prog' --parallel=1 < '$tmp/$longer' > /dev/null & sleep 1.5; kill -$signal \$!; wait \$!; echo \" status \$?\"" \
    "$tmp/typescript" > /dev/null
  status=$(grep -ao ' status [0-9]*' "$tmp/typescript" | tail -n 1)
  [ "$status" = " status $((128 + $(kill -l "$signal")))" ] || fail "$signal: not ended by it but$status"
  updates > "$tmp/updates"
  [ -s "$tmp/updates" ] || fail "$signal at $cols columns: no status line"
  longest=$(awk '{ if (length > n) n = length } END { print n + 0 }' "$tmp/updates")
  [ "$longest" -le $((cols - 3)) ] || fail "$cols columns: an update of $longest characters"
  awk -v RS='quadcount: record' 'END { printf "%s", $0 }' "$tmp/typescript" | grep -aq $'\033\\[K\r\033\\[K' ||
    fail "$signal: the status line is not erased: $(tail -c 120 "$tmp/typescript" | od -c | tail -5)"
}
stopped INT 40
stopped TERM 60

# typed_ctrl_c COLUMNS: as a person sees it, in a real terminal (tmux) that
# wide with its echo on: Ctrl-C typed while the line shows leaves no trace
# of the line on the screen, and the shell sees the program die by SIGINT.
typed_ctrl_c() {
  local cols=$1 server="quadcount-test-$$" screen
  tmux -L "$server" -f /dev/null new-session -d -x "$cols" -y 12 "bash --norc --noprofile" || {
    fail "tmux did not start"; return; }
  for _ in $(seq 100); do tmux -L "$server" capture-pane -p | grep -q . && break; sleep 0.1; done  # the prompt
  tmux -L "$server" send-keys "'$prog' --parallel=1 < '$tmp/$longer' > /dev/null" Enter
  # the line at its longest: once it can say how much is done
  for _ in $(seq 100); do
    tmux -L "$server" capture-pane -p | grep -q 'quadcount: record 1: .*done' && break
    sleep 0.1
  done
  tmux -L "$server" capture-pane -p | grep -q 'quadcount: record 1: .*done' || fail "$cols columns: no status line in tmux"
  tmux -L "$server" send-keys C-c
  # Typed once the shell is back, as a person types after the prompt: keys
  # typed sooner are echoed by the terminal while the program still dies.
  for _ in $(seq 50); do
    tmux -L "$server" capture-pane -p | grep -v '^$' | tail -n 1 | grep -q '[#$] *$' && break
    sleep 0.1
  done
  tmux -L "$server" send-keys 'echo "status $?"' Enter
  for _ in $(seq 50); do
    tmux -L "$server" capture-pane -p | grep -q '^status ' && break
    sleep 0.1
  done
  screen=$(tmux -L "$server" capture-pane -p)
  tmux -L "$server" kill-server
  grep -q '^status 130$' <<< "$screen" || fail "$cols columns: Ctrl-C did not end it by SIGINT: $screen"
  grep -q 'quadcount: record' <<< "$screen" && fail "$cols columns: the status line is left after Ctrl-C:
$screen"
}
if command -v tmux > /dev/null; then
  typed_ctrl_c 40
  typed_ctrl_c 60
else
  echo "note: tmux (Debian's tmux) is not installed: Ctrl-C as typed is not tried"
fi

# A stream of records that takes seconds: past a second, one line with the
# records answered and the input read, erased at the end; none where the
# answers go to the terminal too.
# (400 records of 4 x 2,000 take 3 s on one thread on a Zen 5; a sanitized
# build takes several times as long on a fifth of them.)
records=400
[ -n "$sanitized" ] && records=80
awk -v records=$records 'BEGIN { srand(9); for (r = 0; r < records; r++) { print 0, 2000, 2000, 2000, 2000
             for (i = 0; i < 8000; i++) print int(rand() * 2e9) - 1e9 } }' > "$tmp/stream"
"$prog" < "$tmp/stream" > "$tmp/want"
script -qec "stty cols 200; '$prog' --parallel=1 < '$tmp/stream' > '$tmp/got'" "$tmp/typescript" > /dev/null
cmp -s "$tmp/got" "$tmp/want" || fail "a stream's answers differ on a terminal"
updates | grep -aq '^quadcount: [0-9]* records answered, [0-9.]* [KM]iB read in [0-9.]* s$' ||
  fail "no status line for a stream: $(updates | tail -n 2)"
[ "$(terminal | tail -c 5 | od -An -c | tr -s ' ')" = " \r 033 [ K \n" ] ||
  fail "a stream's status line is not erased at the end: $(terminal | tail -c 40 | od -c)"
script -qec "'$prog' --parallel=1 < '$tmp/stream'" "$tmp/typescript" > /dev/null
terminal | grep -aq 'records answered' && fail "a stream's status line among answers on the terminal"

# A short record: no status line, even on a terminal.
script -qec "'$prog' < '$tmp/1000' > /dev/null" "$tmp/typescript" > /dev/null
terminal | grep -aq 'quadcount: ' && fail "a status line for a short record: $(terminal | head -c 200)"

[ $failures -eq 0 ] && echo "status line on a terminal for a long record only, fits its width, erased at the end and on signals"
[ $failures -eq 0 ]
