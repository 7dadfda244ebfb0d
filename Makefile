# Thin front over CMake. Every target first makes sure the machine has what the build needs.
JOBS ?= $(shell nproc)
# The build's own makes are nested; their "Entering directory" lines only hide what happened.
MAKEFLAGS += --no-print-directory
# Where ccache is installed, every build folder and clone shares compiled objects: paths below the
# checkout are hashed relative to it, so a fresh clone or a second preset recompiles only what
# changed.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

.PHONY: all bootstrap configure build test test-sanitize demo bench clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake --preset default $(LAUNCHER) >/dev/null

# Everything: the plug-in, quorvis, the test suite and the Windows package.
build: configure
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default -j $(JOBS)

test-sanitize: bootstrap
	@cmake --preset sanitize $(LAUNCHER) >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# Only what the demo runs: the plug-in, quorvis and the demo data generator.
demo: configure
	@cmake --build --preset default -j $(JOBS) --target Tandrel quorvis make_demo_data
	@scripts/demo

# The benchmarks in a Release build: this machine's limits, the voxel loop beside the numpy peer
# of ../shared/bench, and quorvis compare end to end beside the nibabel + numpy peer.
bench: bootstrap
	@scripts/bootstrap-bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release $(LAUNCHER) >/dev/null
	@cmake --build build-bench -j $(JOBS) \
		--target tandrel_bench machine_limits quorvis Tandrel make_demo_data
	@/usr/bin/python3 bench/run_bench.py --build build-bench \
		--peer ../shared/bench/peer_numpy.py --e2e-peer bench/peer_nibabel.py

clean:
	rm -rf build build-sanitize

# The Windows package (Tandrel.dll, and Quorvis.exe to try it with), cross-built with MinGW-w64.
.PHONY: windows
windows: bootstrap
	@cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-windows -j $(JOBS)
	@echo "windows: build-windows/Tandrel.dll and build-windows/Quorvis.exe"

# Fuzzing: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. Each target runs
# FUZZ_SECONDS (e.g. make fuzz FUZZ_SECONDS=10).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := sdm_reader run_reader parameters

.PHONY: fuzz valgrind

fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTANDREL_SANITIZE=ON -DTANDREL_FUZZ=ON $(LAUNCHER) \
		-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@tests/fuzz/run_fuzzers.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The comparison end to end on a small run under valgrind's memcheck: no leak, no invalid access.
valgrind: build
	@tests/hardening/valgrind_comparison.sh build
