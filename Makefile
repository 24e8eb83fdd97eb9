# Two commands for a new machine: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps build play test test-sanitize bench clean golden

all: build

deps:
	@scripts/install-deps.sh build

test-deps:
	@scripts/install-deps.sh test

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

play: build
	./build/vrtulnik

test: test-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)

test-sanitize: test-deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Rewrites the expected outcomes of the golden games: a deliberate, reviewed step.
golden: build
	tests/golden/regenerate.sh build/vrtulnik

clean:
	rm -rf build build-release build-sanitize
