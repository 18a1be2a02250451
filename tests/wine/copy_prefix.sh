#!/bin/sh
# copy_prefix.sh SOURCE DEST: a private copy of a made Wine prefix, so that a test gets a Wine server, and a
# desktop on its own screen, that no other test shares. The files are hard links, except the registry,
# which Wine rewrites in place. The screen runner and the end-to-end tests call it.
set -eu
cp -al "$1" "$2"
for hive in "$1"/*.reg; do
  cp --remove-destination "$hive" "$2/"
done
