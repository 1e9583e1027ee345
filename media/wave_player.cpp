/*
 * Streams a wave source to the wave-out device through a ring of headers. Play opens source and
 * device and fills the ring, and Start writes the filled buffers. From then on Refill, reached
 * from the done message and from the timed update, gives finished buffers back, fills and writes
 * new ones and tests for the end. A header with lpData set holds a lock on the source; one without
 * is free and carries WHDR_DONE, which lets FillBuffers take it.
 */
#include "media/wave_player.h"

#include <algorithm>

#include "media/notification_window.h"
#include "media/sound_manager.h"
#include "media/wave_source.h"
#include "platform/mm/mm.h"
#include "platform/mm/wave_format_check.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/time.h"

namespace {

ORVSoundManager* Manager() { return gORVApp ? gORVApp->GetSoundManager() : nullptr; }

void WaveError(int32_t code) {
  if (gORVApp) gORVApp->ThrowWaveError(code);
}

}  // namespace

ORVWavePlayer::ORVWavePlayer() : ORVWavePlayer(gORVApp ? gORVApp->GetUpdateController() : nullptr) {}

ORVWavePlayer::ORVWavePlayer(ORVUpdateController* updates) : ORVUpdateTarget(updates) {
  deviceCount = int32_t(waveOutGetNumDevs());
  if (waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof(caps)) != MMSYSERR_NOERROR) deviceCount = 0;
  if (deviceCount > 0) window = orv::media::MakeNotificationWindow(kWindowClass, WindowProc, this, false);
}

ORVWavePlayer::~ORVWavePlayer() {
  // Close still removes messages from the window, so the window goes last.
  if (open) Close();
  orv::media::DestroyNotificationWindow(window);
}

LRESULT CALLBACK ORVWavePlayer::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != MM_WOM_DONE) return DefWindowProc(hwnd, message, wParam, lParam);
  if (auto* player = static_cast<ORVWavePlayer*>(orv::media::NotificationWindowPlayer(hwnd))) player->OnBufferDone();
  return 0;
}

const WAVEFORMATEX& ORVWavePlayer::Format() const { return *source->GetFormat(); }

BOOL ORVWavePlayer::Play(ORVWaveSource* wave, int32_t loops, int32_t startMs, int32_t endMs) {
  if (open) Close();
  finished = FALSE;
  if (!wave || (endMs != -1 && endMs <= startMs)) return FALSE;
  if (!wave->Open()) return FALSE;
  const WAVEFORMATEX* format = wave->GetFormat();
  const uint32_t dataSize = wave->GetDataSize();
  // Bytes of a time, in 64 bits; a negative time lies before the data.
  auto bytesAt = [format](int32_t ms) { return int64_t(ms) * format->nAvgBytesPerSec / 1000; };
  // Every source's format is checked here: the ring divides by its fields.
  const bool playable = format && orv::platform::WaveFormatIsSound(*format);
  const int64_t start = playable ? bytesAt(startMs) : -1;
  if (start < 0 || start > int64_t(dataSize)) {
    wave->Close();
    return FALSE;
  }
  if (waveOutOpen(&device, WAVE_MAPPER, format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) !=
      MMSYSERR_NOERROR) {
    device = nullptr;
    wave->Close();
    return FALSE;
  }
  // The source is kept only once the device is open; a failed Play has already closed it and
  // leaves nothing for Close to undo.
  source = wave;
  open = TRUE;
  const uint32_t align = format->nBlockAlign;
  // Positions are cut down to whole blocks, so no read starts inside one. At 176400 bytes a second
  // with 4-byte blocks, 33 ms is byte 5821 and becomes 5820.
  startByte = uint32_t(start) / align * align;
  readPosition = startByte;
  endByte = dataSize;
  if (endMs != -1) endByte = uint32_t(std::min<int64_t>(bytesAt(endMs), dataSize)) / align * align;
  nextBuffer = 0;
  loopsLeft = loops;
  int32_t count = 0, bytes = 0;
  wave->GetBufferPlan(count, bytes);
  bufferCount = std::max(count, 1);
  // At least one block, so every buffer moves the read position on.
  bufferBytes = std::max(uint32_t(std::max(bytes, 0)) / align * align, align);
  headers.assign(size_t(bufferCount), WAVEHDR{});
  for (WAVEHDR& h : headers) h.dwFlags = WHDR_DONE;
  lockHandles.assign(size_t(bufferCount), -1);
  FillBuffers();
  return TRUE;
}

