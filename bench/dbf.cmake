# Benchmark of the table engine (bench/run_bench.sh generates the tables and compares with dbfread).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(dbf_bench ${CMAKE_CURRENT_LIST_DIR}/dbf_bench.cpp)
  target_link_libraries(dbf_bench PRIVATE dbf rt benchmark::benchmark)
endif()
