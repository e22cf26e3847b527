"""Check that a portable wheel's libraries bind under an older glibc.

    python tools/wheel_check.py --sysroot SYSROOT WHEEL [EXTRA.so ...]

Two checks, both against the C library, libm, libgcc_s and the other system
libraries of SYSROOT (an older Debian, unpacked by tools/wheel.sh):

1. Symbols, as the dynamic linker binds them with RTLD_NOW: every undefined
   symbol of every shared object in the wheel (and of the EXTRA objects, placed
   as if installed beside the wheel's modules) is defined, at the symbol
   version it asks for, by an object among its dependencies, the wheel's own
   libraries included. CPython's C API is the interpreter's, so names starting
   with Py or _Py are left to it.
2. Loading: a small program linked against SYSROOT, run by SYSROOT's own
   dynamic loader, opens the core library with RTLD_NOW, which binds every
   symbol of the core and of the OpenMP runtime bundled with it.

Prints one line per object and exits non-zero on the first object that fails.
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

from elftools.elf.dynamic import DynamicSection
from elftools.elf.elffile import ELFFile
from elftools.elf.gnuversions import GNUVerDefSection, GNUVerNeedSection, GNUVerSymSection

ARCH = "x86_64-linux-gnu"
CORE = "libkelda_native_core.so"


@dataclass
class SharedObject:
    path: Path
    needed: list[str] = field(default_factory=list)
    runpath: list[str] = field(default_factory=list)
    defined: set[tuple[str, str | None]] = field(default_factory=set)  # (name, version or None)
    undefined: list[tuple[str, str | None]] = field(default_factory=list)


def read(path: Path) -> SharedObject:
    """The dynamic section and the versioned dynamic symbols of an ELF shared object."""
    so = SharedObject(path)
    with path.open("rb") as f:
        elf = ELFFile(f)
        version_names: dict[int, str] = {}
        versym = None
        for section in elf.iter_sections():
            if isinstance(section, DynamicSection):
                for tag in section.iter_tags():
                    if tag.entry.d_tag == "DT_NEEDED":
                        so.needed.append(tag.needed)
                    elif tag.entry.d_tag in ("DT_RUNPATH", "DT_RPATH"):
                        so.runpath += (tag.runpath if tag.entry.d_tag == "DT_RUNPATH" else tag.rpath).split(":")
            elif isinstance(section, GNUVerDefSection):
                for verdef, auxiliaries in section.iter_versions():
                    version_names[verdef.entry.vd_ndx] = next(auxiliaries).name
            elif isinstance(section, GNUVerNeedSection):
                for _, auxiliaries in section.iter_versions():
                    for aux in auxiliaries:
                        version_names[aux.entry.vna_other] = aux.name
            elif isinstance(section, GNUVerSymSection):
                versym = section
        dynsym = elf.get_section_by_name(".dynsym")
        for index, symbol in enumerate(dynsym.iter_symbols()):
            if not symbol.name:
                continue
            version = None
            if versym is not None:
                ndx = versym.get_symbol(index).entry.ndx
                if isinstance(ndx, int) and ndx >= 2:
                    version = version_names.get(ndx & 0x7FFF)
            if symbol.entry.st_shndx == "SHN_UNDEF":
                if symbol.entry.st_info.bind != "STB_WEAK":
                    so.undefined.append((symbol.name, version))
            elif symbol.entry.st_info.bind in ("STB_GLOBAL", "STB_WEAK", "STB_GNU_UNIQUE", "STB_LOOS"):
                so.defined.add((symbol.name, version))
                so.defined.add((symbol.name, None))
    return so


def resolve(name: str, so: SharedObject, system_dirs: list[Path]) -> Path | None:
    """Where the dynamic linker finds a DT_NEEDED name: the object's run path, then the system."""
    dirs = [Path(p.replace("$ORIGIN", str(so.path.parent))) for p in so.runpath] + system_dirs
    for d in dirs:
        if (d / name).exists():
            return (d / name).resolve()
    return None


