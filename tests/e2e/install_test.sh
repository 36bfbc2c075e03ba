#!/usr/bin/env bash
# Installs the build into a scratch prefix, makes a home folder from the installed
# screens (twice: an edited screen survives), and plays one visit from the prefix with
# the caller on the standard streams.
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/dicey bin/pcbsetup bin/dicey-launch share/dicey/OPENSCR. share/dicey/DICEY.HLP share/dicey/DICEY.INF; do
  [[ -e "$prefix/$f" ]] || { echo "not installed: $f"; exit 1; }
done

home="$scratch/home"
"$prefix/bin/dicey-launch" --init "$home" >/dev/null
cmp "$prefix/share/dicey/DICEY.HLP" "$home/DICEY.HLP"
echo "edited by the sysop" >"$home/DICEY.HLP"
"$prefix/bin/dicey-launch" --init "$home" >/dev/null
[[ "$(cat "$home/DICEY.HLP")" == "edited by the sysop" ]] || { echo "--init overwrote an edited screen"; exit 1; }

printf '2\r\n7\r\n38400\r\nTest BBS\r\n1\r\nIna Stall\r\n\r\n20\r\n30\r\n1\r\n1\r\n' >"$scratch/door32.sys"
# The caller quits at once and stays on the line while the door says goodbye.
status=0
{ printf 'q\r'; sleep 6; } | "$prefix/bin/dicey-launch" --home "$home" --stdio "$scratch/DOOR32.SYS" \
  >"$scratch/caller.out" 2>"$scratch/errors" || status=$?
[[ $status -eq 0 ]] || { echo "the launch ended with $status"; cat "$scratch/errors"; exit 1; }
grep -q "Leaving The DICEY table" "$scratch/caller.out" || { echo "no leaving line"; exit 1; }
[[ "$(head -c 9 "$home/PLAYERS.DAT")" == "INA Stall" ]] || { echo "no account saved"; exit 1; }
echo "installed and played"
