# Wraps CMake: build/ is the ordinary build, build-san/ the sanitizer build of the tests.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test test-plain test-san test-web-present bench fuzz fuzz-run clean install web test-web

all: build

build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j$(JOBS)

run: build
	cd examples && ../build/ravek

test: test-plain test-san test-web-present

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

# Every fuzz target for SECONDS seconds, starting from its seed corpus in tests/fuzz/ (the
# corpus it grows is kept in build-fuzz/corpus/). Fails when any target finds a fault; the
# input that shows it is left in build-fuzz/findings/.
SECONDS ?= 60
fuzz-run: fuzz
	@mkdir -p build-fuzz/findings; status=0; \
	for t in build-fuzz/fuzz_*; do \
	  [ -x "$$t" ] || continue; name=$$(basename $$t); seeds=tests/fuzz/corpus_$${name#fuzz_}; \
	  mkdir -p build-fuzz/corpus/$$name; [ -d "$$seeds" ] || seeds=; \
	  echo "== $$name ($(SECONDS) s)"; \
	  if ! "$$t" -max_total_time=$(SECONDS) -print_final_stats=1 -close_fd_mask=1 \
	      -artifact_prefix=build-fuzz/findings/$$name- build-fuzz/corpus/$$name $$seeds \
	      >build-fuzz/$$name.log 2>&1; then \
	    echo "$$name: FINDING, see build-fuzz/$$name.log"; status=1; \
	  fi; \
	  grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/$$name.log | tail -1; \
	done; exit $$status

install: build
	cmake --install build

clean:
	rm -rf build build-san build-fuzz build-web

# The browser page (build-web/web/) and its test in headless chromium. Both install
# emscripten and chromium when missing (as root); `make web` also fetches utf8proc's
# source from Debian into build-web/utf8proc/.
web:
	web/tools/build

test-web: build web
	node --experimental-websocket web/tools/test-web.mjs

# `make test` runs the page's tests where emscripten, chromium and node are installed
# (.ci/run installs them); elsewhere it says they were left out.
test-web-present:
	@if command -v em++ >/dev/null && command -v chromium >/dev/null && command -v node >/dev/null; then \
	  $(MAKE) --no-print-directory test-web; \
	else \
	  echo "make test: the page's tests left out (no em++, chromium or node; make test-web installs them)"; \
	fi
