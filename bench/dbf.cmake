# Benchmark of the table engine (bench/run_bench.sh generates the tables and compares with dbfread).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(dbf_bench ${CMAKE_CURRENT_LIST_DIR}/dbf_bench.cpp)
  target_link_libraries(dbf_bench PRIVATE sampledata dbf rt benchmark::benchmark)
endif()

# The same pass with shapelib's reader, for the comparison in run_bench.sh (libshp-dev).
find_path(SHAPELIB_INCLUDE shapefil.h)
find_library(SHAPELIB_LIBRARY shp)
if(SHAPELIB_INCLUDE AND SHAPELIB_LIBRARY)
  add_executable(shapelib_pass ${CMAKE_CURRENT_LIST_DIR}/shapelib_pass.c)
  target_include_directories(shapelib_pass PRIVATE ${SHAPELIB_INCLUDE})
  target_link_libraries(shapelib_pass PRIVATE ${SHAPELIB_LIBRARY})
endif()
