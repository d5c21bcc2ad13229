# Benchmarks of the reference books: a new organisation identifier (one pass against the search
# per candidate), and the bank directory's passes that fill the bank chooser.
find_package(benchmark REQUIRED)
add_executable(refbooks_bench ${CMAKE_CURRENT_LIST_DIR}/refbooks_bench.cpp)
target_link_libraries(refbooks_bench PRIVATE refbooks_core sampledata dbf rt benchmark::benchmark)
