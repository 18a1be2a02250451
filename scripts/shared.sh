# What the scripts share; they source it. Running as root, installing the Debian packages that are missing,
# the machine's Debian sources, and the caches that every clone on the machine shares.

# Kept across clones and runs: never emptied by a script.
plovenCache="${XDG_CACHE_HOME:-$HOME/.cache}/ploven"
plovenWebCache="${XDG_CACHE_HOME:-$HOME/.cache}/ploven-web"
# puppeteer-core and what it needs, for the page's tests.
plovenWebNodeModules="$plovenWebCache/node/node_modules"
# Debian's modules first, which emscripten needs, then puppeteer-core for the page's tests.
export NODE_PATH="/usr/share/nodejs:$plovenWebNodeModules"

# The desktop builds that scripts/test and scripts/stress-tests make and test, by preset: plain; every test
# again with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, the game included; the Windows
# program, cross-built, its tests under Wine. The page's build is scripts/web's.
testedPresets=(default sanitize windows)
# Configures and builds a preset into its folder.
buildPreset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$(nproc)"
}

# Runs the README's recipe NAME (tests/support/readme_recipe.sh) from the top of the tree, as a reader copies
# it into a shell, each command shown as it runs.
runRecipe() {
  local recipe
  recipe=$(tests/support/readme_recipe.sh "$1") || return 1
  echo "The README's recipe \"$1\":"
  bash -euxo pipefail -c "$recipe"
}

# The page's end-to-end tests in headless Chromium, each a node script over build-web/ (with keys, on touch
# screens, installed and uploaded). webPageTest NAME [COMMAND...] runs one, under COMMAND (env, taskset) when
# one is given.
webPageTests=(e2e touch install)
webPageTest() {
  local name=$1
  shift
  "$@" node "tests/web/$name.test.js" build-web
}

# Commands that need root go through sudo when we are not root: through asRoot, or behind "${rootPrefix[@]}"
# where the process started must be that command itself (one put in the background, to be signalled).
rootPrefix=()
[ "$(id -u)" -eq 0 ] || rootPrefix=(sudo)
asRoot() {
  "${rootPrefix[@]}" "$@"
}

# apt-get as root, waiting for another clone's run (and for any other dpkg run) instead of failing on its
# locks, and asking nothing.
aptGet() {
  asRoot env DEBIAN_FRONTEND=noninteractive flock /run/lock/ploven-apt apt-get -o DPkg::Lock::Timeout=900 "$@"
}

# The packages named that are not installed, one a line.
missingPackages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
  done
}

# What building and running the game needs: debian/control's Build-Depends but those of the tests (marked
# <!nocheck>), the package's Depends, and the compiler. tests/check_package_lists.sh holds the two together.
playPackages=(
  build-essential cmake libsdl2-dev libgl-dev libglu1-mesa-dev libx11-dev libfreetype-dev libfontconfig-dev
  libjpeg-dev fontconfig fonts-liberation
)
# What the desktop's tests need besides: the tests' Build-Depends, the end-to-end tests' X servers and tools,
# the fuzzing, the packages' validators and roots, the Windows cross-build and Wine.
testPackages=(
  clang clang-format libclang-rt-14-dev libfuzzer-14-dev libgtest-dev googletest libbenchmark-dev pkg-config
  libegl-dev libegl-mesa0 libgl1-mesa-dri libxtst-dev libxfixes-dev libxdamage-dev libxres-dev
  xvfb xdotool x11-utils imagemagick openbox procps
  desktop-file-utils appstream man-db file lintian debootstrap icoutils
  g++-mingw-w64-x86-64 nsis wine wine64 fonts-wine
)
# What building the page needs: emscripten with node, the font cutter and the face it cuts, and dpkg-source
# for the source packages that scripts/web-libs builds.
webPackages=(cmake make dpkg-dev emscripten nodejs python3-fonttools fonts-liberation)
# What the page's tests need besides: the browser that puppeteer-core drives, and npm, which installs it.
webTestPackages=(chromium npm)

