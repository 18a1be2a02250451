#!/usr/bin/env bash
# The project's own source list for apt-get source, made from every form of apt sources a machine may have:
# each case's list names the right mirrors, suites, components and keyrings, apt reads it without a network,
# and the machine's files are left byte for byte as they were. Also the mend of the list an earlier version
# wrote into /etc/apt, and the guard that fails when anything under /etc/apt changes.
set -euo pipefail
. "$(dirname "$0")/../scripts/shared.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $case: $*" >&2
  failures=$((failures + 1))
}

# lay FILE: the text on standard input becomes FILE of the current case's apt folder.
lay() {
  mkdir -p "$(dirname "$etc/$1")"
  cat >"$etc/$1"
}

# begin NAME: a new case with an empty apt folder.
begin() {
  case=$1
  etc=$work/$case/etc/apt
  mkdir -p "$etc/sources.list.d"
}

# expect: the stanzas the case must give, on standard input (none: no usable mirror); apt must read them as
# the index targets they name, and the case's files must stay as they were.
expect() {
  local expected actual targets wanted
  expected=$(cat)
  cp -a "$etc" "$work/$case/pristine"
  actual=$(debianSourceStanzas "$etc")
  [ "$actual" = "$expected" ] || fail "the stanzas differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
  if [ -n "$expected" ]; then
    sourceAptDir=$work/$case/private
    mkdir -p "$sourceAptDir/sources.list.d"
    : >"$sourceAptDir/sources.list"
    printf '%s\n' "$actual" >"$sourceAptDir/sources.list.d/debian-sources.sources"
    if targets=$(sourceApt apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>&1); then
      # apt writes an empty host as none: file:/// as file:/.
      wanted=$(awk '/^URIs:/ { uri = $2; sub(/\/?$/, "/", uri); sub(/:\/\/\//, ":/", uri) } /^Suites:/ { suite = $2 }
        /^Components:/ { for (i = 2; i <= NF; i++) print uri, suite, $i }' <<<"$expected" | sort)
      [ "$(sort <<<"$targets")" = "$wanted" ] || fail "apt reads other targets:"$'\n'"$targets"
    else
      fail "apt refuses the list: $targets"
    fi
  fi
  diff -r "$work/$case/pristine" "$etc" >/dev/null || fail "the machine's files changed"
}

begin debian-12-image
lay sources.list.d/debian.sources <<'EOF'
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
lay sources.list.d/nodesource.sources <<'EOF'
Types: deb
URIs: https://deb.nodesource.com/node_20.x
Suites: nodistro
Components: main
Signed-By: /usr/share/keyrings/nodesource.gpg
EOF
expect <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF

begin deb822-unsigned-several-uris-disabled
lay sources.list.d/mirrors.sources <<'EOF'
types: deb
uris: http://ftp.de.debian.org/debian https://mirrors.kernel.org/debian/
suites: bookworm
components: main contrib

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Enabled: no
EOF
expect <<'EOF'
Types: deb-src
URIs: http://ftp.de.debian.org/debian
Suites: bookworm
Components: main contrib

Types: deb-src
URIs: https://mirrors.kernel.org/debian/
Suites: bookworm
Components: main contrib
EOF

begin one-line-with-options-and-comments
lay sources.list <<'EOF'
# The machine's mirror.
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main non-free-firmware
deb [ trusted=yes ] http://deb.debian.org/debian-security bookworm-security main # a trailing comment
#deb http://deb.debian.org/debian bookworm-backports main
deb [signed-by=/usr/share/keyrings/docker.gpg] https://download.docker.com/linux/debian bookworm stable
EOF
expect <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Trusted: yes
EOF

# The machine's deb-src entry is taken with its deb entry's keyring and components, once.
begin deb-src-present
lay sources.list.d/debian.sources <<'EOF'
Types: deb deb-src
URIs: mirror+file:///usr/share/apt/mirrors/debian.list
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
lay sources.list.d/extra.list <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] mirror+file:///usr/share/apt/mirrors/debian.list bookworm contrib
EOF
expect <<'EOF'
Types: deb-src
URIs: mirror+file:///usr/share/apt/mirrors/debian.list
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF

