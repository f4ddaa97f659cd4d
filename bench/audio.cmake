fl_bench(bench_audio SOURCES AudioBench.cpp DEPS fl_audio)
