# The text object's property record, seeded with a plain record and a full
# one from the writer.
orv_fuzz_instrument(orv_text)
orv_fuzz_target(text_record_fuzz text_record_fuzz.cpp orv_text orv_writer)
add_executable(text_record_seed ${CMAKE_CURRENT_SOURCE_DIR}/text_record_seed.cpp)
target_link_libraries(text_record_seed PRIVATE orv_writer)
add_dependencies(fuzzers text_record_seed)
orv_fuzz_seed(text_record_fuzz text_record_fuzz_seed
  text_record_seed ${CMAKE_CURRENT_BINARY_DIR}/text_record_fuzz_corpus)
# Undefined behaviour fails the run, as a crash does.
set_tests_properties(text_record_fuzz PROPERTIES ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
