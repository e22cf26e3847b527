#!/usr/bin/env bash
# Builds the portable wheel into dist/ (run by `./dev wheel`, inside the build root).
#
#   1. A sysroot of Debian bullseye (glibc 2.31): the C library, its headers,
#      libgcc_s and libgomp, unpacked from their .debs, with every absolute
#      symlink made relative so that it points inside the sysroot.
#   2. SLEEF built static and position-independent against that sysroot.
#   3. The wheel, built by this root's GCC against the sysroot with
#      -DKELDA_PORTABLE=ON (cmake/portable/), the test-only probe module beside
#      it, not packaged.
#   4. auditwheel repair: bundles the sysroot's libgomp and gives the
#      manylinux tag that the symbols allow; the build fails above manylinux_2_28.
#   5. tools/wheel_check.py: every symbol of the core and modules binds under
#      the sysroot's glibc, and the core loads there with RTLD_NOW.
#
# The sysroot and SLEEF are cached under $KELDA_CACHE/wheel-toolchain.
# Output: dist/kelda_native-<version>-cp314-cp314-manylinux_2_NN_x86_64.whl and
# build/wheel/probes/ (the probe module, patched to find the wheel's libraries).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
project=$PWD
python=$(command -v python3)
say() { printf '[kelda-wheel] %s\n' "$*" >&2; }

suite=bullseye           # the oldest Debian release on the mirror: glibc 2.31
max_glibc_minor=28       # the wheel's tag may be manylinux_2_28 at most
sleef_version=3.9.0
# SHA-256 of sleef_3.9.0.orig.tar.gz as Debian's signed Sources index lists it (sid, 3.9.0-1).
sleef_sha256=b2a1acd3f1860299848b4e24238a4609fbb85761a1a85bac5573347b90d0440b
arch=x86_64-linux-gnu
cache=${KELDA_CACHE:-$project/build/cache}
tc=$cache/wheel-toolchain
sysroot=$tc/sysroot-$suite
sleef=$tc/sleef-$sleef_version
mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
mkdir -p "$tc"

# An apt of its own for the sysroot's release, so that the root's sources stay as they are.
private_apt() {
  local dir=$tc/apt-$suite
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d" "$dir/debs"
  echo "deb $mirror $suite main" > "$dir/sources.list"
  : > "$dir/status"
  cat > "$dir/apt.conf" <<EOF
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
Acquire::Check-Valid-Until "false";
APT::Architecture "amd64";
EOF
  echo "$dir"
}

