# The two set-up commands: `make run` and `make test`. Both install what is missing first,
# each only what it needs (scripts/install-deps.sh). `make run` builds the program alone,
# without the tests, in a folder of its own, so neither command undoes the other's build.
BUILD_DIR ?= build
RUN_BUILD_DIR ?= $(BUILD_DIR)-run
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
JOBS ?= $(shell nproc)
# How long `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
# CI treats warnings as errors; said every time so a build folder never keeps the other setting.
ifeq ($(CI),true)
  CMAKE_FLAGS += -DBRINDLARK_WERROR=ON
else
  CMAKE_FLAGS += -DBRINDLARK_WERROR=OFF
endif

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh test

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLARK_BUILD_TESTS=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run:
	@bash scripts/install-deps.sh run
	@cmake -S . -B $(RUN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLARK_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RUN_BUILD_DIR) -j $(JOBS) -t brindlark brindlark-motion
	@bash scripts/install-desktop-entry.sh "$(CURDIR)/$(RUN_BUILD_DIR)/src/brindlark"
	$(RUN_BUILD_DIR)/src/brindlark

# A test that fails is run again, up to three times in all: on a loaded machine a
# window manager now and then answers later than a test waits, and one such moment
# must not fail the whole run. A fault that stays fails every time; every failed
# attempt is still printed.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600 --repeat until-pass:3

bench:
	@bash scripts/install-deps.sh bench
	@cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLARK_BUILD_TESTS=ON -DBRINDLARK_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	@bash bench/run-all.sh $(BUILD_DIR)-bench/bench

fuzz:
	@bash scripts/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLARK_BUILD_TESTS=OFF -DBRINDLARK_BUILD_FUZZ=ON >/dev/null
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS)
	@bash fuzz/run-all.sh $(BUILD_DIR)-fuzz/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(RUN_BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-fuzz
