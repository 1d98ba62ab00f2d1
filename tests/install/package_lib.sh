# What the package tests share, sourced by each: a work folder removed at the end, the
# umask packages are made with, and the package of a build.
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022

# make_package BUILD: the build's package, made in $work/out.
make_package() {
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack failed"; }
}
