#!/usr/bin/env bash
# The README shows the installed examples: the guest drop file, the serve script and the
# two systemd units of the plain-service recipe, and the league's binkd.cfg of a member
# and of the hub, appear there line for line (indented as code, the files' own comments
# left out), so a sysop who copies either gets the same.
set -uo pipefail
readme="$1"
examples="$2"
text=$(<"$readme")
status=0
for f in DOOR32.SYS serve dicey.socket dicey@.service league/binkd-member.cfg league/binkd-hub.cfg; do
  # Comments other than the first line's interpreter, and the CRs of a DOS file, go.
  block=$(sed -e 's/\r$//' -e '1{/^#!/b}' -e '/^#/d' -e 's/^\(.\)/    \1/' "$examples/$f")
  if [[ "$text" != *"$block"* ]]; then
    echo "README does not show examples/$f as it is:"
    echo "$block"
    status=1
  fi
done
exit $status
