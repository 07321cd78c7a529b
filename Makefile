# Thin wrapper over scripts/dev.sh.
.PHONY: run build test bench windows
run:
	bash scripts/dev.sh run
build:
	bash scripts/dev.sh build
test:
	bash scripts/dev.sh test
bench:
	bash scripts/dev.sh bench
windows:
	bash scripts/dev.sh windows
