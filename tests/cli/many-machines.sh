#!/bin/sh
# Runs the README's many-machine recipe as written, with this build's kestrel-cli, against two
# "hosts" that are this machine: an sshd of the test's own (its own host key, user key and port,
# the remote side's home in the test's folder), or, where no sshd can run here, a stand-in for
# ssh that runs the commands locally.
# Usage: many-machines.sh README KESTREL_CLI
set -eu
readme=$1
cli=$(readlink -f "$2")
work=$(mktemp -d)
sshd_pid=""
cleanup() {
    if [ -n "$sshd_pid" ]; then
        kill "$sshd_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A run cut short still stops its sshd: the EXIT trap runs on the way out.
trap 'exit 1' INT TERM HUP PIPE
fail() {
    echo "FAIL: $*"
    exit 1
}

local_home=$work/home
remote_home=$work/remote
mkdir -p "$local_home/out" "$remote_home" "$work/bin"
ln -s "$cli" "$work/bin/kestrel-cli"
clip() {
    mkdir -p "$(dirname "$1")"
    ffmpeg -v error -nostdin -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
        -f lavfi -i sine=duration=1 -c:v libx264 -c:a aac "$1"
}
# Two inputs of one base name, and names a shell and rsync must be careful with.
clip "$local_home/Videos/a/clip.mp4"
clip "$local_home/Videos/b/clip.mp4"
clip "$local_home/Videos/c d/it's here.mp4"
originals=$(cd "$local_home/Videos" && find . -type f | sort)

# The hosts' environment: kestrel-cli on the PATH, the login in the remote home, as a host's
# own home would be.
remote_env="PATH=$work/bin:/usr/bin:/bin HOME=$remote_home KESTREL_CONFIG_DIR=$remote_home/config"

start_sshd() {
    [ -x /usr/sbin/sshd ] || return 1
    # sshd insists on its privilege separation folder, which a package install normally makes.
    [ -d /run/sshd ] || mkdir -p -m 0755 /run/sshd 2>/dev/null || return 1
    ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
    cp "$work/user_key.pub" "$work/authorized_keys"
    for attempt in 1 2 3 4 5; do
        port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 20000))
        cat > "$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile none
StrictModes no
UsePAM no
PermitRootLogin yes
PasswordAuthentication no
KbdInteractiveAuthentication no
SetEnv $remote_env
ForceCommand cd "\$HOME" && eval "\$SSH_ORIGINAL_COMMAND"
EOF
        cat > "$work/ssh_config" <<EOF
Host host1 host2
    HostName 127.0.0.1
    Port $port
    User $(id -un)
    IdentityFile $work/user_key
    IdentitiesOnly yes
    UserKnownHostsFile /dev/null
    StrictHostKeyChecking no
    LogLevel ERROR
    BatchMode yes
EOF
        /usr/sbin/sshd -D -f "$work/sshd_config" -E "$work/sshd.log" &
        sshd_pid=$!
        for wait in 1 2 3 4 5 6 7 8 9 10; do
            if ssh -F "$work/ssh_config" host1 true 2>/dev/null; then
                echo "hosts: sshd on port $port"
                PARALLEL_SSH="ssh -F $work/ssh_config"
                return 0
            fi
            kill -0 "$sshd_pid" 2>/dev/null || break
            sleep 0.5
        done
        kill "$sshd_pid" 2>/dev/null || true
        wait "$sshd_pid" 2>/dev/null || true
        sshd_pid=""
    done
    return 1
}

# Takes ssh's arguments, drops the options and the host, and runs the command here, in the remote
# home with the remote environment; how rsync and parallel reach a "host" without sshd.
stand_in() {
    cat > "$work/bin/ssh-stand-in" <<EOF
#!/bin/sh
host=""
while [ \$# -gt 0 ]; do
    case \$1 in
    --) shift; break ;;
    -[bcDEeFIiJLlmOoPpQRSWw]) shift 2 ;;
    -*) shift ;;
    *) [ -z "\$host" ] || break; host=\$1; shift ;;
    esac
done
cd "$remote_home" && exec env $remote_env sh -c "\$*"
EOF
    chmod +x "$work/bin/ssh-stand-in"
    PARALLEL_SSH="$work/bin/ssh-stand-in"
    echo "hosts: no sshd here, the local stand-in for ssh"
}

# MANY_MACHINES_STAND_IN=1 tries the stand-in where sshd would run.
if [ -n "${MANY_MACHINES_STAND_IN:-}" ] || ! start_sshd; then
    stand_in
fi
export PARALLEL_SSH

recipe=$(sed -n '/<!-- many-machines-example -->/,/<!-- \/many-machines-example -->/p' "$readme" |
    grep -v '<!--' | sed 's/^    //')
[ -n "$recipe" ] || fail "no recipe in $readme"
run_recipe() {
    HOME="$local_home" PATH="$work/bin:$PATH" sh -c "$recipe" > "$work/run.log" 2>&1
}

decodes() {
    [ "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" | cut -c1)" = 1 ]
}

# 1. Every input converted, each to a name of its own, the originals untouched, nothing left on
#    the hosts.
run_recipe || { cat "$work/run.log"; fail "the recipe failed"; }
outputs=$(cd "$local_home/out" && find . -name '*.mp4' | sort)
[ "$(echo "$outputs" | wc -l)" -eq 3 ] || fail "outputs: $outputs"
[ "$(echo "$outputs" | sed 's/-[0-9]*\.mp4$//' | sort | uniq -c | awk '$1 == 2' | wc -l)" -eq 1 ] ||
    fail "the two clip.mp4 inputs did not come back as two clip outputs: $outputs"
for output in $outputs; do
    decodes "$local_home/out/$output" || fail "$output does not decode"
done
[ "$(cd "$local_home/Videos" && find . -type f | sort)" = "$originals" ] ||
    fail "the inputs changed"
leftovers=$(find "$remote_home" -type f ! -path '*/.parallel/tmp/sshlogin/*')
[ -z "$leftovers" ] || fail "left on the hosts: $leftovers"

# 2. A failing job makes the run fail, and no file of that job's name (here a stale one a host
#    kept from before, in the folder a login starts in) comes back in place of an output.
rm -rf "$local_home/out" "$local_home/Videos"
mkdir -p "$local_home/out"
clip "$local_home/Videos/good.mp4"
mkdir -p "$local_home/Videos/bad"
echo "not a video" > "$local_home/Videos/bad/broken.mp4"
for n in 1 2; do
    echo "stale" > "$remote_home/broken-$n.mp4"
    echo "stale" > "$remote_home/good-$n.mp4"
done
if run_recipe; then
    cat "$work/run.log"
    fail "a failed job left the run's status 0"
fi
outputs=$(cd "$local_home/out" && find . -name '*.mp4')
[ "$(echo "$outputs" | wc -l)" -eq 1 ] || fail "outputs after a failed job: $outputs"
case $outputs in
./good-*.mp4) decodes "$local_home/out/$outputs" || fail "$outputs is not the new output" ;;
*) fail "unexpected output $outputs" ;;
esac
failed=$(awk 'NR > 1 && $7 != 0' "$local_home/out/jobs.log" | wc -l)
[ "$failed" -eq 1 ] || fail "jobs.log counts $failed failed jobs"
echo "the recipe ran as written: outputs, names, failures and leftovers as promised"
