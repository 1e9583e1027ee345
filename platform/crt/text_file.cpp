/*
 * Opens files by Windows path as stdio streams. Binary streams wrap the descriptor directly, while
 * text streams go through fopencookie to the Text functions, which translate line ends over a
 * TextFile. Reading ahead leaves the descriptor in front of what the stream has consumed, so
 * writing and seeking must allow for the unread bytes and then discard them.
 */
#include "platform/crt/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/crt/write_all.h"
#include "platform/shell/file_io.h"
#include "platform/shell/paths.h"

namespace {

// The state behind a text-mode stream.
struct TextFile {
  int fd = -1;
  unsigned char raw[4096];
  // The bytes from rawPos up to rawLen are read but not yet delivered; the descriptor's offset
  // lies just behind them.
  size_t rawPos = 0;
  size_t rawLen = 0;
  bool rawEnd = false;  // the descriptor reported its end
  bool ended = false;   // a Ctrl-Z was read
};

// Moves unread bytes to the front and adds the result of one successful read. Callers have at most
// one unread byte, a CR, so there is room for more.
bool Fill(TextFile* t) {
  if (t->rawPos < t->rawLen) {
    std::memmove(t->raw, t->raw + t->rawPos, t->rawLen - t->rawPos);
    t->rawLen -= t->rawPos;
  } else {
    t->rawLen = 0;
  }
  t->rawPos = 0;
  while (t->rawLen < sizeof t->raw) {
    ssize_t r = read(t->fd, t->raw + t->rawLen, sizeof t->raw - t->rawLen);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      t->rawEnd = true;
      break;
    }
    t->rawLen += static_cast<size_t>(r);
    break;
  }
  return true;
}

ssize_t TextRead(void* cookie, char* out, size_t size) {
  TextFile* t = static_cast<TextFile*>(cookie);
  size_t n = 0;
  while (n < size && !t->ended) {
    if (t->rawPos == t->rawLen) {
      if (t->rawEnd) break;
      // Output already translated is returned first; -1 is answered only when there is none.
      if (!Fill(t)) return n ? static_cast<ssize_t>(n) : -1;
      continue;
    }
    unsigned char c = t->raw[t->rawPos];
    if (c == 0x1A) {
      // The Ctrl-Z is not consumed, and the flag makes further reads answer 0 until a write or a
      // successful seek clears it.
      t->ended = true;
      break;
    }
    if (c == '\r') {
      // A CR at the end of the buffer needs the next byte to decide.
      if (t->rawPos + 1 == t->rawLen && !t->rawEnd) {
        // The CR moves to the front and is examined again, now with its successor or with rawEnd
        // set. A CR and LF split across two reads thus still become one LF.
        if (!Fill(t)) return n ? static_cast<ssize_t>(n) : -1;
        continue;
      }
      // A CR without an LF behind it falls through and is delivered as it is.
      if (t->rawPos + 1 < t->rawLen && t->raw[t->rawPos + 1] == '\n') {
        out[n++] = '\n';
        t->rawPos += 2;
        continue;
      }
    }
    out[n++] = static_cast<char>(c);
    ++t->rawPos;
  }
  return static_cast<ssize_t>(n);
}

ssize_t TextWrite(void* cookie, const char* in, size_t size) {
  TextFile* t = static_cast<TextFile*>(cookie);
  // Pending read-ahead belongs to the old position.
  if (t->rawPos < t->rawLen) {
    // With 4096 bytes read and 100 consumed, this steps back 3996 bytes.
    lseek(t->fd, -static_cast<off_t>(t->rawLen - t->rawPos), SEEK_CUR);
  }
  t->rawPos = t->rawLen = 0;
  t->rawEnd = t->ended = false;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (in[i] != '\n') continue;
    if (!orv::crt::WriteAll(t->fd, in + start, i - start) || !orv::crt::WriteAll(t->fd, "\r\n", 2)) return -1;
    start = i + 1;
  }
  if (!orv::crt::WriteAll(t->fd, in + start, size - start)) return -1;
  // Counts the caller's bytes; the added carriage returns are left out, as the stream knows
  // nothing of them.
  return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
  TextFile* t = static_cast<TextFile*>(cookie);
  off_t unread = static_cast<off_t>(t->rawLen - t->rawPos);
  off_t at;
  if (whence == SEEK_CUR) {
    // A relative seek starts from the reader's position: with 50 bytes unread, an offset of 10
    // moves the descriptor by -40.
    at = lseek(t->fd, static_cast<off_t>(*offset) - unread, SEEK_CUR);
  } else {
    at = lseek(t->fd, static_cast<off_t>(*offset), whence);
  }
  // A failed seek keeps the read-ahead and the end flags, as the descriptor has not moved.
  if (at < 0) return -1;
  t->rawPos = t->rawLen = 0;
  t->rawEnd = t->ended = false;
  *offset = at;
  return 0;
}

int TextClose(void* cookie) {
  TextFile* t = static_cast<TextFile*>(cookie);
  int r = close(t->fd);
  delete t;
  return r;
}

}  // namespace

namespace orv::crt {

namespace {

// The first letter of mode picks the flags, and "+" and "b" are looked for anywhere in it; a "t"
// changes nothing. The stream takes over the descriptor once it exists.
FILE* Open(const char* path, const char* mode, int extraFlags, mode_t permissions) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string host;
  if (!orv::platform::MapPath(path, &host)) {
    errno = ENOENT;
    return nullptr;
  }
  bool plus = std::strchr(mode, '+') != nullptr;
  bool binary = std::strchr(mode, 'b') != nullptr;
  int flags;
  std::string hostMode;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; hostMode = plus ? "r+" : "r"; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; hostMode = plus ? "w+" : "w"; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; hostMode = plus ? "a+" : "a"; break;
    default: errno = EINVAL; return nullptr;
  }
  int fd = orv::platform::OpenRegularFile(host, flags | extraFlags, permissions);
  if (fd < 0) return nullptr;

  if (binary) {
    FILE* f = fdopen(fd, hostMode.c_str());
    if (!f) close(fd);
    return f;
  }
  TextFile* t = new TextFile;
  t->fd = fd;
  cookie_io_functions_t io = {TextRead, TextWrite, TextSeek, TextClose};
  FILE* f = fopencookie(t, hostMode.c_str(), io);
  // Without a stream TextClose will not run, so the descriptor and the state are released here.
  if (!f) {
    close(fd);
    delete t;
  }
  return f;
}

}  // namespace

FILE* fopen(const char* path, const char* mode) { return Open(path, mode, 0, 0666); }

FILE* fopen_private(const char* path, const char* mode) { return Open(path, mode, O_NOFOLLOW, 0600); }

}  // namespace orv::crt
