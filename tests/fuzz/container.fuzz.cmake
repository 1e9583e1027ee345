# The container reader, seeded with a well-formed publication from the writer.
orv_fuzz_instrument(orv_orvfile)
orv_fuzz_target(container_fuzz container_fuzz.cpp orv_orvfile)
orv_fuzz_seed(container_fuzz container_fuzz_seed
  orvwrite sample ${CMAKE_CURRENT_BINARY_DIR}/container_fuzz_corpus/sample.orv)
