#!/usr/bin/env bash
# readme_recipe.sh NAME: prints the commands of the README's recipe NAME, the shell block after the line
# "<!-- recipe: NAME -->", so that the tests run what a reader copies. Fails when there is no such recipe.
set -euo pipefail
readme=$(dirname "$0")/../../README.md
awk -v marker="<!-- recipe: $1 -->" '
  $0 == marker { found = 1; next }
  found == 1 && /^```/ { found = 2; next }
  found == 2 && /^```/ { done = 1; exit }
  found == 2 { print }
  found == 1 { exit }
  END { exit !done }' "$readme" || { echo "README.md has no recipe $1" >&2; exit 1; }
