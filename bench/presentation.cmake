fl_bench(bench_presentation SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresentationBench.cpp DEPS fl_app)
target_compile_definitions(bench_presentation PRIVATE FL_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