prepare_sysroot() {
  [ -f "$sysroot/.ready" ] && return
  say "preparing the $suite sysroot in $sysroot"
  local apt; apt=$(private_apt)
  APT_CONFIG=$apt/apt.conf apt-get update -qq
  (cd "$apt/debs" && rm -f ./*.deb &&
   APT_CONFIG=$apt/apt.conf apt-get download -qq libc6 libc6-dev linux-libc-dev libgcc-s1 libgomp1)
  rm -rf "$sysroot.partial"; mkdir -p "$sysroot.partial"
  local deb link target
  for deb in "$apt"/debs/*.deb; do dpkg-deb -x "$deb" "$sysroot.partial"; done
  # -s: resolve against the sysroot's own tree, never the root's (merged /usr would skew it).
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    case $target in
      /*) ln -sfn "$(realpath -s -m --relative-to="$(dirname "$link")" "$sysroot.partial$target")" "$link" ;;
    esac
  done < <(find "$sysroot.partial" -type l -print0)
  rm -rf "$sysroot"; mv "$sysroot.partial" "$sysroot"
  touch "$sysroot/.ready"
}

link_flags() {
  echo "--sysroot=$sysroot -B$sysroot/usr/lib/$arch -L$sysroot/usr/lib/$arch -L$sysroot/lib/$arch -pthread"
}

prepare_sleef() {
  [ -f "$sleef/.ready" ] && return
  local tarball=$tc/sleef_$sleef_version.orig.tar.gz
  if [ ! -f "$tarball" ]; then
    say "downloading SLEEF $sleef_version's source from Debian's archive"
    "$python" - "$mirror/pool/main/s/sleef/sleef_$sleef_version.orig.tar.gz" "$tarball.part" <<'EOF'
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=120) as r, open(sys.argv[2], "wb") as f:
    f.write(r.read())
EOF
    mv "$tarball.part" "$tarball"
  fi
  local sum; sum=$(sha256sum "$tarball" | cut -d' ' -f1)
  if [ "$sum" != "$sleef_sha256" ]; then
    say "SLEEF's tarball has SHA-256 $sum, not the pinned $sleef_sha256: $tarball"
    exit 1
  fi
  say "building SLEEF $sleef_version, static and position-independent"
  local src=$tc/sleef-src-$sleef_version
  rm -rf "$src" "$sleef"; mkdir -p "$src"
  tar -xzf "$tarball" -C "$src" --strip-components=1
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
    -DCMAKE_C_FLAGS="--sysroot=$sysroot" -DCMAKE_EXE_LINKER_FLAGS="$(link_flags)" \
    -DCMAKE_INSTALL_PREFIX="$sleef" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DSLEEF_BUILD_TESTS=OFF -DSLEEF_BUILD_GNUABI_LIBS=OFF -DSLEEF_ENABLE_TLFLOAT=OFF -DSLEEF_BUILD_DFT=OFF \
    -DSLEEF_BUILD_QUAD=OFF -DSLEEF_DISABLE_SSL=ON -DSLEEF_DISABLE_MPFR=ON -DSLEEF_DISABLE_FFTW=ON >/dev/null
  cmake --build "$src/build" --parallel >/dev/null
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  touch "$sleef/.ready"
}

build_wheel() {
  say "building the wheel against glibc of $suite"
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$project" CCACHE_NOHASHDIR=1
    launcher=(-Ccmake.define.CMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  local libdir=$sleef/lib
  [ -f "$libdir/libsleef.a" ] || libdir=$sleef/lib/$arch
  rm -rf build/wheel/raw
  "$python" -m pip wheel -q --no-build-isolation --no-deps -w build/wheel/raw . \
    -Cbuild-dir=build/wheel/cmake \
    -Ccmake.define.KELDA_PORTABLE=ON -Ccmake.define.KELDA_SYSROOT="$sysroot" \
    -Ccmake.define.SLEEF_INCLUDE_DIR="$sleef/include" -Ccmake.define.SLEEF_LIBRARY="$libdir/libsleef.a" \
    -Ccmake.define.KELDA_TEST_PROBES=ON "${launcher[@]}" >&2
}

repair_wheel() {
  local raw; raw=$(ls build/wheel/raw/*.whl)
  # auditwheel looks for the runtime libraries it bundles on the library path: only the
  # sysroot's libgomp goes there (never the whole sysroot: auditwheel's own Python would load it).
  local gomp=$tc/gomp-$suite
  rm -rf "$gomp"; mkdir -p "$gomp"
  cp -L "$sysroot/usr/lib/$arch/libgomp.so.1" "$gomp/"
  mkdir -p dist
  rm -f dist/kelda_native-*.whl
  PATH="$(dirname "$python"):$PATH" LD_LIBRARY_PATH=$gomp "$python" -m auditwheel repair -w dist "$raw" >&2
  wheel=$(ls dist/kelda_native-*.whl)
  local minor
  minor=$(basename "$wheel" | sed -n 's/.*-manylinux_2_\([0-9]*\)_x86_64\.whl$/\1/p')
  if [ -z "$minor" ] || [ "$minor" -gt "$max_glibc_minor" ]; then
    say "the wheel's tag is not manylinux_2_$max_glibc_minor or lower: $(basename "$wheel")"
    exit 1
  fi
}

# The probe module, built with the wheel's flags, finds the core in the installed
# kelda_native folder and the OpenMP runtime that auditwheel bundled.
place_probes() {
  rm -rf build/wheel/probes; mkdir -p build/wheel/probes
  local probe; probe=$(ls build/wheel/cmake/_kelda_native_probes*.so)
  cp "$probe" build/wheel/probes/
  probe=build/wheel/probes/$(basename "$probe")
  local gomp
  gomp=$("$python" -c 'import sys, zipfile; print(next(n.split("/")[-1] for n in zipfile.ZipFile(sys.argv[1]).namelist() if "/libgomp" in n))' "$wheel")
  patchelf --replace-needed libgomp.so.1 "$gomp" "$probe"
  patchelf --set-rpath '$ORIGIN/kelda_native:$ORIGIN/kelda_native.libs' "$probe"
}

prepare_sysroot
prepare_sleef
build_wheel
repair_wheel
place_probes
"$python" tools/wheel_check.py --sysroot "$sysroot" "$wheel" build/wheel/probes/*.so
say "wheel: $wheel ($(stat -c %s "$wheel") bytes)"