begin ubuntu-24.04-with-a-ppa
lay sources.list.d/ubuntu.sources <<'EOF'
Types: deb
URIs: http://archive.ubuntu.com/ubuntu/
Suites: noble noble-updates
Components: main restricted universe
Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg

Types: deb
URIs: http://security.ubuntu.com/ubuntu/
Suites: noble-security
Components: main
Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg
EOF
lay sources.list.d/someone-ubuntu-tools-noble.sources <<'EOF'
Types: deb
URIs: https://ppa.launchpadcontent.net/someone/tools/ubuntu/
Suites: noble
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGVxample
 -----END PGP PUBLIC KEY BLOCK-----
EOF
expect <<'EOF'
Types: deb-src
URIs: http://archive.ubuntu.com/ubuntu/
Suites: noble
Components: main restricted universe
Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg

Types: deb-src
URIs: http://archive.ubuntu.com/ubuntu/
Suites: noble-updates
Components: main restricted universe
Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg

Types: deb-src
URIs: http://security.ubuntu.com/ubuntu/
Suites: noble-security
Components: main
Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg
EOF

# A key written into the stanza itself goes along line for line.
begin inline-key
lay sources.list.d/debian.sources <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGVxample
 -----END PGP PUBLIC KEY BLOCK-----
EOF
expect <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: 
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGVxample
 -----END PGP PUBLIC KEY BLOCK-----
EOF

# The state an earlier version left: its one-line list without the keyring beside the signed stanza. The
# project's list still gets the keyring, and the mend removes the old list.
begin broken-by-an-earlier-version
lay sources.list.d/debian.sources <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
lay sources.list.d/ploven-deb-src.list <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
EOF
expect <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
said=$(mendOldSourceList "$etc")
[ ! -e "$etc/sources.list.d/ploven-deb-src.list" ] || fail "the old list is still there"
[ -f "$etc/sources.list.d/debian.sources" ] || fail "the mend took the machine's own list"
[ "$(wc -l <<<"$said")" -eq 1 ] && [[ "$said" == *ploven-deb-src.list* ]] || fail "the mend said: $said"
[ -z "$(mendOldSourceList "$etc")" ] || fail "a second mend had something to say"

# No Debian or Ubuntu mirror: a clear error, and nothing of the project's written.
begin no-usable-mirror
lay sources.list.d/nodesource.sources <<'EOF'
Types: deb
URIs: https://deb.nodesource.com/node_20.x
Suites: nodistro
Components: main
EOF
expect </dev/null
sourceAptDir=$work/$case/private
if error=$(prepareSourceApt "$etc" 2>&1); then
  fail "prepareSourceApt succeeded"
fi
[[ "$error" == *"No Debian or Ubuntu mirror"*"$etc/sources.list.d/*.sources"* ]] || fail "the error says: $error"
[ ! -e "$sourceAptDir" ] || fail "prepareSourceApt wrote $(find "$sourceAptDir" | head -n 3)"

# The guard over /etc/apt: silent while nothing changes, and names what was changed, added or removed.
case=guard
etc=$work/guard/etc/apt
mkdir -p "$etc/sources.list.d" "$etc/apt.conf.d"
echo 'Types: deb' >"$etc/sources.list.d/debian.sources"
echo 'APT::Install-Recommends "false";' >"$etc/apt.conf.d/90local"
echo 'deb http://deb.debian.org/debian bookworm main' >"$etc/sources.list"
before=$(aptEtcState "$etc")
aptEtcUnchanged "$before" "$etc" 2>/dev/null || fail "the guard fails on an unchanged folder"
echo 'Types: deb deb-src' >"$etc/sources.list.d/debian.sources"
echo 'deb-src http://deb.debian.org/debian bookworm main' >"$etc/sources.list.d/ploven-deb-src.list"
rm "$etc/sources.list"
if said=$(aptEtcUnchanged "$before" "$etc" 2>&1); then
  fail "the guard passes a changed folder"
fi
for name in sources.list.d/debian.sources sources.list.d/ploven-deb-src.list sources.list; do
  [[ " $said " == *" $name "* ]] || fail "the guard does not name $name: $said"
done
[[ "$said" != *90local* ]] || fail "the guard names an unchanged file: $said"

[ "$failures" -eq 0 ] || exit 1
echo "apt sources: every case passed"
