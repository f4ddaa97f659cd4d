fl_bench(bench_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneBench.cpp DEPS fl_scene fl_render_assets)
target_compile_definitions(bench_scene PRIVATE FL_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
