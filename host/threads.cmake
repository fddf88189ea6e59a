# How the machine runs the passes' worker threads (the platform folder adds it).
add_library(lexpak_host_threads)
