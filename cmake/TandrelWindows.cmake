# The Windows package: Tandrel.dll and Quorvis.exe, cross-built with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake) from the same sources as the Linux build. Tests, benchmarks and
# the demo tools run on the build machine and are not part of it; the Linux build's Wine test
# runs the package.

# nifti_clib has no MinGW build. The Windows host reads runs with its own NIfTI-1 reader over
# zlib (host/run/nifti_reader_zlib.cpp; its writer needs no library), so zlib is all it links. zlib
# is linked in, like the compiler's run-time.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
add_library(tandrel_nifti INTERFACE)
target_link_libraries(tandrel_nifti INTERFACE ZLIB::ZLIB)

# CLI11 and nlohmann-json are header-only and the same for every target, so the build machine's
# copies serve. Their folders are offered alone: the rest of the build machine's headers must not
# hide MinGW's.
set(TANDREL_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only-include)
file(MAKE_DIRECTORY ${TANDREL_HEADER_ONLY})
foreach(header CLI/CLI.hpp nlohmann/json.hpp)
    string(MAKE_C_IDENTIFIER ${header} variable)
    find_path(TANDREL_${variable}_DIR ${header} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    get_filename_component(folder ${header} DIRECTORY)
    file(CREATE_LINK ${TANDREL_${variable}_DIR}/${folder} ${TANDREL_HEADER_ONLY}/${folder} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${TANDREL_HEADER_ONLY})

foreach(part platform numerics sdm contract compare plugin host)
    add_subdirectory(${part})
endforeach()

# The plug-in finds its host by this file name, so the program carries it exactly.
set_target_properties(quorvis PROPERTIES OUTPUT_NAME Quorvis)
