#!/usr/bin/env bash
# Usage: layers.sh SOURCE_DIR
# quadcount's layers include only downward: the program (quadcount/), then
# plan/, methods/, sort/ and base/. The folders below name none above them,
# and every include across folders names its folder from the tree's root.
set -u
root=$1
failures=0
layers=(quadcount quadcount/plan quadcount/methods quadcount/sort quadcount/base)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }
cd "$root" || exit 1
for f in $(find quadcount -name '*.cpp' -o -name '*.hpp' -o -name '*.inc' | sort); do
  from=$(rank "$(dirname "$f")")
  while read -r inc; do
    if [[ $inc != */* ]]; then
      [ -e "$(dirname "$f")/$inc" ] || { echo "FAIL $f includes \"$inc\", not in its folder: name the folder"; failures=$((failures + 1)); }
      continue
    fi
    [[ $inc == quadcount/* ]] || continue
    to=$(rank "$(dirname "$inc")")
    if [ "$to" -lt "$from" ]; then
      echo "FAIL $f (${layers[$from]}) includes $inc, a layer above it"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$f")
done
[ $failures -eq 0 ] && echo "quadcount's layers include only downward"
[ $failures -eq 0 ]
