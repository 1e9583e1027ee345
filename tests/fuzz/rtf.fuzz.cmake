# The RTF reader, seeded with the word processor's file, pandoc's RTF and
# the writer's own.
orv_fuzz_instrument(orv_text)
orv_fuzz_target(rtf_fuzz rtf_fuzz.cpp orv_text)
set(rtf_corpus ${CMAKE_CURRENT_BINARY_DIR}/rtf_fuzz_corpus)
orv_fuzz_seed(rtf_fuzz rtf_fuzz_seed sh -c
  "cd '${rtf_corpus}' && cp '${CMAKE_SOURCE_DIR}/tests/text/data/styled.rtf' . && \
   printf '# Head\\n\\nPlain **bold** *it* [u]{.underline} `c`\\n\\n- a\\n- b\\n\\n> q\\n' | pandoc -s -t rtf -o pandoc.rtf && \
   printf '{\\\\rtf1\\\\ansi\\\\deff0\\n{\\\\fonttbl{\\\\f0 Arial\\073}}\\n{\\\\colortbl\\\\red0\\\\green0\\\\blue0\\073\\\\red255\\\\green0\\\\blue0\\073}\\n\\\\plain\\\\b\\\\cf1\\\\f0\\\\fs24\\\\id3 \\\\pard\\\\qc\\\\sl-300\\\\li150\\\\fi-60\\\\tqr\\\\tx1500\\\\bullet x\\\\tab y\\\\par z}' > writer.rtf")
