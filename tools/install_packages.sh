#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks.
set -euo pipefail
packages=(cmake ninja-build g++ clang pkg-config libgtest-dev
          emscripten nodejs chromium python3
          libvterm-dev libpng-dev libgif-dev zlib1g-dev console-data libclang-rt-dev
          ansilove kbd screen xterm xvfb x11-utils imagemagick fonts-dejavu-core
          kitty xdotool libgl1 libglx-mesa0 libgl1-mesa-dri
          libncurses-dev ncurses-term locales
          libsdl2-dev libx11-dev xauth x11-xkb-utils wmctrl openbox
          dpkg-dev lintian desktop-file-utils groff-base man-db xdg-user-dirs libglib2.0-bin
          weston libdecor-0-plugin-1-cairo firefox-esr
          konsole mlterm xfce4-terminal dbus mosh openssh-server openssh-client bsdutils
          inetutils-telnet inetutils-telnetd socat
          apngdis asciinema ffmpeg libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
          rxvt-unicode zutty sway wtype libxkbcommon-dev util-linux)
# npm fetches the web player the asciicast test plays; some nodejs builds
# bring their own, which Debian's package would conflict with.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
