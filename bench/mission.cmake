fl_bench(bench_mission SOURCES ${CMAKE_CURRENT_LIST_DIR}/MissionBench.cpp DEPS fl_app)
target_compile_definitions(bench_mission PRIVATE FL_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
