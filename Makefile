# The README's commands. Two build trees from one source tree:
# build/host (native Linux) and build/win32 (mingw-w64 i686, tests under Wine).
JOBS ?= $(shell nproc)
HOST := build/host
WIN := build/win32
RELEASE := build/release
CMAKE_FLAGS ?=

.PHONY: all deps build host win32 release test test-host test-win32 run bench fuzz format clean

all: build

deps:
	@scripts/install-deps

$(HOST)/CMakeCache.txt: | deps
	cmake -S . -B $(HOST) $(CMAKE_FLAGS) >/dev/null

$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(CMAKE_FLAGS) >/dev/null

host: deps $(HOST)/CMakeCache.txt
	cmake --build $(HOST) -j $(JOBS)

win32: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS)

build: host win32

# The setup as it ships: size-optimised, stripped, reproducible
# (cmake/ReleaseStub.cmake), and the sample payload with every program it
# carries built the same way (build/release/sample-payload). Tests use the
# debug build of build/win32.
$(RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DLYRENTA_RELEASE_STUB=ON -DLYRENTA_TESTS=OFF $(CMAKE_FLAGS) >/dev/null

release: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS) --target LyrentaSetup sample_payload

test: build
	scripts/with-test-env scripts/run-tests $(HOST) $(WIN)

run: build release
	scripts/run-sample

bench: build release
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLYRENTA_BENCH=ON -DLYRENTA_TESTS=OFF >/dev/null
	cmake --build build/bench -j $(JOBS)
	[ -n "$$LYRENTA_BENCH_QUICK" ] || scripts/run-benchmarks build/bench
	JOBS=$(JOBS) scripts/bench-install

fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLYRENTA_FUZZ=ON -DLYRENTA_TESTS=OFF >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	scripts/run-fuzzers build/fuzz

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
