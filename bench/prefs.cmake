fl_bench(bench_prefs SOURCES PrefsBench.cpp DEPS fl_prefs)
