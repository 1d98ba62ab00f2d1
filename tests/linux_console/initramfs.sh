#!/bin/sh
# Makes the initramfs (cpio, newc) the Linux console test boots: Debian's static busybox,
# the program with the shared libraries and loader it needs, and the linux terminfo entry.
# Its /init mounts /proc, /sys and /dev and runs an interactive shell on tty1 with the
# prompt "ready$ ", from which the test starts the program by typing its name.
# Usage: initramfs.sh PROGRAM OUTPUT
set -eu
program=$1
output=$2
root=$output.root
rm -rf "$root"
mkdir -p "$root/bin" "$root/proc" "$root/sys" "$root/dev" "$root/root"

busybox=/bin/busybox
file -L "$busybox" | grep -q 'statically linked' || {
  echo "initramfs.sh: $busybox is not static; install busybox-static" >&2
  exit 1
}
cp "$busybox" "$root/bin/busybox"
# Only what /init uses: with no lp or lpr on PATH the program has no printer spooler.
for applet in sh mount setsid; do
  ln -s busybox "$root/bin/$applet"
done
cp "$program" "$root/bin/talivornexa"

# The libraries and the loader, at the paths the program was linked to find them.
ldd "$program" | awk '/=> \// { print $3 } /^\t\// { print $1 }' | while read -r lib; do
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done

entry=$(find /etc/terminfo /lib/terminfo /usr/share/terminfo -path '*/l/linux' 2>/dev/null | head -n 1)
[ -n "$entry" ] || { echo "initramfs.sh: no terminfo entry for linux" >&2; exit 1; }
mkdir -p "$root/usr/share/terminfo/l"
cp "$entry" "$root/usr/share/terminfo/l/linux"

cat > "$root/init" <<'INIT'
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
export TERM=linux PATH=/bin HOME=/root PS1='ready$ '
cd /root
# The shell owns tty1 as its controlling terminal, so Ctrl-C and job control work there.
while :; do
  setsid -c sh -i </dev/tty1 >/dev/tty1 2>&1
done
INIT
chmod 755 "$root/init"

(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) > "$output.tmp"
mv "$output.tmp" "$output"
rm -rf "$root"
