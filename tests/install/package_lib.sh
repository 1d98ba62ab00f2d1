# What the package tests share, sourced by each: a work folder removed at the end, which
# also holds the temporary files of the tools they run (lintian leaves some behind), the
# umask packages are made with, and the package of a build.
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
umask 022

# make_package BUILD: the build's package, made in $work/out.
make_package() {
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack failed"; }
}
