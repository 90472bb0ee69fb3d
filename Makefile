# Shortcuts for the scripts in scripts/.
.PHONY: run test build bench setup
run:
	scripts/run.sh
test:
	scripts/test.sh
build:
	scripts/build.sh
bench:
	TUVO_BUILD_TARGETS=benches scripts/build.sh -DTUVO_BUILD_TESTS=ON -DTUVO_BUILD_BENCH=ON
setup:
	scripts/setup.sh
