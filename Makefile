# Everyday commands: make (build), make play (a local visit), make test,
# make install and make uninstall.
BUILD  := build
USER   = 1
NAME   = Sysop
SEC    = 255

# make install: the program (stripped) with its help files, RECOVER.TXT and
# the sample bulletin in a directory of their own, the manual page and the
# sysop's guide. DESTDIR stages the tree elsewhere, as packagers do.
PREFIX  = /usr/local
DESTDIR =
DOORDIR = $(PREFIX)/lib/quorvel
MANDIR  = $(PREFIX)/share/man/man6
DOCDIR  = $(PREFIX)/share/doc/quorvel
DOOR_FILES := $(notdir $(wildcard data/*.HLP)) QUORVEL.MSG RECOVER.TXT

# What the build and the tests need, as Debian packages.
PACKAGES := cmake ninja-build g++ pkg-config libtelnet-dev libgtest-dev libvterm-dev faketime telnet zlib1g-dev \
            nlohmann-json3-dev strace chromium tidy libpng-dev libssl-dev man-db socat \
            libsodium-dev binkd

.PHONY: all build play test deps clean install uninstall

all: build

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y $$missing; \
	fi

# The floors are checked twice: the includes before the build, and the
# includes with the calls between the build's object files after it.
test: deps
	rm -rf $(BUILD)
	QUORVEL_BUILD=$(BUILD) scripts/floors.sh
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)
	QUORVEL_BUILD=$(BUILD) scripts/floors.sh
	cd $(BUILD) && ctest --output-on-failure -j2

# A program directory in play/: the binary, the files of data/ and a chain.txt
# for the caller named by USER, NAME and SEC, sized to this terminal (plain
# assignments above, so that only the command line, not the environment,
# overrides them).
play: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvel
	@mkdir -p play
	@ln -sf ../$(BUILD)/quorvel play/quorvel
	@cp -pu data/* play/ 2>/dev/null || true
	@size=$$(stty size 2>/dev/null || echo "24 80"); rows=$${size% *}; cols=$${size#* }; \
	printf '%s\r\n' "$(USER)" "$(NAME)" "" "" "" "" "" "" "$$cols" "$$rows" "$(SEC)" \
	  "" "" 1 0 3600 "" "" "" "" 0 > play/chain.txt
	cd play && ./quorvel chain.txt

# Only the program is built, not the tests. The manual page is written for
# the default PREFIX and gets the real one on the way.
install: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvel
	install -d $(DESTDIR)$(DOORDIR) $(DESTDIR)$(MANDIR) $(DESTDIR)$(DOCDIR)
	install -s -m 755 $(BUILD)/quorvel $(DESTDIR)$(DOORDIR)/quorvel
	install -m 644 $(addprefix data/,$(DOOR_FILES)) $(DESTDIR)$(DOORDIR)/
	sed 's|/usr/local/|$(PREFIX)/|g' docs/quorvel.6 > $(DESTDIR)$(MANDIR)/quorvel.6
	chmod 644 $(DESTDIR)$(MANDIR)/quorvel.6
	install -m 644 docs/sysop.md $(DESTDIR)$(DOCDIR)/sysop.md

# Removes what install put there. A data file kept beside the program keeps
# its directory; in a staging tree the directories made for it go too.
uninstall:
	rm -f $(DESTDIR)$(DOORDIR)/quorvel $(addprefix $(DESTDIR)$(DOORDIR)/,$(DOOR_FILES)) $(DESTDIR)$(MANDIR)/quorvel.6
	rm -f $(DESTDIR)$(DOCDIR)/sysop.md
	@rmdir $(DESTDIR)$(DOORDIR) 2>/dev/null || echo "$(DESTDIR)$(DOORDIR) is kept: it holds more than was installed"
	@rmdir $(DESTDIR)$(DOCDIR) 2>/dev/null || true
	@if [ -n "$(DESTDIR)" ]; then \
	  for d in $(MANDIR) $(PREFIX)/share/man $(PREFIX)/share/doc $(PREFIX)/share $(PREFIX)/lib $(PREFIX); do \
	    rmdir "$(DESTDIR)$$d" 2>/dev/null || true; \
	  done; \
	fi

clean:
	rm -rf $(BUILD)
