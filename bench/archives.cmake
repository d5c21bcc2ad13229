# Making an archive beside cp (bench/run_archives_bench.sh).
if(NOT WIN32)
  add_executable(archives_bench ${CMAKE_CURRENT_LIST_DIR}/archives_bench.cpp)
  target_link_libraries(archives_bench PRIVATE store sampledata dbf rt)
endif()
