# The BMP loader, seeded with small files of every kind convert writes.
orv_fuzz_instrument(orv_orvfile)
orv_fuzz_instrument(orv_platform)
orv_fuzz_target(bmp_fuzz bmp_fuzz.cpp orv_orvfile orv_library orv_platform)
set(bmp_corpus ${CMAKE_CURRENT_BINARY_DIR}/bmp_fuzz_corpus)
orv_fuzz_seed(bmp_fuzz bmp_fuzz_seed sh -c
  "cd '${bmp_corpus}' && convert -size 13x7 -seed 5 plasma: src.png && \
   convert src.png -type Bilevel BMP3:one.bmp && \
   convert src.png -colors 16 -type Palette BMP3:four.bmp && \
   convert src.png -colors 60 -type Palette -compress None BMP3:eight.bmp && \
   convert src.png -colors 60 -type Palette -compress RLE BMP3:rle8.bmp && \
   convert src.png -define bmp:subtype=RGB555 BMP3:sixteen.bmp && \
   convert src.png -type TrueColor BMP3:deep.bmp && \
   convert src.png -alpha on -define bmp3:alpha=true BMP3:alpha.bmp && \
   convert src.png -colors 16 -type Palette BMP2:core.bmp && rm src.png")
