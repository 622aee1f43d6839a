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
  fonts-dejavu-core fonts-wqy-microhei fonts-tlwg-loma-ttf xvfb xauth xdotool \
  clang libclang-rt-14-dev

.PHONY: play test build release asan bench fuzz fuzz-build deps clean

play: deps release
	./build/bin/breakstack play $(ARGS)

test: deps
	cmake --preset $(PRESET_DEBUG)
	cmake --build --preset $(PRESET_DEBUG) -j $(JOBS)
	mkdir -p build/bin && ln -sf ../$(PRESET_DEBUG)/bin/breakstack build/bin/breakstack
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=3
	ctest --preset $(PRESET_DEBUG) -j $(JOBS)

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

# The benchmarks, then the first level's replay drawn in a window on a virtual X display, where every frame is
# presented before the next begins (the offscreen driver lets frames run ahead, which blurs their times).
bench: release
	for b in build/$(PRESET_RELEASE)/bin/bench_*; do $$b; done
	xvfb-run -a -s "-screen 0 1080x1920x24" env SDL_AUDIODRIVER=dummy ./build/bin/breakstack --verbose play \
	  --replay tests/app/data/first_level.replay 2>&1 | grep "frames at"

# The libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) on the files the game reads
# from outside, each for FUZZ_SECONDS; prints execs and crashes per target, and fails when one crashed.
fuzz: fuzz-build
	nice fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Installs only what is missing, so a ready machine skips apt entirely.
deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

clean:
	rm -rf build
