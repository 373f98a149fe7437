#!/usr/bin/env bash
# Runs a command with small, full file systems mounted for it, and unmounts them afterwards,
# also when the command fails or is killed:
#   full-volumes.sh [--with FILE]... -- COMMAND...
# Four volumes: a tmpfs and a loop-mounted ext4 image (delayed allocation), each once with
# no room left and once with 8 KB left. Each holds datas/ with a copy of every FILE, made
# before the volume was filled, and a file "filler" whose removal frees the space.
# The command gets CN_FULL_VOLUMES="name=root;..." (under a wine session, drive letters
# mapped in the session's prefix), or CN_FULL_VOLUMES_SKIP with the reason there are none,
# and CN_FULL_PROGRAM_FOLDER: an empty folder in the current one (the build folder, where a
# copy of the program can be hard links) whose datas is that of tmpfs-0k.
set -uo pipefail

files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    [ "$1" = "--with" ] && files+=("$2") && shift
    shift
done
shift

work=$(mktemp -d /tmp/full-volumes.XXXXXX)
program=$(mktemp -d "$PWD/full-volumes-program.XXXXXX")
mounted=()
drives=()
cleanup() {
    for drive in "${drives[@]}"; do rm -f "$drive"; done
    for point in "${mounted[@]}"; do umount "$point" 2>/dev/null || umount -l "$point"; done
    rm -rf "$work" "$program"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Runs the command without volumes, saying why; what was mounted so far is unmounted on exit.
run_skipping() {
    local reason=$1
    shift
    echo "full-volumes: $reason" >&2
    CN_FULL_VOLUMES_SKIP=$reason "$@"
    exit $?
}

# mount_volume NAME tmpfs|ext4: mounted on $work/NAME, or fails.
mount_volume() {
    local point=$work/$1
    mkdir -p "$point"
    if [ "$2" = tmpfs ]; then
        mount -t tmpfs -o size=1m,mode=0755 cn-full "$point" || return 1
    else
        truncate -s 8M "$work/$1.img" &&
            mkfs.ext4 -q -F -m 0 -b 1024 "$work/$1.img" &&
            mount -o loop "$work/$1.img" "$point" || return 1
    fi
    mounted+=("$point")
}

# fill ROOT KB: writes "filler" until no room is left, then frees KB kilobytes held back.
fill() {
    [ "$2" -gt 0 ] && dd if=/dev/zero of="$1/reserve" bs=1k count="$2" status=none
    dd if=/dev/zero of="$1/filler" bs=64k status=none 2>/dev/null
    dd if=/dev/zero of="$1/filler" bs=1k oflag=append conv=notrunc status=none 2>/dev/null
    sync -f "$1/filler"
    rm -f "$1/reserve"
    sync -f "$1"
}

[ "$(id -u)" = 0 ] || run_skipping "mounting test file systems needs root" "$@"
volumes=""
letters=(q r s t)
n=0
for spec in tmpfs:0 tmpfs:8 ext4:0 ext4:8; do
    kind=${spec%:*} free=${spec#*:}
    name=$kind-${free}k
    mount_volume "$name" "$kind" || run_skipping "cannot mount a $kind file system here" "$@"
    root=$work/$name
    mkdir -p "$root/datas"
    for file in "${files[@]}"; do cp "$file" "$root/datas/"; done
    fill "$root" "$free"
    echo "full-volumes: $name on $root, $(df -B1 --output=avail "$root" | tail -1) bytes free" >&2
    if [ -n "${CN_WINE_SESSION:-}" ]; then
        drive=$CN_WINE_SESSION/prefix/dosdevices/${letters[$n]}:
        ln -sfn "$root" "$drive"
        drives+=("$drive")
        root=${letters[$n]^^}:
    fi
    volumes+="$name=$root;"
    n=$((n + 1))
done
ln -s "$work/tmpfs-0k/datas" "$program/datas"
program_folder=$program
[ -n "${CN_WINE_SESSION:-}" ] && program_folder="Z:${program//\//\\}"
CN_FULL_VOLUMES=$volumes CN_FULL_PROGRAM_FOLDER=$program_folder "$@"
exit $?
