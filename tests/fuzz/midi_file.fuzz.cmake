# The MIDI-file reader and the sequencer's walk over what it read, seeded
# with files of the writer: both formats, tempo changes, SMPTE timing, RMID.
add_library(orv_midi_file_fuzzed STATIC ${CMAKE_SOURCE_DIR}/platform/mm/midi_file.cpp
                                         ${CMAKE_SOURCE_DIR}/platform/mm/midi_sequencer.cpp)
target_include_directories(orv_midi_file_fuzzed PUBLIC ${CMAKE_SOURCE_DIR})
orv_fuzz_instrument(orv_midi_file_fuzzed)
orv_fuzz_target(midi_file_fuzz midi_file_fuzz.cpp orv_midi_file_fuzzed)
add_executable(midi_file_seed ${CMAKE_CURRENT_SOURCE_DIR}/midi_file_seed.cpp)
target_link_libraries(midi_file_seed PRIVATE orv_writer)
add_dependencies(fuzzers midi_file_seed)
orv_fuzz_seed(midi_file_fuzz midi_file_fuzz_seed
  midi_file_seed ${CMAKE_CURRENT_BINARY_DIR}/midi_file_fuzz_corpus)
