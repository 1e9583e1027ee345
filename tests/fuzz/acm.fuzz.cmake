# The compression manager's decoders, seeded with ADPCM and PCM files that
# sox writes.
orv_fuzz_instrument(orv_platform)
orv_fuzz_target(acm_fuzz acm_fuzz.cpp orv_platform)
set(acm_corpus ${CMAKE_CURRENT_BINARY_DIR}/acm_fuzz_corpus)
orv_fuzz_seed(acm_fuzz acm_fuzz_seed sh -c
  "cd '${acm_corpus}' && \
   sox -n -r 8000 -c 1 -b 16 -e ima-adpcm ima1.wav synth 0.1 sine 440 && \
   sox -n -r 8000 -c 2 -b 16 -e ima-adpcm ima2.wav synth 0.1 sine 440 && \
   sox -n -r 8000 -c 1 -b 16 -e ms-adpcm ms1.wav synth 0.1 sine 440 && \
   sox -n -r 8000 -c 2 -b 16 -e ms-adpcm ms2.wav synth 0.1 sine 440 && \
   sox -n -r 8000 -c 2 -b 8 pcm8.wav synth 0.05 sine 440")
