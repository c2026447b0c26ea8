# The README's commands. Each installs what it needs first, so either works as
# the first command on a fresh Debian machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps build test demo bench fuzz soak asan tsan windows test-windows clean install package package-windows

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# DESTDIR, when set, is put before PREFIX (staged installs).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD)/package/ (installs under /usr).
package: build
	cpack --config $(BUILD)/CPackConfig.cmake -G DEB -B $(BUILD)/package

demo: build
	scripts/demo $(BUILD)

bench: build
	@scripts/install-deps bench
	scripts/bench $(BUILD)

# Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer. The
# install test stays out: the sanitizer's own dlopen does not search the
# program's run path, which is what that test checks.
asan: deps
	$(MAKE) build BUILD=build-asan CMAKE_FLAGS="-DVS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE "xvfb|slow|install"
	# The saver in a real window, where the leak checker sees SDL's libraries.
	ctest --test-dir build-asan --output-on-failure -L xvfb -R "saver_(preview|hosted)"

# The animation driver's tests under ThreadSanitizer.
tsan: deps
	$(MAKE) build BUILD=build-tsan CMAKE_FLAGS="-DVS_TSAN=ON -DVS_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo"
	ctest --test-dir build-tsan --output-on-failure -L tsan

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_FUZZ=ON -DVS_GUI=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/fuzz build-fuzz

soak: deps
	$(MAKE) build BUILD=build-asan CMAKE_FLAGS="-DVS_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo"
	scripts/soak build-asan

# The Windows build, cross-compiled with mingw-w64; its tests run under wine.
windows:
	@scripts/install-deps windows
	cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS) >/dev/null
	cmake --build build-windows -j $(JOBS)

test-windows: windows
	ctest --test-dir build-windows --output-on-failure -j $(JOBS)

# The Windows archive and installer in build-windows/package/.
package-windows: windows
	cpack --config build-windows/CPackConfig.cmake -B build-windows/package

clean:
	rm -rf build build-asan build-tsan build-fuzz build-windows demo
