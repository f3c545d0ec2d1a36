# The two everyday commands; see README.md.
.PHONY: run test build bench
run:
	@scripts/run.sh
test:
	@scripts/test.sh
build:
	@scripts/deps.sh && scripts/build.sh
bench: build
	@build/bench/bench_link
