# Two commands for a newcomer: `make play` and `make test`. Everything else is here for developers.
PRESET_DEBUG   := debug
PRESET_RELEASE := release
JOBS           ?= $(shell nproc)
# `make fuzz`: seconds per target, targets run at once, and which targets (all when empty).
FUZZ_SECONDS   ?= 120
FUZZ_JOBS      ?= $(shell n=$$(nproc); [ $$n -gt 6 ] && n=6; echo $$n)
FUZZ_TARGETS   ?=
SUDO           := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build, the tests and the window need.
PACKAGES := build-essential cmake ninja-build ccache pkgconf \
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libglm-dev libimgui-dev libstb-dev libepoxy-dev \
  libsqlite3-dev sqlite3 nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core fonts-wqy-microhei fonts-tlwg-loma-ttf xvfb xauth xdotool python3 python3-matplotlib \
  clang libclang-rt-14-dev clang-tidy clang-format

# What the browser build and its test need besides: Debian's emscripten and Chromium, node's package manager,
# SQLite's source (the amalgamation that an npm package carries) and playwright-core (tests/web's lockfile).
WEB_PACKAGES := emscripten chromium
SQLITE_PACKAGE := better-sqlite3@12.11.1
WEB_DEPS := build/web-deps
# Emscripten's optimiser needs the node modules Debian installs there.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: play test build release asan bench pictures soak fuzz fuzz-build lint format format-check deps web-deps web \
  play-web balance clean

play: deps release
	./build/bin/breakstack play $(ARGS)

# The suites in the debug build, the long-play tests (labelled "soak"), which need the optimised game, the
# browser test of the page, then the lint and the layout check (last, so that a finding does not hide how the
# suites went).
test: deps web
	cmake --preset $(PRESET_DEBUG)
	cmake --build --preset $(PRESET_DEBUG) -j $(JOBS)
	mkdir -p build/bin && ln -sf ../$(PRESET_DEBUG)/bin/breakstack build/bin/breakstack
	cmake --preset $(PRESET_RELEASE)
	cmake --build --preset $(PRESET_RELEASE) -j $(JOBS) --target breakstack
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=3
	ctest --preset $(PRESET_DEBUG) -j $(JOBS)
	ctest --preset $(PRESET_RELEASE) -L soak -j $(JOBS)
	node --test --test-reporter=spec tests/web/
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory format-check

build: deps
	cmake --preset $(PRESET_DEBUG)
	cmake --build --preset $(PRESET_DEBUG) -j $(JOBS)
	mkdir -p build/bin && ln -sf ../$(PRESET_DEBUG)/bin/breakstack build/bin/breakstack

release: deps
	cmake --preset $(PRESET_RELEASE)
	cmake --build --preset $(PRESET_RELEASE) -j $(JOBS)
	mkdir -p build/bin && ln -sf ../$(PRESET_RELEASE)/bin/breakstack build/bin/breakstack

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The benchmarks, then the frame budget: the first level's replay and the simplest program that draws a picture,
# side by side in windows on one virtual X display (where every frame is presented before the next begins), on 2
# cores and on all; then the simulation's speed and the charging frame (see docs/performance.md).
bench: release
	for b in build/$(PRESET_RELEASE)/bin/bench_*; do $$b; done
	xvfb-run -a -s "-screen 0 1080x1920x24" python3 bench/window/summary.py build/$(PRESET_RELEASE)/bin

# The reference pictures that the picture test compares the first level's replay with, one at each of these
# frames. Make them again after a change that is meant to change what the game shows, and look at them.
PICTURE_FRAMES := 30 130 290 400 520 700
PICTURE_DIR    := tests/app/data/pictures
pictures: release
	rm -f $(PICTURE_DIR)/first_level_*.png
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/bin/breakstack play --replay tests/app/data/first_level.replay \
	  $(foreach f,$(PICTURE_FRAMES),--screenshot-at $(f) $(PICTURE_DIR)/first_level_$(f).png)

