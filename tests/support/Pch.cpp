// The object the test binaries' precompiled header is made for (FL_PCH).
