fl_bench(bench_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowBench.cpp DEPS fl_app)
target_compile_definitions(bench_window PRIVATE FL_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
