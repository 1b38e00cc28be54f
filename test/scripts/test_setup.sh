#!/usr/bin/env bash
# Runs scripts/setup.sh with a PATH that holds only stand-ins: "id" says the
# user is not root, "dpkg-query" reports two packages missing, "locale" lists
# the test locale, and there is no sudo (then a sudo that only records).
set -u
setup="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
for tool in grep cat; do ln -s "$(command -v $tool)" "$bin/$tool"; done
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo 1000
STUB
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
case " $MISSING " in *" $last "*) exit 1 ;; esac
printf 'install ok installed'
STUB
cat >"$bin/locale" <<'STUB'
#!/bin/sh
echo C.utf8
echo de_DE.utf8
STUB
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/locale
bash=$(command -v bash)
fail=0
check() { if ! eval "$2"; then echo "FAILED: $1"; fail=1; fi; }

# Nothing missing: quiet success, whoever runs it.
MISSING="" PATH="$bin" "$bash" "$setup" >"$work/out" 2>&1
check "nothing missing exits 0" '[ $? -eq 0 ]'
check "nothing missing says nothing" '[ ! -s "$work/out" ]'

# Two packages missing, no root, no sudo: named, with the command, exit 1.
MISSING="libssl-dev fonts-noto-cjk" PATH="$bin" "$bash" "$setup" >"$work/out" 2>&1
rc=$?
cat "$work/out"
check "refuses with exit 1" '[ $rc -eq 1 ]'
check "names the missing packages" 'grep -q "Missing packages: libssl-dev fonts-noto-cjk" "$work/out"'
check "gives the install command" 'grep -q "apt-get install -y --no-install-recommends libssl-dev fonts-noto-cjk" "$work/out"'
check "no shell error" '! grep -qi "command not found" "$work/out"'

# With sudo the packages are installed through it.
cat >"$bin/sudo" <<'STUB'
#!/bin/sh
echo "$*" >>"$SUDO_LOG"
STUB
chmod +x "$bin/sudo"
SUDO_LOG="$work/sudo.log" MISSING="libssl-dev" PATH="$bin" "$bash" "$setup" >"$work/out" 2>&1
rc=$?
check "installs through sudo" '[ $rc -eq 0 ] && grep -q "apt-get install -y -qq --no-install-recommends libssl-dev" "$work/sudo.log"'
exit $fail
