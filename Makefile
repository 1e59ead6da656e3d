# Newcomer's entry points: `make run` and `make test` install what is missing,
# configure, build build/dist/ and then play or test.
BUILD    ?= build
# `make run` has a folder of its own, configured without tests and
# benchmarks, so a first run compiles only the game and its assets.
RUN_BUILD ?= build-run
JOBS     ?= $(shell nproc)
PACKAGES := $(shell grep -v '^\#' tools/debian-packages.txt)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWF_BUILD_TESTS=OFF -DWF_BUILD_BENCH=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)
	cd $(RUN_BUILD)/dist && ./zandrop

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Benchmarks that draw need a window: they all run under a private Xvfb.
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; bash tests/xvfb-run.sh $$b; done

clean:
	rm -rf $(BUILD) $(RUN_BUILD)
