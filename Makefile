# Entry points: `make run` runs the application, `make test` builds and passes
# the tests. Both install what they need first (tools/setup).
ROOT      := $(abspath .)
JOBS      ?= $(shell nproc)
GENERATOR := -G Ninja
export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := 1

.PHONY: setup release run live-demo test test-heavy screens tsan bench fuzz-build fuzz clean

setup:
	@tools/setup

release: setup
	@cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVELORA_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

run: release
	@tools/run build/release $(ARGS)

# The live-streaming proxy playing a stream by itself, against stand-ins of
# the CDN, index service, tracker and a peer (tools/live-demo).
live-demo: release
	@tools/live-demo build/release $(SEGMENTS)

test: setup
	@cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELORA_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure --timeout 300 -j $(JOBS) -LE heavy

test-heavy: setup
	@cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELORA_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure --timeout 3600 -j $(JOBS) -L heavy

# The screens drawn against the stand-in service, one PNG per screen in
# build/screens/<screen>.png (VELORA_SCREENS_DIR elsewhere); the programs
# carry the ctest label "screens".
screens: setup
	@cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELORA_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure --timeout 300 -j $(JOBS) -L screens

# ThreadSanitizer run of the threaded tests (label "threads"); not part of
# `make test`. The suppressions cover only libraries built without the
# sanitizer: Debian's HTTP server library, Mesa's rasteriser, the web engine
# with GLib, FFmpeg and GDAL (see the file). They hold for the build as well,
# whose data writers run under the sanitizer too.
TSAN_RUN := TSAN_OPTIONS="suppressions=$(ROOT)/tools/tsan-suppressions.txt $$TSAN_OPTIONS"
tsan: setup
	@cmake -S . -B build/tsan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELORA_TSAN=ON >/dev/null
	@$(TSAN_RUN) cmake --build build/tsan -j $(JOBS)
	@cd build/tsan && $(TSAN_RUN) ctest --output-on-failure --timeout 300 -j $(JOBS) -L threads

bench: setup
	@cmake -S . -B build/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVELORA_TESTS=OFF -DVELORA_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@tools/run-benches build/bench

# `make fuzz-build` only builds the fuzz targets (CI builds them beside the
# tests and runs them afterwards).
fuzz-build:
	@tools/setup fuzz
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELORA_TESTS=OFF -DVELORA_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target velora_fuzzers

fuzz: fuzz-build
	@tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
