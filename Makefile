# Shortcuts for the scripts in scripts/.
.PHONY: run test build setup
run:
	scripts/run.sh
test:
	scripts/test.sh
build:
	scripts/build.sh
setup:
	scripts/setup.sh
