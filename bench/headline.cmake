fl_bench(bench_headline SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadlineBench.cpp DEPS fl_app)
target_compile_definitions(bench_headline PRIVATE FL_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
