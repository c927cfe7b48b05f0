# Sourced by the scripts: the Debian 12 packages OrvelPlayer needs, one list
# for each purpose, so that no list is written twice.

# Building the program.
build_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libarchive-dev liblhasa-dev libsimpleini-dev
  # HTTP is libcurl's; the system's proxies are libproxy's.
  libcurl4-openssl-dev libproxy-dev libssl-dev
  # The Japanese translation: lrelease (qt6-l10n-tools) and CMake's
  # Qt6LinguistTools package (qt6-tools-dev).
  qt6-l10n-tools qt6-tools-dev
)

# Running it, and the demo site scripts/run starts (tools/site/serve.py).
run_packages=(
  python3
  # The authorities https is checked against; libcurl only recommends them.
  ca-certificates
  # Qt's own texts in Japanese (qtbase_ja.qm).
  qt6-translations-l10n
  # The catalogue's titles and the pieces' texts are Japanese whatever the
  # window's language, and a fresh machine has no font that shows them.
  fonts-noto-cjk
  # The sources of a Japanese locale, for scripts/run and the real-Wine test.
  locales
)

# What the tests and the benchmarks need besides.
test_packages=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  # The references the tests judge extraction by: the lhasa tool and bsdtar.
  lhasa libarchive-tools
  # The https test makes its site's certificate with the openssl tool.
  openssl
  # The real-Wine test: Wine and the MinGW compilers for its Windows
  # stand-ins of Muse (64-bit, and 32-bit as Muse is).
  wine wine64 gcc-mingw-w64-x86-64 gcc-mingw-w64-i686-win32
)
