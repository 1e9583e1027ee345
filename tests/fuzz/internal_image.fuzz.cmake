# The internal picture reader, seeded with pictures of every depth and an
# animation from the writer's encoder.
orv_fuzz_instrument(orv_orvfile)
orv_fuzz_instrument(orv_platform)
add_library(orv_internal_image_fuzzed STATIC ${CMAKE_SOURCE_DIR}/graphics/internal_image_reader.cpp
                                              ${CMAKE_SOURCE_DIR}/graphics/dib.cpp)
target_include_directories(orv_internal_image_fuzzed PUBLIC ${CMAKE_SOURCE_DIR})
orv_fuzz_instrument(orv_internal_image_fuzzed)
orv_fuzz_target(internal_image_fuzz internal_image_fuzz.cpp orv_internal_image_fuzzed orv_orvfile orv_library
                orv_platform)
add_executable(internal_image_seed ${CMAKE_CURRENT_SOURCE_DIR}/internal_image_seed.cpp)
target_link_libraries(internal_image_seed PRIVATE orv_writer)
add_dependencies(fuzzers internal_image_seed)
orv_fuzz_seed(internal_image_fuzz internal_image_fuzz_seed
  internal_image_seed ${CMAKE_CURRENT_BINARY_DIR}/internal_image_fuzz_corpus)
