#!/usr/bin/env bash
# Runs README's set-up commands on a brand-new minimal Debian 12 (bookworm):
# a root made with debootstrap --variant=minbase, nothing else installed, and a
# clean clone of the repository's current commit (what is committed, not the
# working tree's changes).
#   scripts/fresh-machine.sh           README's run command (the first one)
#   scripts/fresh-machine.sh --tests   that, then README's test command
# The pristine root is made once and kept in QRSYM_FRESH_CACHE (default
# /var/cache/qrsym-fresh-machine); every run works in a copy of it, which is
# removed afterwards. Needs root (debootstrap, chroot, mounts) and the network
# (the root installs its packages with apt from the machine's own mirror).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

with_tests=false
case "${1:-}" in
  "") ;;
  --tests) with_tests=true ;;
  *)
    echo "usage: scripts/fresh-machine.sh [--tests]" >&2
    exit 2
    ;;
esac

if [[ $(id -u) -ne 0 ]]; then
  echo "fresh-machine.sh must run as root: it makes a Debian root with debootstrap," \
    "mounts /proc, /sys and /dev in it and runs the commands there with chroot." >&2
  echo "Run it with:  sudo scripts/fresh-machine.sh $*" >&2
  exit 1
fi

# README's set-up commands: the first two lines of the block after "## Set-up".
readme_command() {
  awk -v want="$1" '
    /^## Set-up/ { section = 1; next }
    section && /^```/ { if (inside) exit; inside = 1; next }
    inside { sub(/[ \t]*#.*/, ""); if ($0 != "" && ++n == want) { print; exit } }
  ' README.md
}
run_command=$(readme_command 1)
test_command=$(readme_command 2)
if [[ -z $run_command || -z $test_command ]]; then
  echo "fresh-machine.sh: README.md has no set-up block with two commands" >&2
  exit 1
fi

# The Debian mirror of this machine's apt sources (one-line and deb822 files).
debian_mirror() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local f
  for f in "${files[@]}"; do
    [[ -r $f ]] || continue
    awk '
      /^[ \t]*deb[ \t]/ {
        for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
        if ($(i + 1) ~ /^bookworm$/) { print $i; exit }
      }
      /^Types:/ { deb = ($0 ~ /[ \t]deb([ \t]|$)/) }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { if (deb && $0 ~ /[ \t]bookworm([ \t]|$)/ && uri != "") { print uri; exit } }
      /^[ \t]*$/ { deb = 0; uri = "" }
    ' "$f"
  done | head -n 1
}
mirror=$(debian_mirror)
mirror=${mirror:-http://deb.debian.org/debian}

cache=${QRSYM_FRESH_CACHE:-/var/cache/qrsym-fresh-machine}
pristine=$cache/bookworm-minbase
mkdir -p "$cache"

if ! command -v debootstrap >/dev/null; then
  echo "== Installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# The pristine root, made once (under a lock, and renamed into place only when
# complete, so that an interrupted debootstrap never leaves a half root).
(
  flock 9
  if [[ ! -f $pristine/.complete ]]; then
    echo "== Making a minimal Debian 12 root with debootstrap from $mirror"
    rm -rf --one-file-system "$pristine.new"
    start=$SECONDS
    debootstrap --variant=minbase bookworm "$pristine.new" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
      tail -n 20 "$cache/debootstrap.log" >&2
      exit 1
    }
    touch "$pristine.new/.complete"
    rm -rf --one-file-system "$pristine"
    mv "$pristine.new" "$pristine"
    echo "   made in $((SECONDS - start)) s, kept in $pristine"
  fi
) 9>"$cache/lock"

work=$(mktemp -d "$cache/run.XXXXXX")
root=$work/root
mounted=()

# Unmounts what was mounted (last first) and removes the copy; the copy is
# removed only when nothing is mounted below it any more.
clean_up() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  if awk -v root="$root/" 'index($5 "/", root) == 1 { found = 1 } END { exit !found }' \
    /proc/self/mountinfo; then
    echo "fresh-machine.sh: mounts remain below $root; it is left in place" >&2
    return
  fi
  rm -rf --one-file-system "$work"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in_root() {
  local target=$root/$1
  shift
  mount "$@" "$target"
  mounted+=("$target")
}

echo "== Fresh root: a copy of the pristine one, and a clean clone of $(git rev-parse --short HEAD)"
cp -a "$pristine" "$root"
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "   (changes not committed are not part of the clone)"
fi
git clone --quiet --no-hardlinks --no-checkout "$repo" "$root/srv/qrsym"
git -C "$root/srv/qrsym" checkout --quiet --detach "$(git rev-parse HEAD)"

# The root is on this machine's network: its name servers, and the local
# certificate authorities this machine trusts (a network that inspects TLS
# has one), which Debian's ca-certificates adds to the system bundle when it
# is installed and which Node's npm then takes from that bundle too.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
node_ca=()
if compgen -G "/usr/local/share/ca-certificates/*" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -rL /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  node_ca=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
fi

# What programs and the test suite expect of a running system: processes,
# devices and terminals, a memory file system on /dev/shm, and /sys.
mount_in_root proc -t proc proc
mount_in_root sys -t sysfs sysfs
mount_in_root dev --bind /dev
mount_in_root dev/pts -t devpts -o newinstance,ptmxmode=0666 devpts
mount_in_root dev/shm -t tmpfs -o mode=1777 shm

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/srv TERM=dumb LANG=C.UTF-8 "${node_ca[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /srv/qrsym && $1"
}

timed() {
  local name=$1 command=$2 start=$SECONDS
  echo "== $name in the fresh root: $command"
  if ! in_root "$command"; then
    echo "== FAILED in the fresh root after $((SECONDS - start)) s: $command" >&2
    exit 1
  fi
  echo "== $name passed in $((SECONDS - start)) s"
}

timed "Run command" "$run_command"
if $with_tests; then
  timed "Test command" "$test_command"
fi
