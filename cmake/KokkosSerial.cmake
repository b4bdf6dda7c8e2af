# Debian's packaged Kokkos config points at an include directory that does not
# exist, so the headers and the core library are wired up by hand instead.
find_path(KOKKOS_INCLUDE_DIR Kokkos_Core.hpp PATH_SUFFIXES trilinos REQUIRED)
find_library(KOKKOS_CORE_LIBRARY NAMES trilinos_kokkoscore REQUIRED)

add_library(tarnvex_kokkos INTERFACE IMPORTED)
target_include_directories(tarnvex_kokkos SYSTEM INTERFACE "${KOKKOS_INCLUDE_DIR}")
target_link_libraries(tarnvex_kokkos INTERFACE "${KOKKOS_CORE_LIBRARY}" ${CMAKE_DL_LIBS})
