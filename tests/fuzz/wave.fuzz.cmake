# The WAVE chunk reader, seeded with small files of each kind sox writes.
orv_fuzz_instrument(orv_media)
orv_fuzz_target(wave_fuzz wave_fuzz.cpp orv_player_all)
set(wave_corpus ${CMAKE_CURRENT_BINARY_DIR}/wave_fuzz_corpus)
orv_fuzz_seed(wave_fuzz wave_fuzz_seed sh -c
  "cd '${wave_corpus}' && sox -n -r 8000 -c 1 -b 8 -e unsigned-integer u8.wav synth 0.05 sine 440 && \
   sox -n -r 11025 -c 2 -b 16 s16.wav synth 0.05 sine 440 && \
   sox -n -r 8000 -c 1 -e ima-adpcm ima.wav synth 0.05 sine 440 && \
   sox -n -r 8000 -c 2 -e ms-adpcm ms.wav synth 0.05 sine 440")
