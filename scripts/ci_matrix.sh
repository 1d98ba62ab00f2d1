#!/usr/bin/env bash
# Builds the program the ways people build it, each once, with warnings as errors, and
# runs a short smoke test on each: --version and a scripted whole questionnaire. The
# Debian-style build also makes the package and checks it (lintian, reproducible,
# hardening-check). The whole test suite runs on the default build (`make test`).
#   scripts/ci_matrix.sh [NAME...]    # all builds when no name is given
# Each build goes to build-matrix/NAME; the caller's CXXFLAGS and LDFLAGS are honoured.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
all=(gcc-release gcc-debug clang-release clang-debug clang-relwithdebinfo clang-libcxx debian)
version=$(sed -n 's/^project(talivornexa VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

fail() { echo "FAIL: $*" >&2; exit 1; }

configure() {
  local name=$1 compiler=$2 type=$3
  shift 3
  cmake -S . -B "build-matrix/$name" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
}

# The program, or with `all` every target, so that tests are held to the warnings too.
build() {
  cmake --build "build-matrix/$1" -j "$jobs" --target "${2:-talivornexa}" >"build-matrix/$1.log" 2>&1 ||
    { cat "build-matrix/$1.log"; fail "$1: the build fails"; }
}

# Name, 100 replies, no hard copy.
answers() {
  echo Matrix
  for _ in {1..100}; do echo 3; done
  echo n
}

# --version, then a whole run through a pipe, with no printer to be reached.
smoke() {
  local program=$PWD/build-matrix/$1/talivornexa work status=0
  work=$(mktemp -d)
  [ "$("$program" --version </dev/null)" = "talivornexa $version" ] || fail "$1: --version"
  answers | (cd "$work" && env -i PATH=/nonexistent "$program" >transcript) || status=$?
  [ "$status" -eq 0 ] || fail "$1: the scripted run exits with status $status"
  grep -q 'Thank you for using TALIVORNEXA!!!!' "$work/transcript" || fail "$1: no closing screen"
  rm -rf "$work"
}

debian_flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}

run() {
  local name=$1
  case "$name" in
    # Every target, tests and benchmarks too, in the build type that warns the most.
    gcc-release) configure "$name" g++ Release -DTALIVORNEXA_TESTS=ON -DTALIVORNEXA_BENCH=ON ;;
    gcc-debug) configure "$name" g++ Debug -DTALIVORNEXA_TESTS=OFF ;;
    clang-release) configure "$name" clang++ Release -DTALIVORNEXA_TESTS=OFF ;;
    clang-debug) configure "$name" clang++ Debug -DTALIVORNEXA_TESTS=ON -DTALIVORNEXA_BENCH=ON ;;
    clang-relwithdebinfo) configure "$name" clang++ RelWithDebInfo -DTALIVORNEXA_TESTS=OFF ;;
    clang-libcxx)
      CXXFLAGS="${CXXFLAGS:-} -stdlib=libc++" LDFLAGS="${LDFLAGS:-} -stdlib=libc++" \
        configure "$name" clang++ Release -DTALIVORNEXA_TESTS=OFF ;;
    # As Debian's cmake helper does it: build type None, the flags from the environment.
    # Only the install tests run here, so cpack need not build the test programs first.
    debian)
      CXXFLAGS=$(debian_flags CXXFLAGS) CPPFLAGS=$(debian_flags CPPFLAGS) \
        LDFLAGS=$(debian_flags LDFLAGS) configure "$name" g++ None \
        -DTALIVORNEXA_HARDENING_TEST=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON ;;
    *) fail "unknown build '$name'; known: ${all[*]}" ;;
  esac
  case "$name" in
    gcc-release | clang-debug) build "$name" all ;;
    *) build "$name" ;;
  esac
  smoke "$name"
  case "$name" in
    clang-libcxx)
      [[ "$(ldd "build-matrix/$name/talivornexa")" == *libc++.so* ]] || fail "$name: not linked to libc++" ;;
    debian) ctest --test-dir "build-matrix/$name" -R '^install\.' --output-on-failure --no-tests=error ;;
  esac
}

report=()
for name in "${@:-${all[@]}}"; do
  echo "== $name"
  start=$SECONDS
  run "$name"
  report+=("$(printf '%-22s %4ds' "$name" $((SECONDS - start)))")
done
echo "== build matrix: ${#report[@]} builds passed ($jobs jobs)"
printf '%s\n' "${report[@]}"
