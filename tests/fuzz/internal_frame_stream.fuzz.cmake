# The internal frame stream as the video object plays it, seeded like the
# internal picture reader.
add_library(orv_internal_frame_stream_fuzzed STATIC ${CMAKE_SOURCE_DIR}/media/internal_video_stream.cpp
                                                    ${CMAKE_SOURCE_DIR}/graphics/internal_image_reader.cpp
                                                    ${CMAKE_SOURCE_DIR}/graphics/dib.cpp)
target_include_directories(orv_internal_frame_stream_fuzzed PUBLIC ${CMAKE_SOURCE_DIR})
orv_fuzz_instrument(orv_internal_frame_stream_fuzzed)
orv_fuzz_instrument(orv_orvfile)
orv_fuzz_instrument(orv_platform)
orv_fuzz_target(internal_frame_stream_fuzz internal_frame_stream_fuzz.cpp orv_internal_frame_stream_fuzzed orv_orvfile
                orv_library orv_platform)
add_dependencies(internal_frame_stream_fuzz internal_image_seed)
orv_fuzz_seed(internal_frame_stream_fuzz internal_frame_stream_fuzz_seed
  $<TARGET_FILE:internal_image_seed> ${CMAKE_CURRENT_BINARY_DIR}/internal_frame_stream_fuzz_corpus)
