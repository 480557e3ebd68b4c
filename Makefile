# Wraps CMake: build/ is the ordinary build, build-san/ the sanitizer build of the tests.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test test-plain test-san bench fuzz clean install web test-web

all: build

build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j$(JOBS)

run: build
	cd examples && ../build/ravek

test: test-plain test-san

test-plain: build
	cd build && ctest --output-on-failure -j$(JOBS)

test-san:
	@cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DRAVEK_SANITIZE=ON -DRAVEK_BENCH=OFF >/dev/null
	@cmake --build build-san -j$(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

bench: build
	@for b in build/bench/*; do [ -x "$$b" ] && "$$b"; done

fuzz:
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVEK_FUZZ=ON -DRAVEK_SANITIZE=ON -DRAVEK_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS)

install: build
	cmake --install build

clean:
	rm -rf build build-san build-fuzz build-web

# The browser page (build-web/web/) and its test in headless chromium. Both install
# emscripten and chromium when missing; neither is part of `make test`.
web:
	web/tools/build

test-web: build web
	node --experimental-websocket web/tools/test-web.mjs
