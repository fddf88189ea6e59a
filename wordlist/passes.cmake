add_library(lexpak_passes
  ${CMAKE_CURRENT_LIST_DIR}/progress_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gathered_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/next_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_word.cpp
  ${CMAKE_CURRENT_LIST_DIR}/last_word_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_coder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packed_outputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_coder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_front_coded.cpp
  ${CMAKE_CURRENT_LIST_DIR}/word_decisions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/held_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_rule_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gridlex_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gridlex_list_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unpack_pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unpack_word_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_crew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_lines.cpp)
find_package(Threads REQUIRED)
target_link_libraries(lexpak_passes PUBLIC lexpak_gridlex lexpak_dos_files lexpak_dos_video lexpak_textutil lexpak_cp437 lexpak_word_query
                                           lexpak_host_threads Threads::Threads)

lexpak_test(lexpak_progress_counter_test ${CMAKE_CURRENT_LIST_DIR}/progress_counter_test.cpp
            LIBS lexpak_passes lexpak_host_video)
lexpak_test(lexpak_line_word_test ${CMAKE_CURRENT_LIST_DIR}/line_word_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_last_word_scan_test ${CMAKE_CURRENT_LIST_DIR}/last_word_scan_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_worker_crew_test ${CMAKE_CURRENT_LIST_DIR}/worker_crew_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_line_coder_test ${CMAKE_CURRENT_LIST_DIR}/line_coder_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_held_words_test ${CMAKE_CURRENT_LIST_DIR}/held_words_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_word_decisions_test ${CMAKE_CURRENT_LIST_DIR}/word_decisions_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_set_coder_test ${CMAKE_CURRENT_LIST_DIR}/set_coder_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_record_decoder_test ${CMAKE_CURRENT_LIST_DIR}/record_decoder_test.cpp LIBS lexpak_passes)
lexpak_test(lexpak_gridlex_layout_test ${CMAKE_CURRENT_LIST_DIR}/gridlex_layout_test.cpp LIBS lexpak_passes)
# The passes on several workers against one, run on the machine's records as the driver runs them.
lexpak_test(lexpak_pack_workers_test ${CMAKE_CURRENT_LIST_DIR}/pack_workers_test.cpp
            LIBS lexpak_passes lexpak_testing lexpak_host_test_support lexpak_host_video)
lexpak_test(lexpak_unpack_workers_test ${CMAKE_CURRENT_LIST_DIR}/unpack_workers_test.cpp
            LIBS lexpak_passes lexpak_testing lexpak_host_test_support lexpak_host_video)
