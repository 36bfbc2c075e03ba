#!/usr/bin/env bash
# The layer check passes on the build and the sources as they are, and fails, naming the
# fault, on each kind of fault planted into a copy of the build's graph or the sources.
# Usage: check_layers_test.sh CHECK_LAYERS BUILD_DIR SOURCE_DIR
set -euo pipefail
check=$1
build=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "${CMAKE:-cmake}" --graphviz="$work/graph.dot" "$build" >"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log"
  exit 1
fi
if ! out=$(sh "$check" --graph "$work/graph.dot" "$source"); then
  echo "the build as it is fails the check:"
  echo "$out"
  exit 1
fi

failed=0
# expect_failure WHAT EXPECTED GRAPH SOURCE
expect_failure() {
  local out
  if out=$(sh "$check" --graph "$3" "$4"); then
    echo "FAILED: $1 passed the check"
    failed=1
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "FAILED: $1 was refused without \"$2\":"
    echo "$out"
    failed=1
  fi
}
# plant WHAT EXPECTED FROM FROM_SHAPE TO TO_SHAPE: the graph with one more link.
plant() {
  sed '$d' "$work/graph.dot" >"$work/planted.dot"
  cat >>"$work/planted.dot" <<DOT
    "planted_from" [ label = "$3", shape = $4 ];
    "planted_to" [ label = "$5", shape = $6 ];
    "planted_from" -> "planted_to" [ style = dotted ] // $3 -> $5
}
DOT
  expect_failure "$1" "$2" "$work/planted.dot" "$source"
}

plant "the terminal linking the console" "term links platform_console" term octagon platform_console octagon
plant "the player file linking curses" "accounts links curses" \
  accounts octagon /usr/lib/x86_64-linux-gnu/libncursesw.so septagon
plant "a tool reaching curses" "dicey-players links curses: dicey-players -> accounts -> " \
  accounts octagon /usr/lib/x86_64-linux-gnu/libncursesw.so septagon
plant "the launcher reaching the console" "dicey-launch links curses: dicey-launch -> platform_console" \
  dicey-launch egg platform_console octagon
plant "a link upwards" "platform_os links door, which is not below it" platform_os octagon door octagon
plant "a cycle" "table links history, which is not below it" table octagon history octagon
plant "a library with no layer" "planted has no layer" planted octagon platform_os octagon

# A header of a library above, included where the link would not show it.
mkdir "$work/tree"
cp -R "$source/src" "$source/tools" "$work/tree/"
printf '#include "term/terminal.h"\n' >>"$work/tree/src/accounts/player_record.h"
expect_failure "the player file including the terminal" "accounts must not include term:" \
  "$work/graph.dot" "$work/tree"

exit $failed
