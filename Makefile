# Newcomer's entry points: `make run` and `make test` install what is missing,
# configure, build build/dist/ and then play or test.
BUILD    ?= build
# `make run` has a folder of its own, configured without tests and
# benchmarks, so a first run compiles only the game and its assets.
RUN_BUILD ?= build-run
JOBS     ?= $(shell nproc)
PACKAGES := $(shell grep -v '^\#' tools/debian-packages.txt)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench fuzz fuzz-deps package clean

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

# The .deb packages (the game, and the score server once it is built) in $(BUILD).
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target package

# Benchmarks that draw need a window: they all run under a private Xvfb.
# Instruction counts come from callgrind, which only this target needs.
BENCH_PACKAGES := valgrind

bench: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; bash tests/xvfb-run.sh $$b; done
	@echo "== bench/idle_title.sh"; bash tests/xvfb-run.sh bash bench/idle_title.sh $(BUILD)/dist
	@echo "== bench/startup.sh"; bash tests/xvfb-run.sh bash bench/startup.sh $(BUILD)/dist
	@echo "== bench/sprite_instructions.sh"; bash tests/xvfb-run.sh bash bench/sprite_instructions.sh $(BUILD)
	@echo "== a minute of the game in a real window"; WF_FPS_FLOOR=55 bash tests/scripts/game_window.sh $(BUILD)/dist $(CURDIR)

# Every parser's libFuzzer harness (tests/fuzz) under AddressSanitizer and
# UndefinedBehaviorSanitizer, FUZZ_SECONDS each, one after the other. Built
# apart with clang, which only this target needs; new corpus entries and any
# crasher land in $(FUZZ_BUILD)/corpus and $(FUZZ_BUILD)/artifacts.
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZERS       ?= setup script wav ogg png font word_pattern word_bank sprite_source sound_recipe online_answer score_request music_patterns app_icon
FUZZ_PACKAGES := clang libclang-rt-14-dev

fuzz-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"

fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWF_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@for f in $(FUZZERS); do \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  mkdir -p $(CURDIR)/$(FUZZ_BUILD)/corpus/$$f $(CURDIR)/$(FUZZ_BUILD)/artifacts/$$f; \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $(CURDIR)/$(FUZZ_BUILD)/tests/fuzz/$${f}_fuzz \
	    $(CURDIR)/$(FUZZ_BUILD)/corpus/$$f $(CURDIR)/tests/fuzz/corpus/$$f -max_total_time=$(FUZZ_SECONDS) \
	    -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=25 -print_final_stats=1 \
	    -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/artifacts/$$f/ || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(FUZZ_BUILD)
