// Reads back a printed PDF with poppler's tools: its page count and size,
// and a page rendered as RGB pixels to probe colours.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orv::test {

// Makes a path one literal shell word, for the command lines that both PDF readers below hand to
// the shell. Inside single quotes only the quote itself is special, so it closes the string, adds
// an escaped quote and reopens: it's becomes 'it'\''s'.
inline std::string Quoted(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Gives what the command wrote to standard output, or an empty string if the pipe cannot be
// opened. The exit status is dropped, so callers judge by the text.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

struct PdfInfo {
  int pages = -1;  // -1: not a PDF pdfinfo can read
  double width = 0, height = 0;  // points, of the first page
};

inline PdfInfo ReadPdfInfo(const std::string& path) {
  PdfInfo info;
  std::istringstream lines(CommandOutput("pdfinfo " + Quoted(path) + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    // rfind from position 0 tests for a prefix; the 6 skips "Pages:" and atoi passes over the
    // padding. Without such a line, pages stays -1.
    if (line.rfind("Pages:", 0) == 0) info.pages = std::atoi(line.c_str() + 6);
    if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str() + 10, "%lf x %lf", &info.width, &info.height);
  }
  return info;
}

// One page rendered at `dpi` (pdftoppm), pixels as 0xRRGGBB.
struct RenderedPage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Rows run from the top without padding: at width 255, (60, 40) is index 40 * 255 + 60 = 10260.
  // Nothing checks the range, so test the size first.
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Failure of the tool or an unexpected header gives a page of width 0 and no pixels.
inline RenderedPage RenderPdfPage(const std::string& path, int page, int dpi, const std::string& scratch) {
  RenderedPage r;
  std::string out = scratch + "/render";
  // Equal -f and -l pick the single page, and -singlefile keeps the page number out of the name,
  // giving render.ppm.
  std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                        std::to_string(page) + " -singlefile " + Quoted(path) + " " + Quoted(out) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return r;
  std::ifstream in(out + ".ppm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> r.width >> r.height >> maxval;
  // Exactly one whitespace byte separates the header from the pixels, and >> leaves it unread;
  // kept, it would shift every channel by one.
  in.get();
  // Only binary RGB with one byte a channel fits the three-byte unpacking below.
  if (magic != "P6" || maxval != 255 || r.width <= 0 || r.height <= 0) return RenderedPage{};
  std::vector<unsigned char> bytes(size_t(r.width) * size_t(r.height) * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  r.pixels.resize(size_t(r.width) * size_t(r.height));
  for (size_t i = 0; i < r.pixels.size(); ++i)
    r.pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  std::remove((out + ".ppm").c_str());
  return r;
}

}  // namespace orv::test
