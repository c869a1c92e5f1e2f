# Two entry points: `make run` and `make test`. Both install any missing
# Debian packages first, so a fresh Debian 12 machine needs nothing else.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# Sources per unity unit in the libraries (at most; a unit also stops at 256 KB
# of source): a build from scratch parses Qt's headers once per unit.
# UNITY=0 compiles one file per unit.
UNITY      ?= 32
# Test programs side by side: twice the cores, as most of a GUI test's time is
# spent waiting on the event loop's timers, not on a core.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) * 2 )))

.PHONY: deps configure build run test test-asan gallery bench clean

# Installs only what is missing; the package lists are refreshed only then,
# so a build on a ready machine never touches apt (nor waits for its lock).
# Every name in debian-packages.txt is a real package, never a virtual one
# (dpkg-query never reports a virtual package as installed).
deps:
	@missing=$$(for p in $$(cat debian-packages.txt); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_UNITY_BATCH=$(UNITY) $(CMAKE_ARGS)

# A folder configured before is configured again when UNITY differs from the
# value it holds, so `make test UNITY=0` compiles one file per unit there too.
configure: deps $(BUILD)/build.ninja
	@grep -qx 'KESTRO_UNITY_BATCH:STRING=$(UNITY)' $(BUILD)/CMakeCache.txt || \
	    cmake -S . -B $(BUILD) -DKESTRO_UNITY_BATCH=$(UNITY) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program itself: no tests, gallery or benchmarks.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kestro_erp
	./$(BUILD)/kestro_erp

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

# -O1 keeps ASan's reports exact and runs the tests several times faster than
# -O0; line tables (-g1) are all the reports read. The gallery and benchmarks
# run in neither test command, so this build leaves them out.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRO_SANITIZE=ON -DKESTRO_BENCHMARKS=OFF \
	    -DKESTRO_GALLERY=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKESTRO_UNITY_BATCH=$(UNITY) $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

gallery: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/kestro_gallery $(BUILD)/gallery

# Medians of five runs taken in random order, so that no benchmark gains from
# the one before it: the figures the ratios are read from. The registers'
# windows and the advances' totals keep one book at a time (a million rows of
# each register would not fit beside one another): taken in random order they
# would fill a book again at nearly every turn, so they run in their own order,
# each five times over, after the rest. BENCH_ARGS given runs it alone.
BENCH_RUNS = --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
ONE_BOOK_AT_A_TIME = BM_Register(Window|Whole)/|BM_AdvanceTotals/
ifdef BENCH_ARGS
bench: build
	./$(BUILD)/kestro_bench $(BENCH_ARGS)
else
bench: build
	./$(BUILD)/kestro_bench $(BENCH_RUNS) --benchmark_enable_random_interleaving=true \
		--benchmark_filter='-$(ONE_BOOK_AT_A_TIME)'
	./$(BUILD)/kestro_bench $(BENCH_RUNS) --benchmark_filter='$(ONE_BOOK_AT_A_TIME)'
endif

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
