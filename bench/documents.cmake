# Benchmarks of the documents: the amount in words, the template check and the filling.
find_package(benchmark REQUIRED)
add_executable(documents_bench ${CMAKE_CURRENT_LIST_DIR}/documents_bench.cpp)
target_link_libraries(documents_bench PRIVATE documents sampledata store dbf rt benchmark::benchmark)
