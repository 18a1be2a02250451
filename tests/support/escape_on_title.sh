#!/usr/bin/env bash
# escape_on_title.sh DISPLAY TAP_KEY: ends the game on an X display from its title card as a player does,
# with Escape pressed and released on its window, each once the game has read it and drawn frames since
# (TAP_KEY, the end-to-end tests' key sender, waits for that); the game then ends with status 1, which the
# caller reaps. The package tests call it once title_shown.sh has seen the title.
set -euo pipefail
"$2" "$1" 'Ploven - A Game by Varlo (Quorvel)' Escape
