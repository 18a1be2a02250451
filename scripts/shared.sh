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

# The machine's apt sources, one line each as "type URI suite component...", from the deb822 files of
# sources.list.d and the one-line lists alike; comments and disabled stanzas left out.
aptSources() {
  local sources=() lists=()
  shopt -s nullglob
  sources=(/etc/apt/sources.list.d/*.sources)
  lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  shopt -u nullglob
  if [ ${#sources[@]} -gt 0 ]; then
    awk '
      function flush(   t, u, s, nt, nu, ns, types_, uris_, suites_) {
        if (!disabled && types != "" && uris != "") {
          nt = split(types, types_); nu = split(uris, uris_); ns = split(suites, suites_)
          for (t = 1; t <= nt; t++) for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            print types_[t], uris_[u], suites_[s], comps
        }
        types = uris = suites = comps = ""; disabled = 0
      }
      FNR == 1 || /^[ \t]*$/ { flush() }
      /^[ \t]*#/ { next }
      /^Types:/ { types = substr($0, 7) }
      /^URIs:/ { uris = substr($0, 6) }
      /^Suites:/ { suites = substr($0, 8) }
      /^Components:/ { comps = substr($0, 12); gsub(/^[ \t]+/, "", comps) }
      /^Enabled:[ \t]*no/ { disabled = 1 }
      END { flush() }' "${sources[@]}"
  fi
  local list
  for list in "${lists[@]}"; do
    [ -f "$list" ] || continue
    # type [options] URI suite component...
    sed -E 's/\[[^]]*\]//' "$list" | awk '$1 == "deb" || $1 == "deb-src" {
      comps = ""; for (i = 4; i <= NF; i++) comps = comps (i > 4 ? " " : "") $i
      print $1, $2, $3, comps }'
  done
}
