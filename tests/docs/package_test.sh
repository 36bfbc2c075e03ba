#!/usr/bin/env bash
# What a sysop gets from an install: the commands, their manual pages, the documents
# and the examples, each usable from the prefix (the pages render, every command
# answers --help and --version, the sample drop files are read by the installed
# bridge, the serve script and the units name this install, the README names the
# installed commands, the player tool mends a player file); then the same files in
# the package, which dpkg installs and lintian passes, its copyright naming every
# library it depends on and its description and changelog the league.
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
files=(
  bin/dicey bin/pcbsetup bin/dicey-launch bin/dicey-console bin/dicey-players
  share/man/man6/dicey.6.gz share/man/man8/dicey-launch.8.gz share/man/man1/pcbsetup.1.gz
  share/man/man1/dicey-console.1.gz share/man/man8/dicey-players.8.gz
  bin/dicey-stats share/man/man8/dicey-stats.8.gz
  share/doc/dicey/copyright share/doc/dicey/changelog.gz share/doc/dicey/README.md
  share/doc/dicey/examples/serve share/doc/dicey/examples/dicey.socket
  share/doc/dicey/examples/dicey@.service share/doc/dicey/examples/DOOR32.SYS
  share/doc/dicey/examples/DOOR.SYS share/doc/dicey/examples/DORINFO1.DEF
)
[[ -x "$prefix/bin/dicey-league" ]] && files+=(share/man/man8/dicey-league.8.gz
  share/doc/dicey/league/dicey-league.service share/doc/dicey/league/dicey-league.timer)
for f in "${files[@]}"; do
  [[ -s "$prefix/$f" ]] || fail "not installed: $f"
done