void ORVWavePlayer::Start() {
  if (!open || playing) return;
  if (ORVSoundManager* manager = Manager()) manager->NotifyWaveStarted();
  // The first pass filled the ring from buffer 0 on, in playing order.
  for (int32_t i = 0; i < bufferCount; ++i) {
    if (!headers[size_t(i)].lpData) continue;
    if (waveOutWrite(device, &headers[size_t(i)], sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
      WaveError(orv::waveerr::kWrite);
  }
  playing = TRUE;
  // This update also ends a play whose ring stayed empty: no buffer was written, so no done
  // message would come.
  ScheduleIn(0);
}

void ORVWavePlayer::Stop() { Halt(TRUE); }

void ORVWavePlayer::Halt(BOOL notify) {
  if (!open || !playing) return;
  // The order counts: the reset makes the device hand back its queued buffers, which can only then
  // be unprepared, and unpreparing needs the device still open.
  if (waveOutReset(device) != MMSYSERR_NOERROR) WaveError(orv::waveerr::kReset);
  if (notify)
    if (ORVSoundManager* manager = Manager()) manager->NotifyWaveStopped();
  for (int32_t i = 0; i < bufferCount; ++i) ReleaseBuffer(i);
  playing = FALSE;
  waveOutClose(device);
  device = nullptr;
  // The reset's done messages would refill a ring that is gone.
  MSG msg;
  if (window)
    while (PeekMessage(&msg, window, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
    }
}

void ORVWavePlayer::Close(BOOL notify) {
  if (playing) Halt(notify);
  // Opened but never started: the buffers are prepared, the device open.
  for (int32_t i = 0; i < bufferCount; ++i) ReleaseBuffer(i);
  if (device) {
    waveOutClose(device);
    device = nullptr;
  }
  // The source closes after the buffers are released, because releasing one unlocks it in the
  // source.
  if (source) source->Close();
  source = nullptr;
  FreeRing();
  open = FALSE;
}

void ORVWavePlayer::FreeRing() {
  headers.clear();
  lockHandles.clear();
  bufferCount = 0;
  nextBuffer = 0;
}

uint32_t ORVWavePlayer::GetPosition() {
  if (!open || !playing) return 0;
  MMTIME time{};
  time.wType = TIME_MS;
  if (waveOutGetPosition(device, &time, sizeof(time)) != MMSYSERR_NOERROR) return 0;
  const WAVEFORMATEX& f = Format();
  // The device may answer in another unit than the one asked for, so the type is read back. 88200
  // bytes at 176400 bytes a second are 500 ms.
  switch (time.wType) {
    case TIME_MS:
      return time.u.ms;
    case TIME_SAMPLES:
      return uint32_t(uint64_t(time.u.sample) * 1000 / f.nSamplesPerSec);
    case TIME_BYTES:
      return uint32_t(uint64_t(time.u.cb) * 1000 / f.nAvgBytesPerSec);
    default:
      return 0;
  }
}

// Goes round the ring at most once and stops at the first buffer that is still out or gets no
// data, so the buffers keep the order of the data. While Play runs, playing is still false and
// nothing is written.
void ORVWavePlayer::FillBuffers() {
  for (int32_t n = 0; n < bufferCount; ++n) {
    WAVEHDR& h = headers[size_t(nextBuffer)];
    if (!(h.dwFlags & WHDR_DONE) || !PrepareBuffer(nextBuffer)) return;
    if (playing && waveOutWrite(device, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) WaveError(orv::waveerr::kWrite);
    nextBuffer = (nextBuffer + 1) % bufferCount;
  }
}

BOOL ORVWavePlayer::PrepareBuffer(int32_t index) {
  // loopsLeft counts the repeats after the first pass, so 2 plays the range three times; -1 is
  // never counted down.
  if (readPosition >= endByte && loopsLeft != 0) {
    if (loopsLeft != -1) --loopsLeft;
    readPosition = startByte;
  }
  uint32_t length = std::min(bufferBytes, endByte > readPosition ? endByte - readPosition : 0);
  if (length == 0) return FALSE;
  const uint8_t* data = nullptr;
  const int32_t handle = source->Lock(readPosition, data, length);
  if (handle == -1 || length == 0) {
    if (handle != -1) source->Unlock(handle);
    // Data that cannot be read ends the sound here, so the end is reached.
    endByte = readPosition;
    loopsLeft = 0;
    return FALSE;
  }
  WAVEHDR& h = headers[size_t(index)];
  // Clearing the header also clears WHDR_DONE, so the buffer is not taken again before the device
  // has finished with it.
  h = WAVEHDR{};
  h.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(data));
  h.dwBufferLength = length;
  lockHandles[size_t(index)] = handle;
  if (waveOutPrepareHeader(device, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) WaveError(orv::waveerr::kPrepare);
  // Lock may have lent less than asked, so the position moves by the length that came.
  readPosition += length;
  return TRUE;
}

void ORVWavePlayer::ReleaseBuffer(int32_t index) {
  WAVEHDR& h = headers[size_t(index)];
  // A free buffer is skipped, which lets Close go over the ring again after Halt has emptied it.
  if (!h.lpData) return;
  if (waveOutUnprepareHeader(device, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) WaveError(orv::waveerr::kUnprepare);
  source->Unlock(lockHandles[size_t(index)]);
  lockHandles[size_t(index)] = -1;
  h.lpData = nullptr;
  h.dwBufferLength = 0;
  h.dwFlags |= WHDR_DONE;
}

void ORVWavePlayer::ReleaseDoneBuffers() {
  for (int32_t i = 0; i < bufferCount; ++i) {
    const WAVEHDR& h = headers[size_t(i)];
    if ((h.dwFlags & WHDR_DONE) && h.lpData) ReleaseBuffer(i);
  }
}

// The sound is over only when the range is read to its end and no buffer is still out.
void ORVWavePlayer::CheckEnd() {
  if (readPosition < endByte) return;
  for (const WAVEHDR& h : headers)
    if (h.lpData) return;
  Stop();
  finished = TRUE;
}

void ORVWavePlayer::Refill() {
  // Releasing first makes room for the filling, and the end is tested last, when it is known that
  // nothing more went in.
  ReleaseDoneBuffers();
  if (playing) FillBuffers();
  if (playing) CheckEnd();
}

void ORVWavePlayer::OnBufferDone() {
  if (open) Refill();
}

void ORVWavePlayer::Update(uint32_t* due) {
  if (open) Refill();
  // Refill may have stopped the sound, so playing is tested afresh. The next update is due after
  // one full buffer's playing time: 1766 bytes at 44100 bytes a second give 40 ms.
  if (playing)
    *due = orv::DueIn(timeGetTime(), uint32_t(uint64_t(bufferBytes) * 1000 / Format().nAvgBytesPerSec));
  else
    *due = ORVUpdateController::kNever;
}
