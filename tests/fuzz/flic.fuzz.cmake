# The FLIC decoder, seeded with the shared animations (which need a longer
# input than the other targets) and small files of every chunk type.
add_library(orv_flic_fuzzed STATIC ${CMAKE_SOURCE_DIR}/media/flic.cpp ${CMAKE_SOURCE_DIR}/graphics/dib.cpp)
target_include_directories(orv_flic_fuzzed PUBLIC ${CMAKE_SOURCE_DIR})
orv_fuzz_instrument(orv_flic_fuzzed)
set(flic_fuzz_max_len 1048576)
orv_fuzz_target(flic_fuzz flic_fuzz.cpp orv_flic_fuzzed orv_platform)
add_executable(flic_seed ${CMAKE_CURRENT_SOURCE_DIR}/flic_seed.cpp)
target_include_directories(flic_seed PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(fuzzers flic_seed)
set(flic_corpus ${CMAKE_CURRENT_BINARY_DIR}/flic_fuzz_corpus)
orv_fuzz_seed(flic_fuzz flic_fuzz_seed sh -c
  "cp '${CMAKE_SOURCE_DIR}/../shared/media/flic/'* '${flic_corpus}/' && chmod u+w '${flic_corpus}/'* && \
   '$<TARGET_FILE:flic_seed>' '${flic_corpus}'")
