#!/usr/bin/env bash
# Usage: design.sh SOURCE_DIR
# docs/DESIGN.md names every product file, and everything it names is
# there: each file of the programs' folders appears by its name, or as
# NAME.* for a header and its source; each name it puts in backticks (a
# file or folder, a function, a type, a constant) is a path in the tree or
# a word of a file outside docs/. Commands and options (with a space, '='
# or a leading '-') are not looked for.
set -u
root=$1
failures=0
for f in $(cd "$root" && find io machine tokens quadcount sumplus summinus -type f ! -name CMakeLists.txt | sort); do
  base=${f##*/}
  grep -qF -e "$base" -e "${base%.*}.*" "$root/docs/DESIGN.md" || { echo "FAIL docs/DESIGN.md does not name $f"; failures=$((failures + 1)); }
done

while IFS= read -r name; do
  case $name in *' '* | *'='* | -* | '') continue ;; esac
  path=${name%/}
  # A path, as written or below a folder of the tree (NAME.* for a header
  # and its source).
  (cd "$root" && compgen -G "$path" > /dev/null) && continue
  [[ $path == */* || $path == *.* ]] && (cd "$root" && shopt -s globstar && compgen -G "**/$path" > /dev/null) && continue
  # A qualified name (io::filter_main, Tuning::sort_path): each of its words.
  words=${path%()}
  words=${words%%<*}
  missing=0
  for word in ${words//::/ }; do
    grep -rqwF --exclude-dir=docs --exclude-dir='build*' --exclude-dir=out --exclude-dir=.git -e "$word" "$root" ||
      missing=1
  done
  [ $missing = 0 ] && continue
  echo "FAIL docs/DESIGN.md names \`$name\`, which is nowhere in the tree"
  failures=$((failures + 1))
done < <(grep -o '`[^`]*`' "$root/docs/DESIGN.md" | tr -d '`' | sort -u)

# Every section of docs/PERFORMANCE.md that a comment points to is there
# (a reference may run over lines of a comment).
while IFS=: read -r file section; do
  grep -qxF "## $section" "$root/docs/PERFORMANCE.md" ||
    { echo "FAIL $file points to docs/PERFORMANCE.md, \"$section\", which has no such section"; failures=$((failures + 1)); }
done < <(cd "$root" && find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.hpp' -o -name '*.inc' -o -name CMakeLists.txt \) -print |
         xargs perl -0777 -ne 'while (/PERFORMANCE\.md,\s*(?:\/\/\s*)?"((?:[^"\/]|\/(?!\/))*(?:\s*\/\/\s*(?:[^"\/]|\/(?!\/))*)*)"/g) {
           (my $s = $1) =~ s/\s*\/\/\s*/ /g; print "$ARGV:$s\n" }')

[ $failures -eq 0 ] && echo "docs/DESIGN.md names every product file, and only what is in the tree"
[ $failures -eq 0 ]
