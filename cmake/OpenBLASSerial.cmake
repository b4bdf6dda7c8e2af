# The single-threaded build of OpenBLAS, found in its own directory rather than through
# Debian's alternatives: an installed threaded build would otherwise answer to the same
# soname, and a threaded product sums in an order that changes with the thread count.
# Targets that link it carry that directory in their run path for the same reason.
find_path(OPENBLAS_SERIAL_INCLUDE_DIR cblas.h PATH_SUFFIXES openblas-serial REQUIRED)
find_library(OPENBLAS_SERIAL_LIBRARY NAMES openblas PATH_SUFFIXES openblas-serial REQUIRED)
get_filename_component(OPENBLAS_SERIAL_DIR "${OPENBLAS_SERIAL_LIBRARY}" DIRECTORY)

add_library(tarnvex_openblas INTERFACE IMPORTED)
target_include_directories(tarnvex_openblas SYSTEM INTERFACE "${OPENBLAS_SERIAL_INCLUDE_DIR}")
target_link_libraries(tarnvex_openblas INTERFACE "${OPENBLAS_SERIAL_LIBRARY}")
