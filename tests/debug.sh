#!/usr/bin/env bash
# Usage: debug.sh QUADCOUNT
# quadcount --debug: one line on standard error after each record, in input
# order, naming how it was counted; standard output as without it. The
# chooser's intent, as a user reads it: wide values by slices, narrow ones
# by a histogram, a lopsided record by a lookup from its short side; a part
# names the record's share or whose turn it is.
set -u
prog=$1
source "$(dirname "$0")/support/expect.sh"

awk 'BEGIN { srand(39)
  print 0, 6000, 6000, 6000, 6000; for (i = 0; i < 24000; i++) print int(rand() * 2e9) - 1e9
  print 1900, 2000, 2000, 2000, 2000; for (i = 0; i < 8000; i++) print int(rand() * 1000)
  print 0, 1, 1, 20000, 20000; for (i = 0; i < 40002; i++) print int(rand() * 2e9) - 1e9
  for (r = 0; r < 5; r++) { print 500, 5, 5, 5, 5; for (i = 0; i < 20; i++) print int(rand() * 400) }
  print 3, 2, 0, 1, 1, 1, 1, 1
  print 0, 0, 0, 0, 0 }' > "$tmp/records"
"$prog" < "$tmp/records" > "$tmp/want"

"$prog" --debug < "$tmp/records" > "$tmp/out" 2> "$tmp/err" || fail "--debug: status $?"
cmp -s "$tmp/out" "$tmp/want" || fail "--debug changed the answers"
[ "$(wc -l < "$tmp/err")" = 9 ] || fail "--debug: $(wc -l < "$tmp/err") lines for 9 records"
seen=$(sed -n 's/^quadcount: record \([0-9]*\): .*/\1/p' "$tmp/err" | tr '\n' ' ')
[ "$seen" = "1 2 3 4 5 6 7 8 9 " ] || fail "--debug: records told as $seen"
line() { sed -n "${1}p" "$tmp/err"; }
plan='[0-9.]+ [num]?s, [0-9]+ threads?, memory [0-9.]+ [KMG]iB(, slice [0-9]+)?'
line 1 | grep -Eq "^quadcount: record 1: slices, estimated $plan, whole: took [0-9.]+ [num]?s$" ||
  fail "wide values: $(line 1)"
line 2 | grep -Eq "^quadcount: record 2: histogram(s|_heads|_tails), estimated $plan, whole: took " ||
  fail "narrow values: $(line 2)"
line 3 | grep -Eq "^quadcount: record 3: by_heads, estimated $plan, whole: took " || fail "lopsided: $(line 3)"
line 9 | grep -Eq "^quadcount: record 9: a list is empty: 0$" || fail "an empty list: $(line 9)"

# Parts: the long record split, every short one whole by the part whose turn
# it is (record number mod N, plus 1), the others reading past it.
for k in 1 2 3; do
  "$prog" --debug --part=$k/3 < "$tmp/records" > /dev/null 2> "$tmp/err" || fail "part $k: status $?"
  line 1 | grep -Eq "^quadcount: record 1: slices, estimated $plan, share $k/3: took " || fail "part $k: $(line 1)"
  for r in 4 5 6 7 8; do
    turn=$((r % 3 + 1))
    if [ $turn = $k ]; then want="^quadcount: record $r: [a-z_]+, estimated $plan, whole by part $k/3: took "
    else want="^quadcount: record $r: whole by part $turn/3: 0 here"; fi
    line $r | grep -Eq "$want" || fail "part $k, record $r: $(line $r)"
  done
done

# A flag takes no value.
"$prog" --debug=1 1 > "$tmp/out" 2> "$tmp/err" < /dev/null; echo $? > "$tmp/status"
expect "--debug=1" 2 "quadcount: option '--debug' takes no value (see quadcount --help)"

done_
