# Sourced by the Windows package tests: what Explorer reads from an executable's resources.
#   versionLacks FILE VERSION   prints each thing the version resource of FILE lacks, nothing when it is whole
#   iconSizes FILE              the sizes of the icon of an executable, or of an .ico file, as "16x16 24x24 ..."

versionLacks() {
  local strings field
  strings=$(wrestool -x --raw -t 16 "$1" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n')
  for field in ProductName CompanyName FileDescription ProductVersion FileVersion; do
    grep -qx "$field" <<<"$strings" || echo "no $field"
  done
  grep -qx "$2" <<<"$strings" || echo "not the version $2"
  grep -qx Ploven <<<"$strings" || echo "not the name Ploven"
}

iconSizes() {
  local ico=$1 scratch
  scratch=$(mktemp)
  if [[ "$1" != *.ico ]]; then
    wrestool -x -t 14 "$1" >"$scratch" 2>/dev/null || true
    ico=$scratch
  fi
  icotool -l "$ico" 2>/dev/null | sed -E 's/.*--width=([0-9]+) --height=([0-9]+).*/\1x\2/' | sort | tr '\n' ' '
  rm -f "$scratch"
}
