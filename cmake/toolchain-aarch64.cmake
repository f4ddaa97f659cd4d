# Cross-compiles for aarch64 (a phone's processor) with Debian's cross compiler and the arm64
# libraries of multiarch (dpkg --add-architecture arm64). Test binaries and the game run under
# qemu-aarch64; scripts/cross-arm64 uses this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
# Header-only packages (nlohmann-json, glm, tinygltf) live in the host's /usr as they do for
# any architecture; libraries are found under lib/aarch64-linux-gnu only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