# What the packages named bring with all they depend on, from apt's lists as they stand: "N in all with what
# they need, about X MB to download and Y MB on disk". Fails when the lists do not know them all.
installSize() {
  local all=()
  mapfile -t all < <(apt-get -s -qq install --no-install-recommends "$@" 2>/dev/null | awk '$1 == "Inst" { print $2 }')
  [ ${#all[@]} -gt 0 ] || return 1
  apt-cache show --no-all-versions "${all[@]}" 2>/dev/null | awk -v count=${#all[@]} '
    function size(bytes) {
      return bytes >= 1e9 ? sprintf("%.1f GB", bytes / 1e9) : bytes >= 1e6 ? sprintf("%d MB", bytes / 1e6 + 0.5) : sprintf("%d kB", bytes / 1e3 + 0.5)
    }
    /^Size:/ { download += $2 }
    /^Installed-Size:/ { disk += $2 * 1024 }
    END { printf "%d in all with what they need, about %s to download and %s on disk", count, size(download), size(disk) }'
}

# installPackages WHAT PACKAGE...: installs the packages named, when there are any, saying first in one line
# which and about how much, for WHAT.
installPackages() {
  local what=$1 size updated=false
  shift
  [ $# -gt 0 ] || return 0
  # The lists as they stand give the size before apt is asked anything; without them, once it has fetched them.
  if ! size=$(installSize "$@"); then
    aptGet update -qq
    updated=true
    size=$(installSize "$@") || size="a size that apt does not know"
  fi
  echo "Installing $# Debian packages for $what ($size): $*"
  $updated || aptGet update -qq
  aptGet install -y -qq --no-install-recommends "$@" >/dev/null
}

# The machine's apt sources, one line each, tab-separated: type, URI, suite, components (space-separated), the
# keyring (Signed-By, or empty: apt's trusted keys), and "yes" when the source is trusted without a signature.
# From the deb822 files of sources.list.d and the one-line lists alike; comments and disabled stanzas left
# out. An inline key keeps its lines, joined by \037. Reads APT_ETC (the argument, /etc/apt by default).
aptSources() {
  local etc=${1:-/etc/apt}
  local sources=() lists=()
  shopt -s nullglob
  sources=("$etc"/sources.list.d/*.sources)
  lists=("$etc"/sources.list "$etc"/sources.list.d/*.list)
  shopt -u nullglob
  if [ ${#sources[@]} -gt 0 ]; then
    awk '
      function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
      function flush(   t, u, s, nt, nu, ns, types_, uris_, suites_) {
        if (!disabled && types != "" && uris != "") {
          nt = split(types, types_); nu = split(uris, uris_); ns = split(suites, suites_)
          for (t = 1; t <= nt; t++) for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            printf "%s\t%s\t%s\t%s\t%s\t%s\n", types_[t], uris_[u], suites_[s], comps, signed, trusted
        }
        types = uris = suites = comps = signed = trusted = field = ""; disabled = 0
      }
      FNR == 1 { flush() }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      # A field that goes on over the next lines; an inline key keeps each of its lines as it stands.
      /^[ \t]/ {
        if (field == "signed-by") signed = signed "\037" $0
        else if (field == "types") types = types " " trim($0)
        else if (field == "uris") uris = uris " " trim($0)
        else if (field == "suites") suites = suites " " trim($0)
        else if (field == "components") comps = trim(comps " " trim($0))
        next
      }
      {
        colon = index($0, ":")
        if (colon == 0) next
        field = tolower(substr($0, 1, colon - 1))
        value = trim(substr($0, colon + 1))
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "components") comps = value
        else if (field == "signed-by") signed = value
        else if (field == "trusted") trusted = tolower(value)
        else if (field == "enabled" && tolower(value) == "no") disabled = 1
      }
      END { flush() }' "${sources[@]}"
  fi
  local list
  for list in "${lists[@]}"; do
    [ -f "$list" ] || continue
    # type [options] URI suite component...
    awk '
      {
        line = $0
        sub(/#.*/, "", line)
        if (!match(line, /^[ \t]*deb(-src)?[ \t]/)) next
        type = line; sub(/^[ \t]+/, "", type); sub(/[ \t].*/, "", type)
        rest = substr(line, RSTART + RLENGTH)
        sub(/^[ \t]+/, "", rest)
        signed = trusted = ""
        if (substr(rest, 1, 1) == "[") {
          close_ = index(rest, "]")
          if (close_ == 0) next
          n = split(substr(rest, 2, close_ - 2), options)
          for (i = 1; i <= n; i++) {
            eq = index(options[i], "=")
            key = tolower(substr(options[i], 1, eq - 1)); value = substr(options[i], eq + 1)
            if (key == "signed-by") signed = value
            else if (key == "trusted") trusted = tolower(value)
          }
          rest = substr(rest, close_ + 1)
        }
        n = split(rest, words)
        if (n < 2) next
        comps = ""
        for (i = 3; i <= n; i++) comps = comps (i > 3 ? " " : "") words[i]
        printf "%s\t%s\t%s\t%s\t%s\t%s\n", type, words[1], words[2], comps, signed, trusted
      }' "$list"
  done
}

# An awk function, official(uri): true for Debian's and Ubuntu's hosts, a mirror whose path starts with their
# name, and apt's mirror lists named for them.
officialMirror='
  function official(uri,   scheme, rest, host, path, first, base) {
    scheme = uri; sub(/:.*/, "", scheme)
    rest = uri; sub(/^[^:]*:/, "", rest); sub(/^\/\//, "", rest)
    host = rest; sub(/\/.*/, "", host); host = tolower(host); sub(/:[0-9]+$/, "", host)
    path = substr(rest, length(host) + 1)
    first = path; sub(/^\/+/, "", first); sub(/\/.*/, "", first)
    base = path; sub(/.*\//, "", base)
    return host ~ /(^|\.)(debian\.org|ubuntu\.com)$/ || first ~ /^(debian|ubuntu)/ ||
      (scheme ~ /^mirror/ && base ~ /^(debian|ubuntu)/)
  }'

# The deb-src stanzas, in deb822, for the Debian and Ubuntu mirrors and suites among the machine's sources
# (of APT_ETC, the argument), each with the keyring of the source it comes from: what apt-get source needs,
# for a source list of the project's own. Prints nothing when there is no such mirror.
debianSourceStanzas() {
  aptSources "${1:-/etc/apt}" | awk -F '\t' "$officialMirror"'
    ($1 == "deb" || $1 == "deb-src") && $4 != "" && official($2) {
      key = $2 " " $3
      if (!(key in comps)) { order[++n] = key; uri[key] = $2; suite[key] = $3; comps[key] = "" }
      m = split($4, parts, " ")
      for (i = 1; i <= m; i++) if ((" " comps[key] " ") !~ (" " parts[i] " ")) comps[key] = comps[key] (comps[key] == "" ? "" : " ") parts[i]
      if (signed[key] == "" && $5 != "") signed[key] = $5
      if ($6 == "yes") trusted[key] = "yes"
    }
    END {
      for (i = 1; i <= n; i++) {
        key = order[i]
        if (i > 1) print ""
        print "Types: deb-src"
        print "URIs: " uri[key]
        print "Suites: " suite[key]
        print "Components: " comps[key]
        if (signed[key] != "") { gsub(/\037/, "\n", signed[key]); print "Signed-By: " signed[key] }
        if (trusted[key] == "yes") print "Trusted: yes"
      }
    }'
}

# The apt configuration of the project's own through which apt-get source fetches source packages: its own
# source list, index lists and archives in the cache, so that nothing under /etc/apt changes and the
# machine's own apt sees no new source. It needs no root.
sourceAptDir="$plovenWebCache/apt"
# sourceApt apt-get|apt-cache ARGUMENTS...: the tool run with that configuration.
sourceApt() {
  local tool=$1
  shift
  local options=(-o "Dir::Etc::SourceList=$sourceAptDir/sources.list"
    -o "Dir::Etc::SourceParts=$sourceAptDir/sources.list.d" -o "Dir::State=$sourceAptDir/state"
    -o "Dir::Cache=$sourceAptDir/cache")
  # apt's download user cannot reach a folder in root's home, and apt would fall back to root with a warning.
  [ "$(id -u)" -ne 0 ] || options+=(-o "APT::Sandbox::User=root")
  "$tool" "${options[@]}" "$@"
}

# Makes the project's source list from the mirrors of APT_ETC (the argument, /etc/apt by default), and fetches
# its indexes when the list is new or has changed, or once a day. Fails, writing nothing, when there is no
# Debian or Ubuntu mirror.
prepareSourceApt() {
  local etc=${1:-/etc/apt} stanzas
  stanzas=$(debianSourceStanzas "$etc")
  if [ -z "$stanzas" ]; then
    echo "No Debian or Ubuntu mirror found among the apt sources in $etc/sources.list," \
      "$etc/sources.list.d/*.list and $etc/sources.list.d/*.sources to fetch the source packages" \
      "of FreeType and libjpeg-turbo from" >&2
    return 1
  fi
  local list="$sourceAptDir/sources.list.d/debian-sources.sources" stamp="$sourceAptDir/state/updated"
  mkdir -p "$sourceAptDir/sources.list.d" "$sourceAptDir/state/lists/partial" "$sourceAptDir/cache/archives/partial"
  : >"$sourceAptDir/sources.list"
  if [ "$(cat "$list" 2>/dev/null)" != "$stanzas" ]; then
    rm -f "$stamp"
    printf '%s\n' "$stanzas" >"$list"
  fi
  # Fetched again once a day, since a mirror keeps only the current versions' sources.
  [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ] || return 0
  if sourceApt apt-get update -qq >&2; then
    touch "$stamp"
  elif [ -f "$stamp" ]; then
    echo "Could not refresh the source package indexes; going on with those of $(date -r "$stamp" +%F)" >&2
  else
    echo "Could not fetch the source package indexes of the mirrors in $list" >&2
    return 1
  fi
}

# An earlier version of the page's set-up wrote this list, whose entries lack the keyring that a deb822 source
# gives the same repository, and apt then refused every command on the machine: it is ours to remove.
# Of APT_ETC, the argument.
mendOldSourceList() {
  local old=${1:-/etc/apt}/sources.list.d/ploven-deb-src.list
  [ -e "$old" ] || return 0
  echo "Removing $old, which an earlier version of these scripts wrote and which stops apt from working"
  if [ -w "$(dirname "$old")" ]; then
    rm -f "$old"
  else
    asRoot rm -f "$old"
  fi
}

# Every file under APT_ETC (the argument) with its contents' digest, for a check that nothing there changed.
aptEtcState() {
  local etc=${1:-/etc/apt}
  (cd "$etc" && find . \( -type f -o -type l \) -print0 | sort -z | xargs -0 -r sha256sum --) 2>/dev/null
}

# Fails, naming them, when files under APT_ETC (the second argument) differ from the state recorded (the
# first, from aptEtcState): added, removed or changed. A file of an installed package is apt's own doing (the
# configuration that appstream, say, brings) and does not count.
aptEtcUnchanged() {
  local before=$1 etc=${2:-/etc/apt} name changed=()
  while read -r name; do
    dpkg-query -S "$etc/$name" >/dev/null 2>&1 || changed+=("$name")
  done < <(diff <(printf '%s\n' "$before") <(aptEtcState "$etc") | sed -n 's/^[<>] [0-9a-f]*  \.\///p' | sort -u)
  [ ${#changed[@]} -gt 0 ] || return 0
  echo "Files under $etc changed: ${changed[*]}" >&2
  return 1
}
