# Quick start: `make demo` builds everything and converts the samples; `make test` runs every test,
# native and under Wine. Both install what is missing first (scripts/bootstrap).
BUILD ?= build
NATIVE := $(BUILD)/native
WIN32 := $(BUILD)/win32
WIN64 := $(BUILD)/win64
ASAN := $(BUILD)/asan
FUZZ := $(BUILD)/fuzz
# Seconds for each fuzz target, in `make fuzz` and in the bounded pass of `make test`.
FUZZ_SECONDS ?= 60
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
JOBS ?= $(shell nproc)
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=

.PHONY: all bootstrap native win32 win64 test test-native test-win32 test-win64 test-asan test-fuzz fuzz \
	fuzz-build fuzz-seeds demo clean

all: native win32 win64

# Targets share build folders (native, gdk-pixbuf and qt all build $(NATIVE); wic builds $(WIN32) and
# $(WIN64)): they run one at a time, each building with -j $(JOBS) itself.
.NOTPARALLEL:

bootstrap:
	@scripts/bootstrap

# Only what one part of the build needs (scripts/bootstrap PART).
.PHONY: bootstrap-native bootstrap-fuzz bootstrap-windows bootstrap-release
bootstrap-native bootstrap-fuzz bootstrap-windows bootstrap-release:
	@scripts/bootstrap $(@:bootstrap-%=%)

native: bootstrap-native
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

# Configures the Windows builds (for win32, win64 and the targets that build parts of them).
CONFIGURE_WIN32 := cmake -S . -B $(WIN32) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
CONFIGURE_WIN64 := cmake -S . -B $(WIN64) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

win32: bootstrap-windows
	@$(CONFIGURE_WIN32)
	@cmake --build $(WIN32) -j $(JOBS)

win64: bootstrap-windows
	@$(CONFIGURE_WIN64)
	@cmake --build $(WIN64) -j $(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# The Windows test programs run side by side: under an emulated Wine each one spends most of its
# time starting up, on one core.
test-win32: win32
	ctest --test-dir $(WIN32) --output-on-failure -j $(JOBS)

test-win64: win64
	ctest --test-dir $(WIN64) --output-on-failure -j $(JOBS)

# The native suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer (gcc: its
# sanitizer runtimes are shared libraries, so the plug-in's own .so links as it always does).
test-asan: bootstrap-native
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_FLAGS="$(SANITIZE)" -DCMAKE_CXX_FLAGS="$(SANITIZE)" >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# libFuzzer targets (clang); `make fuzz FUZZ_SECONDS=600` for a longer run.
fuzz-build: bootstrap-fuzz
	@cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ) --target orvane_fuzzers -j $(JOBS)

fuzz: fuzz-build
	@scripts/fuzz $(FUZZ) $(FUZZ_SECONDS)

test-fuzz: fuzz