def check_symbols(objects: list[Path], system_dirs: list[Path]) -> list[str]:
    cache: dict[Path, SharedObject] = {}

    def load(path: Path) -> SharedObject:
        if path not in cache:
            cache[path] = read(path)
        return cache[path]

    failures = []
    for path in objects:
        so = load(path)
        scope: list[SharedObject] = []
        queue, seen, missing = [so], {so.path}, []
        while queue:  # breadth first, as the loader orders a library's dependencies
            current = queue.pop(0)
            scope.append(current)
            for name in current.needed:
                found = resolve(name, current, system_dirs)
                if found is None:
                    missing.append(f"{name} (needed by {current.path.name})")
                elif found not in seen:
                    seen.add(found)
                    queue.append(load(found))
        unbound = [
            f"{name}@{version}" if version else name
            for name, version in so.undefined
            if not name.startswith(("Py", "_Py")) and not any((name, version) in lib.defined for lib in scope[1:])
        ]
        status = "ok" if not (missing or unbound) else "FAILED"
        print(f"[wheel-check] symbols of {path.name}: {len(so.undefined)} undefined, {status}")
        if missing:
            failures.append(f"{path.name}: libraries not found: {', '.join(missing)}")
        if unbound:
            failures.append(f"{path.name}: symbols not bound: {', '.join(sorted(unbound)[:20])}")
    return failures


def check_layout(site: Path) -> list[str]:
    """Nothing at the root of site-packages but the modules, their stubs and the packages' folders,
    so that no other distribution's files of the same names are overwritten."""
    allowed = re.compile(r"(_kelda_native(_ext)?(\.cpython-[^/]+\.so|\.pyi|-stubs)"
                         r"|kelda_native(\.libs)?|kelda_native-[^/]+\.dist-info|_kelda_native_probes\.cpython-[^/]+\.so)")
    stray = sorted(p.name for p in site.iterdir() if not allowed.fullmatch(p.name))
    print(f"[wheel-check] top level: {', '.join(sorted(p.name for p in site.iterdir()))}")
    return [f"files at the root of site-packages: {', '.join(stray)}"] if stray else []


LOAD_PROGRAM = r"""
#include <dlfcn.h>
#include <stdio.h>
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!dlopen(argv[i], RTLD_NOW | RTLD_GLOBAL)) { fprintf(stderr, "%s\n", dlerror()); return 1; }
  }
  return 0;
}
"""


def check_load(core: Path, sysroot: Path, work: Path) -> list[str]:
    source = work / "load.c"
    source.write_text(LOAD_PROGRAM)
    program = work / "load"
    lib = sysroot / "usr" / "lib" / ARCH
    subprocess.run(["gcc", f"--sysroot={sysroot}", f"-B{lib}", f"-L{lib}", f"-L{sysroot / 'lib' / ARCH}",
                    str(source), "-o", str(program), "-ldl"], check=True)
    loader = sysroot / "lib64" / "ld-linux-x86-64.so.2"
    library_path = f"{sysroot / 'lib' / ARCH}:{lib}"
    result = subprocess.run([str(loader), "--library-path", library_path, str(program), str(core)],
                            capture_output=True, text=True, env={"PATH": os.environ.get("PATH", "")})
    glibc = subprocess.run([str(loader), "--library-path", library_path, str(sysroot / "lib" / ARCH / "libc.so.6")],
                           capture_output=True, text=True).stdout.splitlines()[:1]
    print(f"[wheel-check] {core.name} opened with RTLD_NOW under {' '.join(glibc) or loader}: "
          f"{'ok' if result.returncode == 0 else 'FAILED'}")
    return [] if result.returncode == 0 else [f"{core.name} does not load: {result.stderr.strip()}"]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sysroot", type=Path, required=True, help="the older Debian's unpacked libraries")
    parser.add_argument("wheel", type=Path)
    parser.add_argument("extra", type=Path, nargs="*", help="objects to check as if installed beside the modules")
    args = parser.parse_args()
    system_dirs = [args.sysroot / "lib" / ARCH, args.sysroot / "usr" / "lib" / ARCH, args.sysroot / "lib64"]
    with tempfile.TemporaryDirectory() as tmp:
        site = Path(tmp) / "site-packages"
        with zipfile.ZipFile(args.wheel) as wheel:
            wheel.extractall(site)
        for extra in args.extra:
            (site / extra.name).write_bytes(extra.read_bytes())
        failures = check_layout(site)
        objects = sorted(p for p in site.rglob("*.so*") if p.is_file())
        failures += check_symbols(objects, system_dirs)
        core = next(site.rglob(CORE), None)
        if core is None:
            failures.append(f"{CORE} is not in the wheel")
        else:
            failures += check_load(core, args.sysroot, Path(tmp))
    for failure in failures:
        print(f"[wheel-check] {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
