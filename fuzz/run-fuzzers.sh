#!/bin/sh
# Runs each fuzz target of a fuzz build for the given number of seconds, one after the other.
# New inputs that reach new code go to <build>/fuzz-corpus/<target> (the seed corpus in the
# repository is only read); a crashing input is kept in <build>/fuzz-crashes/<target>. Once
# its fault is fixed, copy it into fuzz/regressions/<target> so the tests replay it.
# Usage: run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -u
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=$2
shift 2
targets=${*:-"ini options probe dvd"}

failed=""
for target in $targets; do
    corpus="$build/fuzz-corpus/$target"
    crashes="$build/fuzz-crashes/$target"
    mkdir -p "$corpus" "$crashes"
    echo "== $target: $seconds s"
    # Leaks inside the libraries are known by their allocating function, which only the slow
    # unwinder finds through a library built without frame pointers.
    leaks="suppressions=$PWD/fuzz/lsan.supp"
    memory=""
    if [ "$target" = dvd ]; then
        leaks="$leaks:fast_unwind_on_malloc=0"
        # libdvdread sizes a table by what the file says (gigabytes on a damaged disc) and takes
        # a refusal as a damaged table; without one, the sanitizer's bookkeeping for such a block
        # takes seconds, and the fuzzer's malloc limit would report the plug-in's checking child.
        memory="allocator_may_return_null=1:max_allocation_size_mb=64"
    fi
    if ! LSAN_OPTIONS="$leaks" ASAN_OPTIONS="$memory" "$build/bin/fuzz_$target" \
        -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "$PWD/fuzz/corpus/$target" \
        2>"$build/fuzz-$target.log"; then
        failed="$failed $target"
    fi
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' \
        "$build/fuzz-$target.log"
done

if [ -n "$failed" ]; then
    echo "Crashed:$failed; inputs in $build/fuzz-crashes, logs in $build/fuzz-<target>.log"
    exit 1
fi
