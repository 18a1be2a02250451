#!/usr/bin/env bash
# Fails when a product folder includes from a folder above it: each of core/, resources/, render/ and shell/
# (lowest first) may include only itself and those below it, and the core nothing but the C++ standard
# library besides.
set -euo pipefail
cd "$(dirname "$0")/.."
floors=(core resources render shell)
status=0
for level in "${!floors[@]}"; do
  floor=${floors[$level]}
  allowed=" ${floors[*]:0:$((level + 1))} "
  while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    case "$line" in
      *'#include "'*)
        if [[ "$header" == */* ]]; then
          [[ "$allowed" == *" ${header%%/*} "* ]] || { echo "$file includes \"$header\", from a folder above $floor/"; status=1; }
        else
          # Beside the file, or in a platform's folder of the same floor that the build puts on the path.
          compgen -G "$(dirname "$file")/$header" >/dev/null || compgen -G "$floor/*/$header" >/dev/null ||
            { echo "$file includes \"$header\", which is not in $floor/"; status=1; }
        fi
        ;;
      *'#include <'*)
        [ "$floor" != core ] || [[ "$header" =~ ^c?[a-z_]+$ ]] ||
          { echo "$file includes <$header>, which is not a standard C++ header"; status=1; }
        ;;
    esac
  done < <(grep -rH --include='*.h' --include='*.cpp' '#include' "$floor")
done
exit $status
