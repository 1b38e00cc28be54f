#!/usr/bin/env bash
# Installs the build to a temporary prefix and checks that nothing installed
# reaches back into the build folder: every binary's run path is $ORIGIN alone,
# every library of the project resolves inside the prefix, and a tool started
# from the prefix with an empty environment does its work there.
set -u
cmake="$1"
build="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail=0
check() { if ! eval "$2"; then echo "FAILED: $1"; fail=1; fi; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
check "cmake --install" '[ $? -eq 0 ]' || cat "$work/install.log"
check "the tool is installed" '[ -x "$prefix/orva_set_password" ]'

elves=0
for f in "$prefix"/*; do
  [ -f "$f" ] && head -c 4 "$f" | grep -q 'ELF' || continue
  elves=$((elves + 1))
  paths=$(readelf -d "$f" | grep -E '\((RUNPATH|RPATH)\)' | sed 's/.*: \[\(.*\)\]/\1/')
  check "$(basename "$f"): run path '$paths' is \$ORIGIN only" '[ "$paths" = "\$ORIGIN" ]'
  # The loader's own answer, with no help from the environment.
  env -i /usr/bin/ldd "$f" >"$work/ldd" 2>&1
  check "$(basename "$f"): every library found" '! grep -q "not found" "$work/ldd"'
  check "$(basename "$f"): nothing loaded from the build folder" '! grep -qF "$build" "$work/ldd"'
  for lib in $(grep -oE 'lib(HueTrim|TintShift|Tristim|Plateau|OrvaBus|OrvaPlatform|OrvaSerial|SupplyLib|UsbLink|plk)[A-Za-z]*\.so' "$work/ldd" | sort -u); do
    check "$(basename "$f"): $lib from the prefix" 'grep -qF "$lib => $prefix/$lib" "$work/ldd"'
  done
done
check "binaries found in the prefix" '[ $elves -gt 3 ]'

# The tool from the prefix, started with an empty environment: it answers
# --help, and it writes a password record where it says it did.
env -i "$prefix/orva_set_password" --help >"$work/help" 2>&1
check "--help exits 0" '[ $? -eq 0 ]'
check "--help shows the usage" 'grep -q "^usage: orva_set_password" "$work/help"'
echo "a-password" | env -i HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$prefix/orva_set_password" Operator.HueTrim \
  >"$work/out" 2>&1
rc=$?
cat "$work/out"
check "the tool runs from the prefix" '[ $rc -eq 0 ]'
check "it says what it wrote" 'grep -qF "wrote Operator.HueTrim to $work/config/orvalux-passwords.conf" "$work/out"'
check "the record is written" 'grep -qF "Operator.HueTrim=pbkdf2-sha256\$600000\$" "$work/config/orvalux-passwords.conf"'
exit $fail
