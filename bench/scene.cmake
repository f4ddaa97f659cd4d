fl_bench(bench_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneBench.cpp DEPS fl_scene fl_render_assets)
