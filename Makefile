# SPDX-License-Identifier: MIT
# Two commands for a new machine: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps build play test test-sanitize bench clean golden pot

all: build

deps:
	@scripts/install-deps.sh build

test-deps:
	@scripts/install-deps.sh test web

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Only what a player needs: the program and its window module (the CMake target vrtulnik_play), not the
# tests, the benchmarks or the tools.
play: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target vrtulnik_play
	./build/vrtulnik

# Every deterministic test must pass the first time. The suites labelled realtime (the real window, the
# page, the window replay, the signal faults) play the game in real time, where a bird may take a
# helicopter the test is watching: they alone get up to two more tries.
CTEST_SUITE = $(2) ctest --preset $(1) -j $(JOBS) -LE realtime && $(2) ctest --preset $(1) -j $(JOBS) -L realtime --repeat until-pass:3

test: test-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	$(call CTEST_SUITE,default)

# The window tests draw through SDL's software renderer here, so that no GL driver is loaded whose memory,
# kept to the end, LeakSanitizer would report; D-Bus's connection is suppressed (tests/reliability/), and
# the list of suppressions used is not printed, since the tests that read a game's standard error whole
# would take it for the game's.
test-sanitize: test-deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	$(call CTEST_SUITE,sanitize,SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/reliability/lsan-display.supp:print_suppressions=0)

# The messages' catalogue: po/vrtulnik.pot written again from the messages the sources mark, and po/cs.po
# brought up to it (new messages untranslated, for a translator; texts.run-catalogue fails until they are).
pot:
	po/refresh.sh --merge

# Rewrites the expected outcomes of the golden games: a deliberate, reviewed step.
golden: build
	tests/golden/regenerate.sh build/vrtulnik

# Every build folder the presets make, and the Windows build's libraries with their fetched sources.
clean:
	rm -rf build build-release build-sanitize build-web build-fuzz build-bench-count
	rm -rf build-statcheck build-statcheck-gcc build-statcheck-clang build-node
	rm -rf build-windows build-windows-deps

# libFuzzer targets in their own clang build: the regression cases once, then FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
.PHONY: fuzz soak
fuzz:
	@scripts/install-deps.sh build fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_script fuzz_game fuzz_info fuzz_settings make_game_corpus
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# A million frames of random input under LeakSanitizer, then the same game on the player's build for
# its memory figures (SOAK_FRAMES to change); about five minutes.
SOAK_FRAMES ?= 1000000
soak: test-deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS) --target vrtulnik
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target vrtulnik
	python3 bench/soak.py --frames $(SOAK_FRAMES) build-sanitize/vrtulnik build/vrtulnik

# Determinism across builds: STATCHECK_GAMES generated games (short and long, both adapters, every kind of
# input a script has) played on the player's build, gcc at -O0, clang at -O3 and the WebAssembly build under
# Node (and the Windows build under Wine with STATCHECK_WINDOWS=1), whose traces must be the same bytes on all. The seed is fresh each run and printed first;
# STATCHECK_SEED=N plays a run's games again. A game that differs is kept in build-statcheck/games/.
STATCHECK_GAMES ?= 1000
# STATCHECK_WINDOWS=1 adds the Windows build under Wine (make windows; a prefix of its own in
# build-statcheck/wine) as a fifth build.
STATCHECK_WINDOWS ?= 0
ifeq ($(STATCHECK_WINDOWS),1)
STATCHECK_WINDOWS_BUILD = "windows=tests/windows/wine.sh run build-statcheck/wine build-windows/vrtulnik.exe"
STATCHECK_WINDOWS_STOP = tests/windows/wine.sh stop build-statcheck/wine;
endif
ifneq ($(filter statcheck,$(MAKECMDGOALS)),)
ifeq ($(strip $(STATCHECK_SEED)),)
override STATCHECK_SEED := $(shell od -An -N4 -tu4 /dev/urandom | tr -d ' ')
endif
endif
.PHONY: statcheck
statcheck:
	@echo 'statcheck: seed $(STATCHECK_SEED) (make statcheck STATCHECK_SEED=$(STATCHECK_SEED) plays these games again)'
	@scripts/install-deps.sh build statcheck
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target vrtulnik
	cmake --preset statcheck-gcc-O0
	cmake --build --preset statcheck-gcc-O0 -j $(JOBS) --target vrtulnik
	cmake --preset statcheck-clang-O3
	cmake --build --preset statcheck-clang-O3 -j $(JOBS) --target vrtulnik
	NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs cmake --preset node
	NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs cmake --build --preset node -j $(JOBS) --target vrtulnik