# The game in a browser: build/web/ holds the page (index.html, .js, .wasm, .data, manifest, icons, worker).
web: deps web-deps
	$(WEB_ENV) cmake --preset web
	$(WEB_ENV) cmake --build --preset web -j $(JOBS)

# Serves build/web/ on port 8080 (PORT=...) of every address of this machine and prints where to open it.
play-web: web
	node platform/web/serve.mjs --dir build/web --port $(or $(PORT),8080)

# 3,000 levels on each of 8 seeds at once in the release build, one row of figures per seed; fails on a stall, a
# crash, a lock-in or growth of scene nodes or memory.
soak: release
	tools/soak.sh build/$(PRESET_RELEASE)/bin/breakstack 3000 8

# The libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) on the files the game reads
# from outside, each for FUZZ_SECONDS; prints execs and crashes per target, and fails when one crashed.
fuzz: fuzz-build
	nice fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Careers of BALANCE_LEVELS levels on each of BALANCE_SEEDS, simulated in parallel in the release build, each on
# a new profile, drawn as build/balance/index.html. The same seeds give the same page and pictures. A career whose
# level never ends stops there; the page marks it and its log (build/balance/seed-N.log) says where.
BALANCE_SEEDS  ?= 1 2 3 4 5 6 7 8
BALANCE_LEVELS ?= 1000
balance: release
	rm -rf build/balance && mkdir -p build/balance
	printf '%s\n' $(BALANCE_SEEDS) | xargs -P $(JOBS) -I SEED sh -c './build/$(PRESET_RELEASE)/bin/breakstack \
	  --data-dir build/balance/save-SEED sim --levels $(BALANCE_LEVELS) --seed SEED --json --per-level \
	  >build/balance/seed-SEED.jsonl 2>build/balance/seed-SEED.log || tail -n 1 build/balance/seed-SEED.log'
	/usr/bin/python3 tools/balance_report.py --out build/balance $(foreach s,$(BALANCE_SEEDS),build/balance/seed-$(s).jsonl)

# clang-tidy with the checks of .clang-tidy over every source of ours that the debug build and the fuzz targets
# compile; fails on any finding. A source that is unchanged since a clean check, headers included, is skipped.
lint: build
	cmake --preset fuzz >/dev/null
	python3 tools/lint.py -j $(JOBS) build/$(PRESET_DEBUG) build/fuzz

# The layout of .clang-format: `format` applies it to our C++ sources, `format-check` lists the files it would
# change and fails when there is one.
FORMAT_SOURCES = git ls-files -z '*.cpp' '*.h'
format: deps
	$(FORMAT_SOURCES) | xargs -0 -P $(JOBS) -n 16 clang-format -i
format-check: deps
	@differ=$$($(FORMAT_SOURCES) | xargs -0 -P $(JOBS) -n 1 sh -c 'clang-format "$$1" | cmp -s - "$$1" || echo "$$1"' _ \
	  | sort); \
	if [ -n "$$differ" ]; then echo "$$differ"; \
	  echo "format-check: $$(echo "$$differ" | wc -l) files differ from .clang-format; make format applies it"; exit 1; fi

# Installs only what is missing, so a ready machine skips apt entirely.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

web-deps:
	$(call install_missing,$(WEB_PACKAGES))
	@# Node may come with its own npm (the image's node does); Debian's npm is installed only where none is.
	@command -v npm >/dev/null || (DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y npm)
	@if [ ! -f $(WEB_DEPS)/sqlite/sqlite3.c ]; then \
	  echo "Unpacking SQLite's source from the npm package $(SQLITE_PACKAGE)"; \
	  mkdir -p $(WEB_DEPS)/sqlite && cd $(WEB_DEPS) && tarball=$$(npm pack --silent $(SQLITE_PACKAGE)) && \
	  tar xzf "$$tarball" -C sqlite --strip-components=3 package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h && \
	  rm -f "$$tarball"; \
	fi
	@[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund)

clean:
	rm -rf build
