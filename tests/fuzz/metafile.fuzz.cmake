# The metafile player, seeded with the drawing program's two metafiles.
orv_fuzz_instrument(orv_platform)
orv_fuzz_target(metafile_fuzz metafile_fuzz.cpp orv_platform)
orv_fuzz_seed(metafile_fuzz metafile_fuzz_seed
  ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/platform/gdi/data/shapes.wmf
  ${CMAKE_SOURCE_DIR}/tests/platform/gdi/data/shapes.emf ${CMAKE_CURRENT_BINARY_DIR}/metafile_fuzz_corpus/)
