// The wave channel's streamer: a ring of wave-out buffers filled from a wave
// source, handed to the device, taken back when done and refilled until the
// data and its loops are used up. Refills come from the device's done
// messages (to a hidden "ORVWAVE" window) and from the update controller,
// whichever is first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mm/wave_out.h"
#include "platform/types.h"
#include "runtime/update_controller.h"

class ORVWaveSource;

class ORVWavePlayer : public ORVUpdateTarget {
 public:
  // The class of the notification window.
  static constexpr const char* kWindowClass = "ORVWAVE";

  // With the application's update controller.
  ORVWavePlayer();
  explicit ORVWavePlayer(ORVUpdateController* controller);
  ~ORVWavePlayer() override;
  ORVWavePlayer(const ORVWavePlayer&) = delete;
  ORVWavePlayer& operator=(const ORVWavePlayer&) = delete;

  // Opens the device on the source and fills the ring, from `startMs` to
  // `endMs` (-1: the end), `loops` more times (-1: endless); nothing is
  // written before Start. The source stays the caller's.
  BOOL Play(ORVWaveSource* source, int32_t loops, int32_t startMs, int32_t endMs);
  void Start();
  // Resets and closes the device; the source stays open until Close.
  void Stop();
  // Stop when playing, close the source. Without `notify` no stopped
  // notice is sent (the source is going away).
  void Close(BOOL notify = TRUE);
  // Milliseconds played since this play started; 0 unless playing.
  uint32_t GetPosition();
  void Update(uint32_t* due) override;

  BOOL IsOpen() const { return open; }
  BOOL IsPlaying() const { return playing; }
  // The data and all loops were played to the end.
  BOOL IsFinished() const { return finished; }
  ORVWaveSource* GetSource() const { return source; }
  int32_t GetDeviceCount() const { return deviceCount; }
  HWND GetWindow() const { return window; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnBufferDone();
  void Refill();
  void FillBuffers();
  BOOL PrepareBuffer(int32_t index);
  void ReleaseBuffer(int32_t index);
  void ReleaseDoneBuffers();
  void CheckEnd();
  void FreeRing();
  void Halt(BOOL notify);
  const WAVEFORMATEX& Format() const;

  ORVWaveSource* source = nullptr;
  WAVEOUTCAPS caps{};
  int32_t deviceCount = 0;
  HWAVEOUT device = nullptr;
  BOOL open = FALSE;
  BOOL playing = FALSE;
  int32_t loopsLeft = 0;
  std::vector<WAVEHDR> headers;
  std::vector<int32_t> lockHandles;
  int32_t bufferCount = 0;
  uint32_t bufferBytes = 0;
  int32_t nextBuffer = 0;
  HWND window = nullptr;
  uint32_t startByte = 0;
  uint32_t readPosition = 0;
  uint32_t endByte = 0;
  BOOL finished = FALSE;
};
