#!/usr/bin/env bash
# Fails when the README and docs/ name what the tree does not have, or the README leaves out what it has:
# every script named exists and every script in scripts/ is named in the README; every preset named exists
# and every preset of CMakePresets.json is named in the README; every build folder named is a preset's or one
# that a script makes; every relative link leads to a file. Names each fault.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
docs=(README.md docs/*.md)
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Each distinct match of the pattern in the files, one a line.
named() {
  local pattern=$1
  shift
  grep -ohE "$pattern" "$@" | LC_ALL=C sort -u
}

for script in $(named 'scripts/[a-z][a-z0-9.-]*[a-z0-9]' "${docs[@]}"); do
  [ -f "$script" ] || fail "$script is named but does not exist"
done
readmeScripts=$(named 'scripts/[a-z][a-z0-9.-]*[a-z0-9]' README.md)
for script in scripts/*; do
  grep -qxF "$script" <<<"$readmeScripts" || fail "$script is not named in README.md"
done

presetFiles=(CMakePresets.json tests/fuzz/CMakePresets.json)
presets=$(grep -ohE '"name": *"[^"]+"' "${presetFiles[@]}" | sed -E 's/.*"([^"]+)"$/\1/' | LC_ALL=C sort -u)
for preset in $(named -- '--preset[ =][a-z][a-z0-9-]*' "${docs[@]}" | sed -E 's/^--preset[ =]//'); do
  grep -qxF "$preset" <<<"$presets" || fail "the preset $preset is named but does not exist"
done
readmePresets=$(named -- '--preset[ =][a-z][a-z0-9-]*|`[a-z][a-z0-9-]*` *\|' README.md | sed -E 's/^--preset[ =]//; s/[` |]//g')
for preset in $(grep -ohE '"name": *"[^"]+"' CMakePresets.json | sed -E 's/.*"([^"]+)"$/\1/' | LC_ALL=C sort -u); do
  grep -qxF "$preset" <<<"$readmePresets" || fail "the preset $preset is not named in README.md"
done

folders=$(grep -ohE '"binaryDir": *"[^"]+"' "${presetFiles[@]}" | sed -E 's|.*/([^/"]+)"$|\1|')
for folder in $(named '(^|[^a-z0-9_./-])build(-[a-z]+)*/' "${docs[@]}" | grep -oE 'build(-[a-z]+)*'); do
  grep -qxF "$folder" <<<"$folders" || grep -qwF -- "$folder" scripts/* ||
    fail "the build folder $folder/ is named but no preset or script makes it"
done

for doc in "${docs[@]}"; do
  for link in $(grep -oE '\]\([^)#]+' "$doc" | sed 's/^](//' | grep -vE '^[a-z]+:'); do
    [ -e "$(dirname "$doc")/$link" ] || fail "$doc links to $link, which does not exist"
  done
done
exit $status
