fl_bench(bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhysicsBench.cpp DEPS fl_physics)
