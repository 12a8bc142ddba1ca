# make         build the programs into build/bin and the magazine into build/magazine
# make run     build, then read the magazine (ARGS='--terminal' passes options)
# make test    build everything with the tests, then run every test; the
#              browser build's tests in headless Chromium (not with WEB=0);
#              again in a sanitizer build, with short fuzz runs; then clang-tidy
# make install the programs, the issue's files, man pages and desktop entry
#              under PREFIX (/usr/local), staged under DESTDIR when given
# make package a Debian package in build/ (make package-test: lintian and an installed run)
# make bench  every benchmark and the idle CPU of the frontends, one table
# make soak   a few minutes of every screen, article, font and tune under ASan
# make fuzz   long runs of every fuzz target (FUZZ_RUNS executions each)
# make tour   record docs/tour.gif, a short headless tour of the magazine
BUILD ?= build
ASAN_BUILD ?= build-asan
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
SOAK_ROUNDS ?= 500
FUZZ_RUNS ?= 10000000
FUZZ_TARGETS = module_loader article settings sound_config font_bank terminal_keys
# Sanitizer runs: leaks inside the system's libraries are not ours; UB stops the run.
SANITIZER_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps test-deps configure configure-tests run test install package package-test readme-options clean asan asan-test tidy bench soak fuzz tour

# Reading needs only the programs and the magazine. One build folder
# serves both: `make` configures it without the tests only when it is new,
# `make test` turns them on once, and neither turns them back off.
all: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zine setup magazine

# The package lists are checked again when they change (a stamp in the
# build folder), so a build with nothing to do asks dpkg nothing.
deps: $(BUILD)/.deps-run-build
test-deps: $(BUILD)/.deps-run-build-test

$(BUILD)/.deps-run-build: scripts/install-deps.sh scripts/deps-run.txt scripts/deps-build.txt
	@scripts/install-deps.sh run build && mkdir -p $(BUILD) && touch $@

$(BUILD)/.deps-run-build-test: scripts/install-deps.sh scripts/deps-run.txt scripts/deps-build.txt scripts/deps-test.txt
	@scripts/install-deps.sh run build test && mkdir -p $(BUILD) && touch $@

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINE_WERROR=$(WERROR)
configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CONFIGURE) -DZINE_TESTS=OFF > $(BUILD).configure.log || (cat $(BUILD).configure.log; exit 1)

configure-tests: test-deps
	@grep -qx 'ZINE_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null && \
	  grep -qx 'ZINE_WERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt || \
	  $(CONFIGURE) -DZINE_TESTS=ON > $(BUILD).configure.log || (cat $(BUILD).configure.log; exit 1)

# Closing the window, Ctrl+C and Ctrl+Break end the magazine through its
# safe stop, whose exit code (255) tells a script it was stopped; for
# `make run` that is how a reader ends it, not a failure of the build.
run: all
	@cd $(BUILD)/magazine && ../bin/zine $(ARGS); code=$$?; [ $$code -eq 0 ] || [ $$code -eq 255 ] || exit $$code

install: all
	@cmake --build $(BUILD) -j $(JOBS) --target man_pages
	cmake --install $(BUILD) --prefix $(PREFIX)

# The README's table of options, made from the option table (make test checks it).
readme-options: configure
	@cmake --build $(BUILD) -j $(JOBS) --target option_pages
	$(BUILD)/bin/option_pages readme README.md

# The Debian package, built apart from $(BUILD) in $(BUILD)/deb/ as Debian
# builds packages (scripts/package-deb.sh); the .deb lands in $(BUILD)/.
package: deps
	@scripts/install-deps.sh package
	@JOBS=$(JOBS) scripts/package-deb.sh $(BUILD)

# The package as a reader gets it: lintian has nothing to say about it
# (packaging/debian/moonquill.lintian-overrides holds what the issue's own
# words are the cause of), and it installs and runs (tests/install/).
package-test: deps
	@scripts/install-deps.sh package
	@deb=$$(JOBS=$(JOBS) scripts/package-deb.sh $(BUILD)) && \
	  lintian --fail-on error,warning $(BUILD)/deb/moonquill_*.changes && \
	  tests/install/installed_run.sh "$$deb"

test: configure-tests
	cmake --build $(BUILD) -j $(JOBS)
	scripts/check-format.sh
	scripts/check-layers.py
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory package-test
	$(if $(filter 1,$(WEB)),$(MAKE) --no-print-directory web-test)
	$(MAKE) --no-print-directory asan-test
	$(MAKE) --no-print-directory tidy

# The sanitizer build: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzz targets, and the compile commands clang-tidy reads.
asan: test-deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DZINE_SANITIZE=ON -DZINE_FUZZ=ON -DZINE_WERROR=$(WERROR) \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > $(ASAN_BUILD).configure.log || (cat $(ASAN_BUILD).configure.log; exit 1)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

asan-test: asan
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

tidy: asan
	scripts/tidy.sh $(ASAN_BUILD) $(JOBS)

bench: configure-tests $(if $(filter 1,$(WEB)),web)
	cmake --build $(BUILD) -j $(JOBS)
	benchmarks/run_all.sh $(BUILD)

soak: asan
	$(SANITIZER_ENV) tests/faults/soak.sh $(ASAN_BUILD)/bin/zine $(ASAN_BUILD)/magazine $(SOAK_ROUNDS)

fuzz: asan
	@for t in $(FUZZ_TARGETS); do \
	  echo "== fuzz_$$t: $(FUZZ_RUNS) executions"; \
	  fuzz/run_fuzz.sh $(ASAN_BUILD)/bin/fuzz_$$t $$t $(ASAN_BUILD)/fuzz/work $(ASAN_BUILD)/magazine -- \
	    -runs=$$(( $(FUZZ_RUNS) / $(JOBS) )) -jobs=$(JOBS) -workers=$(JOBS) || exit 1; \
	done
	@! ls $(ASAN_BUILD)/fuzz/work/findings | grep -E -- '-(crash|leak|oom|timeout)-' || \
	  (echo "findings in $(ASAN_BUILD)/fuzz/work/findings"; exit 1)

tour: all
	docs/make-tour.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD).configure.log $(ASAN_BUILD) $(ASAN_BUILD).configure.log

# The browser build: `make web` builds build-web/www (the page, both programs
# as WebAssembly, the magazine's files) with Debian's emscripten, after the
# native build whose tools made the content; libopenmpt for wasm is built
# once from Debian's source package and kept in ~/.cache/moonquill.
# `make serve-web` serves it on 127.0.0.1:$(WEB_PORT); `make web-test` runs
# the browser tests in headless Chromium (make test runs them too, unless
# WEB=0). Emscripten's JavaScript tools find their modules (acorn) only
# through NODE_PATH.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
WEB ?= 1
WEB_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web web-deps web-test serve-web

web-deps:
	@scripts/install-deps.sh web

web: all web-deps
	@openmpt=$$(JOBS=$(JOBS) scripts/build-libopenmpt-wasm.sh) && \
	  $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZINE_WERROR=$(WERROR) \
	  -DZINE_NATIVE_BUILD=$(abspath $(BUILD)) -DZINE_OPENMPT_WASM=$$openmpt \
	  > $(WEB_BUILD).configure.log || (cat $(WEB_BUILD).configure.log; exit 1)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web
	tests/web/browser_tests.py $(BUILD) $(WEB_BUILD)/www

serve-web: web
	web/serve.py --port $(WEB_PORT) $(WEB_BUILD)/www
