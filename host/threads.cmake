# How the machine runs the threads that work beside the pass, and how many processors it may
# use (the platform folder adds them).
add_library(lexpak_host_threads)
