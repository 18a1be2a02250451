#!/usr/bin/env bash
# Fails when scripts/shared.sh's package lists and debian/control drift apart: play's list must be exactly
# build-essential, the Build-Depends but those of the tests (<!nocheck>) and the binary package's Depends, and
# every Build-Depends must be in play's or the tests' list. Names each package on the wrong side. Run by ctest
# where debian/ is beside the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/shared.sh

# control FIELD: the first alternative of each dependency, one a line; FIELD is "build" (every Build-Depends),
# "nocheck" (the Build-Depends of a build without its tests, debhelper aside) or "depends" (the binary
# package's, substitutions aside).
control() {
  perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my ($field) = @ARGV;
    my $info = Dpkg::Control::Info->new("debian/control");
    my $deps;
    if ($field eq "depends") {
      (my $text = $info->get_pkg_by_idx(1)->{Depends}) =~ s/\$\{[^}]*\}//g;
      $deps = deps_parse($text, reduce_arch => 1);
    } else {
      $deps = deps_parse($info->get_source->{"Build-Depends"}, build_dep => 1, reduce_arch => 1,
        reduce_profiles => 1, build_profiles => [$field eq "nocheck" ? ("nocheck") : ()]);
    }
    for my $dep ($deps->get_deps) {
      my $first = $dep->isa("Dpkg::Deps::OR") ? ($dep->get_deps)[0] : $dep;
      print $first->{package}, "\n" unless $field eq "nocheck" && $first->{package} eq "debhelper-compat";
    }' "$1"
}

status=0
sorted() { printf '%s\n' "$@" | LC_ALL=C sort -u; }
expected=$( (echo build-essential; control nocheck; control depends) | LC_ALL=C sort -u)
play=$(sorted "${playPackages[@]}")
only=$(LC_ALL=C comm -23 <(echo "$play") <(echo "$expected") | paste -sd ' ' -)
[ -z "$only" ] || { echo "FAIL: play's list has $only, which debian/control does not need to build or run"; status=1; }
only=$(LC_ALL=C comm -13 <(echo "$play") <(echo "$expected") | paste -sd ' ' -)
[ -z "$only" ] || { echo "FAIL: debian/control needs $only to build or run, which play's list lacks"; status=1; }

listed=$(sorted "${playPackages[@]}" "${testPackages[@]}" debhelper-compat)
only=$(LC_ALL=C comm -13 <(echo "$listed") <(control build | LC_ALL=C sort -u) | paste -sd ' ' -)
[ -z "$only" ] || { echo "FAIL: debian/control's Build-Depends has $only, in neither play's list nor the tests'"; status=1; }
exit $status
