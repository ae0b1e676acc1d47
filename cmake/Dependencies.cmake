# Every library the programs build on comes from Debian's packages (.ci/packages-run).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS locale)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