# Writes the seed corpus again from the test fixtures and the samples.
fuzz-seeds: fuzz-build
	$(FUZZ)/fuzz/orvane_fuzz_seeds fuzz/corpus $(wildcard samples/*.gpc samples/*.bmp)

# The sanitizer suite last, so that the run closes on its test summary.
test: test-native test-win32 test-win64 test-wic test-fuzz test-web test-release check-reproducible test-gdk-pixbuf test-qt test-asan

# The Qt image-format plug-ins for Qt 5 and Qt 6, built in the native build, and their suites.
.PHONY: qt test-qt
qt:
	@scripts/bootstrap native qt
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_QT5=ON -DORVANE_QT6=ON >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

test-qt: qt
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) -R '^qt[56]\.'

demo: gdk-pixbuf qt win32 win64 web
	@scripts/demo $(NATIVE) $(WIN32) $(WIN64)
	@echo
	@echo "For Linux desktops the native build holds the GdkPixbuf loader ($(NATIVE)/gdk-pixbuf/) and the Qt"
	@echo "plug-ins ($(NATIVE)/qt5/plugins, $(NATIVE)/qt6/plugins); make release packages them (README: Linux desktops)."
	@echo
	@echo "In the browser: python3 -m http.server -d $(WEB) (or any static file server of that folder),"
	@echo "then open http://localhost:8000/ and drop pictures or a folder on the page."

clean:
	rm -rf $(BUILD)

# The Windows Imaging Component codec: orvane-wic.dll and its WIC client test program in both
# Windows builds. Its tests register both DLLs in a throwaway Wine prefix and check them against the
# native orvane convert (tests/wic/run-wic-tests).
.PHONY: wic test-wic
wic: bootstrap-windows
	@$(CONFIGURE_WIN32)
	@cmake --build $(WIN32) -j $(JOBS) --target orvane-wic orvane_wic_tests
	@$(CONFIGURE_WIN64)
	@cmake --build $(WIN64) -j $(JOBS) --target orvane-wic orvane_wic_tests

test-wic: native wic
	tests/wic/run-wic-tests $(NATIVE) $(WIN32) $(WIN64)

# Benchmarks, not tests: the native ones (Google Benchmark), orvane convert over a set of
# collection-like pictures at each --png-compression (natively, and the 32-bit Windows tool under
# Wine as a ratio to it), the system's PNG encoder against the tool's writer under Wine, then the
# timing host of orvane01.spi under Wine in one process, with pictures of 1/BENCH_SCALE of each side
# (32-bit Wine may run emulated, several times slower), and last the browser build's module against
# the native decoder. Each prints its ratio table; bench/README.md has the figures.
BENCH_NATIVE := $(BUILD)/bench-native
BENCH_WIN32 := $(BUILD)/bench-win32
BENCH_SCALE ?= 2
BENCH_REPEATS ?= 3
BENCH_FLAGS ?= --benchmark_repetitions=$(BENCH_REPEATS) --benchmark_report_aggregates_only=true

.PHONY: bench
bench: bootstrap
	@cmake -S . -B $(BENCH_NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_NATIVE) -j $(JOBS) --target orvane_bench orvane_convert_bench
	@cmake -S . -B $(BENCH_WIN32) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_WIN32) -j $(JOBS) --target orvane_timing_host orvane orvane_wic_writer_bench
	$(BENCH_NATIVE)/bench/orvane_bench $(BENCH_FLAGS)
	wineserver -p120; $(BENCH_NATIVE)/bench/orvane_convert_bench --rounds $(BENCH_REPEATS) \
	  --windows wine $(BENCH_WIN32)/orvane.exe
	wine $(BENCH_WIN32)/bench/orvane_wic_writer_bench.exe
	cd $(BENCH_WIN32) && wine bench/orvane_timing_host.exe orvane01.spi $(BENCH_SCALE) $(BENCH_REPEATS)
	@$(MAKE) --no-print-directory bench-web

# The release in dist/: the Windows zip, the Debian package and SHA256SUMS, optimised, stripped and
# the same bytes from any checkout of the same commit (builds in $(BUILD)/release).
.PHONY: release test-release check-reproducible
release: bootstrap-release
	@JOBS=$(JOBS) scripts/release $(BUILD)

# What a user of the zip and of the package relies on.
test-release: release
	tests/release/check-release dist $(BUILD)/release

# make release in two fresh clones of the current commit, compared byte for byte.
check-reproducible: bootstrap-release
	@JOBS=$(JOBS) scripts/check-reproducible $(BUILD)/reproducible

# The GdkPixbuf loader (GTK desktops), built in the native tree with the option on, and its tests:
# GdkPixbuf itself, the MIME types, the thumbnailers, a viewer under a virtual X server.
.PHONY: gdk-pixbuf test-gdk-pixbuf
gdk-pixbuf:
	@scripts/bootstrap native gtk
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_GDK_PIXBUF=ON >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

test-gdk-pixbuf: gdk-pixbuf
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) -R '^gdk_pixbuf_'

# The browser build in $(BUILD)/web: orvane.wasm (clang 14 for wasm32-wasi, in $(BUILD)/web-wasm),
# orvane.mjs with orvane.d.ts, the worker and the page, ready for any static file server. Its tests
# run the module under Node and the page in Chromium, against the native tool's pixels; the
# benchmark times the module against the native decoder on the same pictures.
WEB_WASM := $(BUILD)/web-wasm
WEB := $(BUILD)/web
WEB_TEST := $(BUILD)/web-test
.PHONY: web test-web bench-web bootstrap-web
bootstrap-web:
	@scripts/bootstrap web

web: bootstrap-web
	@cmake -S . -B $(WEB_WASM) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-wasi.cmake \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WEB_WASM) -j $(JOBS)
	@rm -rf $(WEB) && cmake --install $(WEB_WASM) --prefix $(CURDIR)/$(WEB) >/dev/null

test-web: web native
	ORVANE_WEB=$(CURDIR)/$(WEB) ORVANE_NATIVE=$(CURDIR)/$(NATIVE) ORVANE_WEB_TEST=$(CURDIR)/$(WEB_TEST) \
	  node --test tests/web/module.test.mjs tests/web/types.test.mjs tests/web/page.test.mjs

bench-web: web
	@cmake -S . -B $(BENCH_NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_NATIVE) -j $(JOBS) --target orvane_decode_timing
	node bench/web-bench.mjs $(WEB)/orvane.mjs $(BENCH_NATIVE)/bench/orvane_decode_timing
