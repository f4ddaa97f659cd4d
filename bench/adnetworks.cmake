fl_bench(bench_adnetworks SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdNetworksBench.cpp DEPS fl_adnetworks)