ifeq ($(STATCHECK_WINDOWS),1)
	$(MAKE) windows
	tests/windows/wine.sh start build-statcheck/wine
endif
	python3 tools/statcheck/statcheck.py --seed '$(STATCHECK_SEED)' --games '$(STATCHECK_GAMES)' --jobs $(JOBS) \
	  --work build-statcheck player=build/vrtulnik gcc-O0=build-statcheck-gcc/vrtulnik \
	  clang-O3=build-statcheck-clang/vrtulnik "node=node build-node/vrtulnik.js" $(STATCHECK_WINDOWS_BUILD); \
	  status=$$?; $(STATCHECK_WINDOWS_STOP) exit $$status

# The browser build: build-web/site/ then holds the whole site, and nothing else (the page, vrtulnik.js,
# vrtulnik.wasm, the manifest, the service worker, the icons); serve that folder from any static server,
# e.g. python3 -m http.server -d build-web/site, and open it in a browser.
.PHONY: web
web:
	@JOBS=$(JOBS) web/build.sh

# The Debian package, build-release/vrtulnik_VERSION_ARCH.deb: the program in /usr/games, its desktop entry,
# icons, metainfo, manual page, copyright and changelog, with the dependencies dpkg-shlibdeps finds in what
# the program links. The maintainer is DEBFULLNAME <DEBEMAIL> when set, else VRTULNIK_MAINTAINER.
.PHONY: package
package:
	@scripts/install-deps.sh build package
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	rm -f build-release/vrtulnik_*.deb
	cd build-release && cpack -G DEB
	@ls build-release/vrtulnik_*.deb

# Every performance figure on a Release build, as one table (figure, goal, measured, how), also kept in
# docs/performance.md: headless speed and instructions per pixel (callgrind, and a pixel-counting build),
# the window under Xvfb (CPU, pauses, presents, start-up, memory) and the browser build in Chromium.
bench:
	@scripts/install-deps.sh bench web
	cmake --preset release -DVRTULNIK_BENCH=ON
	cmake --build --preset release -j $(JOBS)
	cmake --preset bench-count
	cmake --build --preset bench-count -j $(JOBS) --target vrtulnik
	JOBS=$(JOBS) web/build.sh >/dev/null
	@cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }
	python3 bench/run.py --release build-release --count build-bench-count --doc docs/performance.md

# The program for 64-bit Windows, cross-built with MinGW-w64 into build-windows/ (the windows preset). The
# libraries it links (SDL2, libpng, zlib, giflib) are built once from Debian's source packages, which
# install-deps fetches into build-windows-deps/src/, into build-windows-deps/prefix/.
.PHONY: windows windows-deps
windows-deps:
	@scripts/install-deps.sh windows
	JOBS=$(JOBS) scripts/build-windows-deps.sh

windows: windows-deps
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The Windows packages, from the Windows build: build-windows/vrtulnik-VERSION-win64-setup.exe (NSIS, a
# per-user install with its uninstaller) and build-windows/vrtulnik-VERSION-win64.zip (the portable folder).
.PHONY: windows-package test-windows
windows-package: windows
	packaging/windows/package.sh build-windows

# The Windows build under Wine (tests/windows/, each suite in a Wine prefix of its own, the window on an Xvfb
# of its own): the golden games and the outputs' promises against the Linux build's bytes, a real window,
# the installer and the uninstaller. Not part of `make test`, which needs no Windows toolchain.
test-windows: windows-package
	@scripts/install-deps.sh test
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target vrtulnik
	python3 tests/windows/test_windows.py build-windows build/vrtulnik
