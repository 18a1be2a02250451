#!/usr/bin/env bash
# Installs the build into a scratch /usr and checks what a desktop finds there: the desktop entry, the
# AppStream metainfo and the manual page pass their validators, name each other, the installed executable and
# icon, carry the project's version, and the manual page holds every message the shell can show.
# Run by ctest with the build folder, the source folder, the version and the application id.
set -euo pipefail
build=$1
source=$2
version=$3
appId=$4

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

desktop=$prefix/share/applications/$appId.desktop
metainfo=$prefix/share/metainfo/$appId.metainfo.xml
manual=$prefix/share/man/man6/ploven.6.gz
for file in "$prefix/bin/ploven" "$desktop" "$metainfo" "$manual"; do
  [ -f "$file" ] || fail "${file#"$prefix"/} is not installed"
done
[ $status -eq 0 ] || exit $status

desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo does not validate"
# The metainfo against what lies beside it: its desktop entry and icon.
appstreamcli validate-tree --no-net "$root" || fail "the installed tree does not validate"

# The desktop entry starts the installed executable and shows an installed icon at every size a panel asks for.
entryKey() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
exec=$(entryKey Exec)
[ "$exec" = ploven ] || fail "the desktop entry runs '$exec', not ploven"
# Each action starts the same program with options that it takes: with --help after them it stops at the
# first that it refuses, with status 2, and otherwise prints the help.
mapfile -t actions < <(entryKey Actions | tr ';' '\n' | sed '/^$/d')
[ ${#actions[@]} -gt 0 ] || fail "the desktop entry offers no action against the computer"
for action in "${actions[@]}"; do
  actionExec=$(sed -n "/^\[Desktop Action $action\]/,/^\[/s/^Exec=//p" "$desktop")
  read -r -a words <<<"$actionExec"
  if [ "${words[0]:-}" != ploven ] || [ ${#words[@]} -lt 2 ]; then
    fail "the action $action runs '$actionExec', not ploven with options"
  elif ! "$prefix/bin/ploven" "${words[@]:1}" --help >/dev/null; then
    fail "the action $action's options '${words[*]:1}' are refused"
  fi
done
icon=$(entryKey Icon)
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
  if [ ! -f "$png" ]; then
    fail "no $size pixel icon named $icon"
  elif [ "$(identify -format '%wx%h' "$png")" != "${size}x$size" ]; then
    fail "the $size pixel icon is $(identify -format '%wx%h' "$png")"
  fi
done
grep -q "<launchable type=\"desktop-id\">$appId.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $appId.desktop"
grep -q "<icon type=\"stock\">$icon</icon>" "$metainfo" || fail "the metainfo does not show the icon $icon"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null) || fail "man cannot render the page"
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manual" 2>/dev/null)
grep -q "Ploven $version" <<<"$page" || fail "the manual page does not name version $version"
# Every message the shell shows, each of its lines as the page has it.
mapfile -t messages < <(grep -rhoE 'showErrorMessage\("[^"]+"\)' "$source/shell" | sed -E 's/^showErrorMessage\("(.*)"\)$/\1/' | sort -u)
[ ${#messages[@]} -gt 0 ] || fail "no message found in the shell's sources"
for message in "${messages[@]}"; do
  while IFS= read -r line; do
    grep -qF -- "$line" <<<"$page" || fail "the manual page lacks the message line \"$line\""
  done < <(printf '%b\n' "$message")
done
for key in Space Left Right Escape SIGUSR1; do
  grep -qw -- "$key" <<<"$page" || fail "the manual page does not mention $key"
done
exit $status
