# make        build the programs into build/bin and the magazine into build/magazine
# make run    build, then read the magazine
# make test   build, then run every test
BUILD ?= build
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)

.PHONY: all deps configure run test clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINE_WERROR=$(WERROR) > $(BUILD).configure.log || (cat $(BUILD).configure.log; exit 1)

run: all
	cd $(BUILD)/magazine && ../bin/zine

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD).configure.log
