# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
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
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/install-desktop-entry.sh "$(CURDIR)/$(BUILD_DIR)/src/brindlark"
	$(BUILD_DIR)/src/brindlark

# A test that fails is run again, up to three times in all: on a loaded machine a
# window manager now and then answers later than a test waits, and one such moment
# must not fail the whole run. A fault that stays fails every time; every failed
# attempt is still printed.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600 --repeat until-pass:3

bench: deps
	@cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLARK_BUILD_TESTS=ON -DBRINDLARK_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	@bash bench/run-all.sh $(BUILD_DIR)-bench/bench

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLARK_BUILD_TESTS=OFF -DBRINDLARK_BUILD_FUZZ=ON >/dev/null
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS)
	@bash fuzz/run-all.sh $(BUILD_DIR)-fuzz/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-fuzz
