#!/bin/sh
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: apt-get skips what is already there.
set -e
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
# Two set-ups at once (two checkouts built side by side) take turns: apt-get
# refuses to update while another holds its lists' lock, whatever time it is
# given; for the packages' own lock it waits.
apt_get() { flock -w 3600 /tmp/orv-setup-debian.lock $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@"; }
apt_get update -q
apt_get install -y -q --no-install-recommends \
    build-essential g++ cmake ninja-build pkg-config git \
    libgtest-dev libgmock-dev libbenchmark-dev \
    libirrlicht-dev libgl-dev libx11-dev libxrandr-dev libxxf86vm-dev libxext-dev \
    libpugixml-dev libutfcpp-dev liblzma-dev nettle-dev libsquish-dev \
    libboost-dev libboost-python-dev libboost-filesystem-dev libboost-system-dev \
    libboost-random-dev \
    python3 python3-dev \
    libopenal-dev libopenal1 libvorbis-dev libogg-dev libtheora-dev libopenmpt-dev \
    xvfb xauth x11-utils xdotool python3-xlib \
    libgl1-mesa-dri mesa-utils \
    imagemagick sox libsox-fmt-base libsndfile1 python3-pil fonts-dejavu-core \
    python3-mutagen musepack-tools \
    tecnoballz-data njam-data biniax2-data \
    clang libclang-rt-14-dev \
    xdg-utils libglib2.0-bin \
    gdb
