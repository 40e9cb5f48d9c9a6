# Entry points for people and CI: `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Rebuilds of an unchanged file come from the compiler cache when there is one.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
SANITIZER_ENV = QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp:halt_on_error=1

.PHONY: all deps configure build run test test-asan test-tsan package fuzz clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	./$(BUILD_DIR)/bin/kestrel

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan).
test-asan: deps
	cmake --preset asan $(LAUNCHER)
	cmake --build --preset asan --parallel $(JOBS)
	cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure --parallel $(JOBS)

# The engine's tests (threaded conversions, golden outputs included), the batch session's and the
# player's, built with ThreadSanitizer (build-tsan); run before threading changes land.
test-tsan: deps
	cmake --preset tsan $(LAUNCHER)
	cmake --build --preset tsan --parallel $(JOBS) --target engine_tests staged_tests golden_tests \
		session_tests player_tests
	cd build-tsan && $(SANITIZER_ENV) ctest --output-on-failure --parallel $(JOBS) \
		-L '^(engine_tests|staged_tests|golden_tests|session_tests|player_tests)$$'

# The Debian package, in $(BUILD_DIR): kestrel_<version>_<architecture>.deb.
package: build
	cmake --build $(BUILD_DIR) --target package

# Every fuzz target for FUZZ_SECONDS each, built with clang in build-fuzz (the fuzz preset).
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz --parallel $(JOBS)
	./fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz
