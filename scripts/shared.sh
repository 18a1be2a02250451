# What the scripts share; they source it. Running as root, installing the Debian packages that are missing,
# the machine's Debian sources, and the caches that every clone on the machine shares.

# Kept across clones and runs: never emptied by a script.
plovenCache="${XDG_CACHE_HOME:-$HOME/.cache}/ploven"
plovenWebCache="${XDG_CACHE_HOME:-$HOME/.cache}/ploven-web"
# puppeteer-core and what it needs, for the page's tests.
plovenWebNodeModules="$plovenWebCache/node/node_modules"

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

# Installs the packages named, when there are any.
installPackages() {
  [ $# -gt 0 ] || return 0
  echo "Installing: $*"
  aptGet update -qq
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
