fl_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp DEPS fl_uidraw fl_window_ui fl_app)
target_compile_definitions(bench_ui PRIVATE FL_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
