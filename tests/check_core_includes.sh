#!/usr/bin/env bash
# Fails when a file of the game core includes anything but the C++ standard library and the core itself.
set -euo pipefail
cd "$(dirname "$0")/../core"
status=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -E 's/.*#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
  case "$line" in
    *'#include "'*) [ -f "$header" ] || { echo "$file includes \"$header\", which is not part of the core"; status=1; } ;;
    *'#include <'*) [[ "$header" =~ ^c?[a-z_]+$ ]] || { echo "$file includes <$header>, which is not a standard C++ header"; status=1; } ;;
  esac
done < <(grep -H '#include' ./*.h ./*.cpp)
exit $status
