#!/usr/bin/env bash
# Every manual page renders without a single warning through man, at the width of a
# terminal and at a narrow one (where long words fail first), and through groff itself.
set -uo pipefail
pages=("$@")
[[ ${#pages[@]} -gt 0 ]] || { echo "no manual pages given"; exit 1; }
status=0
for page in "${pages[@]}"; do
  for width in 80 60; do
    warnings=$(MANWIDTH=$width man --warnings=w -l -E UTF-8 "$page" 2>&1 >/dev/null)
    if [[ -n "$warnings" ]]; then
      echo "$(basename "$page") at $width columns:"
      echo "$warnings"
      status=1
    fi
  done
  warnings=$(groff -ww -z -man "$page" 2>&1)
  if [[ -n "$warnings" ]]; then
    echo "$(basename "$page"), groff:"
    echo "$warnings"
    status=1
  fi
  # A page that renders to nothing is as broken as one that warns.
  if ! man -l -E UTF-8 "$page" 2>/dev/null | grep -q NAME; then
    echo "$(basename "$page"): no NAME section rendered"
    status=1
  fi
done
exit $status