# Every command has its page, and each renders from the prefix without a warning.
for command in "$prefix"/bin/*; do
  name=$(basename "$command")
  page=$(find "$prefix/share/man" -name "$name.[168].gz")
  [[ -n "$page" ]] || fail "no manual page for $name"
  warnings=$(MANWIDTH=80 man --warnings=w -l -E UTF-8 "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$page: $warnings"
done

# Every command answers its standard options, with nothing else done.
answers_options() {
  for command in "$1"/*; do
    help=$("$command" --help) || fail "$command --help failed"
    grep -q "usage" <<<"$help" || fail "$command --help shows no usage"
    version=$("$command" --version) || fail "$command --version failed"
    grep -qx "$(basename "$command") (DICEY) .*" <<<"$version" || fail "$command --version: $version"
  done
}
answers_options "$prefix/bin"

# Beside an install the README names the installed commands, not the build folder's.
if grep -nE '(^|[^[:alnum:]_./-])(\.\./)?build/(dicey|pcbsetup)([^_[:alnum:]]|$)' \
  "$prefix/share/doc/dicey/README.md"; then
  fail "the installed README names commands in build/"
fi

examples="$prefix/share/doc/dicey/examples"
# Every example names this install's own folders, never another prefix's.
if grep -rn "/usr/local/" "$examples" "$prefix/share/doc/dicey/league"; then
  fail "an example names /usr/local, not the install's $prefix"
fi
grep -q "$examples/serve" "$examples/dicey@.service" || fail "the service does not name the installed serve"
gzip -t "$prefix/share/doc/dicey/changelog.gz"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\{0,1\}\([^")]*\)"\{0,1\})$/\1/p' "$build/CPackConfig.cmake")
head -1 < <(gzip -dc "$prefix/share/doc/dicey/changelog.gz") | grep -qx "dicey ($version) [a-z]*; urgency=[a-z]*" ||
  fail "the changelog's first line is not a Debian entry for version $version"
for f in DOOR32.SYS DOOR.SYS DORINFO1.DEF; do
  "$prefix/bin/pcbsetup" --from "$examples/$f" --dir "$scratch/$f" >/dev/null || fail "sample $f is not read"
done
sh -n "$examples/serve"
[[ -x "$examples/serve" ]] || fail "serve is not executable"
grep -q "^exec $prefix/bin/dicey-launch " "$examples/serve" || fail "serve does not run the installed launcher"
# The league's service runs the tool of this install, every line of it.
if [[ -x "$prefix/bin/dicey-league" ]]; then
  unit="$prefix/share/doc/dicey/league/dicey-league.service"
  if grep "^ExecStart=" "$unit" | grep -qv "^ExecStart=-\?$prefix/bin/dicey-league "; then
    fail "the league's service does not run $prefix/bin/dicey-league"
  fi
fi
grep -qx "Accept=yes" "$examples/dicey.socket" || fail "the socket unit does not accept per connection"
grep -qx "StandardInput=socket" "$examples/dicey@.service" || fail "the service does not take the connection"
# systemd's own reading of the units, the service pointed at the installed serve script.
if command -v systemd-analyze >/dev/null; then
  mkdir "$scratch/units"
  cp "$examples/dicey.socket" "$scratch/units/"
  sed "s|^ExecStart=.*|ExecStart=$examples/serve|" "$examples/dicey@.service" >"$scratch/units/dicey@.service"
  (cd "$scratch/units" && systemd-analyze verify --man=no ./dicey.socket ./dicey@.service) ||
    fail "systemd finds fault with the example units"
fi

# The player tool from the prefix, on a home made by the installed launcher.
home="$scratch/home"
"$prefix/bin/dicey-launch" --init "$home" >/dev/null
printf 'JOHN Doe                 \000\200\073\10512-24-2026      ' >"$home/PLAYERS.DAT"
"$prefix/bin/dicey-players" --home "$home" set "JOHN DOE" 42 >/dev/null
"$prefix/bin/dicey-players" --home "$home" list --json | grep -q '"name": "JOHN Doe", "wallet": 42,' ||
  fail "the installed player tool did not set the wallet"
grep -q "JOHN Doe" "$home/hicard.scr" || fail "no high rollers screen after a change"

# The package holds the same files under /usr.
if command -v dpkg-deb >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log"
    fail "cpack failed"
  }
  contents=$(dpkg-deb -c "$scratch"/package/dicey_*.deb)
  for f in "${files[@]}"; do
    grep -q " \./usr/$f\$" <<<"$contents" || fail "not in the package: /usr/$f"
  done
  dpkg-deb -x "$scratch"/package/dicey_*.deb "$scratch/unpacked"
  grep -q "^exec /usr/bin/dicey-launch " "$scratch/unpacked/usr/share/doc/dicey/examples/serve" ||
    fail "the packaged serve does not run /usr/bin/dicey-launch"
  league_unit="$scratch/unpacked/usr/share/doc/dicey/league/dicey-league.service"
  if [[ -f "$league_unit" ]] && grep "^ExecStart=" "$league_unit" | grep -qv "^ExecStart=-\?/usr/bin/dicey-league "; then
    fail "the packaged league service does not run /usr/bin/dicey-league"
  fi
  # The packaged commands run as they are: a home from the package's screens, a player mended.
  packaged="$scratch/unpacked/usr/bin"
  "$packaged/dicey-launch" --init "$scratch/package-home" >/dev/null
  [[ -s "$scratch/package-home/OPENSCR." ]] || fail "the packaged launcher made no home"
  cp "$home/PLAYERS.DAT" "$scratch/package-home/"
  "$packaged/dicey-players" --home "$scratch/package-home" set "JOHN DOE" 7 >/dev/null
  "$packaged/dicey-players" --home "$scratch/package-home" list --json | grep -q '"name": "JOHN Doe", "wallet": 7,' ||
    fail "the packaged player tool did not set the wallet"
  maintainer=$(dpkg-deb -f "$scratch"/package/dicey_*.deb Maintainer)
  tail -1 < <(gzip -dc "$scratch/unpacked/usr/share/doc/dicey/changelog.gz") | grep -qF -- "-- $maintainer  " ||
    fail "the changelog is not signed by the package's maintainer, $maintainer"
  # The copyright names every library the package depends on, and says where the
  # licence stands; the description and the changelog tell of the league.
  deb=$(echo "$scratch"/package/dicey_*.deb)
  copyright="$scratch/unpacked/usr/share/doc/dicey/copyright"
  for library in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g'); do
    # A sanitized build's package needs the sanitizers' runtimes; no shipped one does.
    [[ $library == libasan* || $library == libubsan* ]] && continue
    grep -qF "/usr/share/doc/$library/copyright" "$copyright" || fail "the copyright does not name $library"
  done
  grep -q "^Licence: " "$copyright" || fail "the copyright does not say where the licence stands"
  dpkg-deb -f "$deb" Description | grep -q "League" || fail "the package's description does not tell of the league"
  gzip -dc "$scratch/unpacked/usr/share/doc/dicey/changelog.gz" | grep -q "dicey-league" ||
    fail "the changelog does not tell of the league"
  # Installed by dpkg into a root of its own, the commands run as installed.
  root="$scratch/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 || {
    cat "$scratch/dpkg.log"
    fail "dpkg could not install the package"
  }
  answers_options "$root/usr/bin"
  # Debian's own checks: an error fails, a warning is shown for the maintainer to judge.
  if command -v lintian >/dev/null; then
    findings=$(lintian --tag-display-limit 0 "$scratch"/package/dicey_*.deb 2>&1 | grep -E '^[EW]: ' || true)
    [[ -z "$findings" ]] || echo "$findings"
    if grep -q '^E: ' <<<"$findings"; then fail "lintian finds errors in the package"; fi
  fi
fi
echo "installed, documented and packaged"
