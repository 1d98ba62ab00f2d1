# Front door for newcomers: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench

.PHONY: all build run test console-test sanitize fuzz bench install clean format format-check windows windows-test windows-zip web web-serve web-test

all: build

build:
	@scripts/deps.sh build
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target talivornexa

run: build
	./build/talivornexa

# The Windows program, build-windows/talivornexa.exe, cross-built with MinGW-w64.
windows:
	@scripts/deps.sh windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS) --target talivornexa

# The Windows program's tests under Wine: the test programs that are the same on every
# platform, the .exe in a terminal through Wine's console, its piped transcript against
# the Linux program's, and the release zip; in one Wine prefix made for the run.
windows-test:
	@scripts/deps.sh windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS) --target windows_tests
	cmake --preset windows-test >/dev/null
	cmake --build --preset windows-test -j $(JOBS)
	JOBS=$(JOBS) ctest --preset windows-test -j $(JOBS) --timeout 600 --no-tests=error

# The release zip, build-windows/talivornexa-VERSION-windows-x86_64.zip, dated the
# commit's time (or SOURCE_DATE_EPOCH) so that two builds give the same bytes.
VERSION = $(shell grep -o 'project.talivornexa VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
windows-zip: windows
	packaging/windows/zip.sh build-windows/talivornexa-$(VERSION)-windows-x86_64.zip \
		build-windows/talivornexa.exe README.md build-windows/copyright $(VERSION)

# The web page, build-web/site/index.html: the same program built to WebAssembly with
# Emscripten, in one file that any static host (or a file on a USB stick) serves.
# Debian's emcc finds its JavaScript packages only on node's own path.
export NODE_PATH ?= /usr/share/nodejs
web:
	@scripts/deps.sh web
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

WEB_PORT ?= 8026
web-serve: web
	@echo "The questionnaire is at http://localhost:$(WEB_PORT)/ (Ctrl-C stops serving it)"
	python3 -m http.server --bind 127.0.0.1 --directory build-web/site $(WEB_PORT)

# Whole runs of the page in headless Firefox and Chromium against the Linux program.
web-test: web build
	@scripts/deps.sh test web
	@npm ci --prefix tests/web --no-audit --no-fund --loglevel=error >/dev/null
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target web_tests
	ctest --preset default --timeout 600 --no-tests=error -L web

# Every test of one preset's build, with what the tests need installed first; the Linux
# console test has its own target.
define run_tests
	@scripts/deps.sh test
	@npm ci --prefix tests/xterm --no-audit --no-fund --loglevel=error >/dev/null
	cmake --preset $(1) >/dev/null
	cmake --build --preset $(1) -j $(JOBS)
	ctest --preset $(1) -j $(JOBS) --timeout 300 --no-tests=error -LE 'linux_console|web'
endef

test:
	$(call run_tests,default)

sanitize:
	$(call run_tests,sanitize)

# The program on the Linux kernel's console in VGA text mode, 80x25 and 80x50, in QEMU:
# Debian's kernel is fetched into build/linux-kernel (the host's /boot is not touched).
console-test:
	@scripts/deps.sh test console
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target linux_console_tests linux_console_initramfs
	scripts/linux_kernel.sh build/linux-kernel
	ctest --preset default -j 2 --timeout 300 --no-tests=error -L linux_console

# A whole run on fuzzed input, the renderer alone on fuzzed screen operations, the
# terminfo strings it fills in on fuzzed strings, and the gzip reader and charmap parser
# on fuzzed files, under ASan and UBSan, for FUZZ_SECONDS each; what they find is saved
# as $(FUZZ_BUILD)/crash-* and the like.
fuzz:
	@scripts/deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTALIVORNEXA_FUZZ=ON -DTALIVORNEXA_TESTS=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target talivornexa_fuzz talivornexa_render_fuzz \
		talivornexa_terminfo_fuzz talivornexa_charmap_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/render-corpus $(FUZZ_BUILD)/terminfo-corpus \
		$(FUZZ_BUILD)/charmap-corpus
	$(FUZZ_BUILD)/fuzz/talivornexa_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
		-dict=fuzz/talivornexa.dict -artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 \
		$(FUZZ_BUILD)/corpus fuzz/corpus
	$(FUZZ_BUILD)/fuzz/talivornexa_render_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=2048 \
		-artifact_prefix=$(FUZZ_BUILD)/render- -print_final_stats=1 $(FUZZ_BUILD)/render-corpus
	@# ncurses keeps every string it has filled in (a tsearch tree), so the terminfo fuzzer's
	@# memory grows with the strings tried; one allocation is still held to 2 GB.
	$(FUZZ_BUILD)/fuzz/talivornexa_terminfo_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=512 \
		-rss_limit_mb=16384 -malloc_limit_mb=2048 \
		-dict=fuzz/terminfo.dict -artifact_prefix=$(FUZZ_BUILD)/terminfo- -print_final_stats=1 \
		$(FUZZ_BUILD)/terminfo-corpus
	@# Seeds in each kind of deflate block: fixed and dynamic codes, and stored.
	gzip -1 -c < fuzz/terminfo.dict > $(FUZZ_BUILD)/charmap-corpus/seed-1.gz
	gzip -9 -c < fuzz/talivornexa.dict > $(FUZZ_BUILD)/charmap-corpus/seed-9.gz
	printf 'a' | gzip -c > $(FUZZ_BUILD)/charmap-corpus/seed-fixed.gz
	gzip -1 -c < $(FUZZ_BUILD)/charmap-corpus/seed-9.gz > $(FUZZ_BUILD)/charmap-corpus/seed-stored.gz
	$(FUZZ_BUILD)/fuzz/talivornexa_charmap_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
		-artifact_prefix=$(FUZZ_BUILD)/charmap- -print_final_stats=1 $(FUZZ_BUILD)/charmap-corpus

# One table: the bytes a scripted run sends to a terminal, per echoed key, its time and
# its memory, each against its reference; and the Windows program's under Wine, where
# MinGW-w64 and Wine can be had.
bench:
	@scripts/deps.sh bench
	@scripts/deps.sh windows || echo "bench: without them the Windows row is left out"
	@(scripts/deps.sh web && npm ci --prefix tests/web --no-audit --no-fund --loglevel=error \
		>/dev/null) || echo "bench: without them the web page's rows are left out"
	JOBS=$(JOBS) bench/run.sh $(BENCH_BUILD)

# Every C++ file as the repo's .clang-format has it.
SOURCES = git ls-files '*.cpp' '*.h'
format:
	@scripts/deps.sh format
	$(SOURCES) | xargs clang-format -i

format-check:
	@scripts/deps.sh format
	$(SOURCES) | xargs clang-format --dry-run -Werror

install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-sanitize build-clang build-fuzz build-bench build-matrix build-release build-deb build-windows build-windows-test build-web
