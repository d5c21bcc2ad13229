# Benchmark of the registers: a register of 1,000 to 100,000 orders assembled from the sample tables.
find_package(benchmark REQUIRED)
add_executable(register_bench ${CMAKE_CURRENT_LIST_DIR}/register_bench.cpp)
target_link_libraries(register_bench PRIVATE documents sampledata store dbf rt benchmark::benchmark)
target_compile_definitions(register_bench PRIVATE KORVELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
