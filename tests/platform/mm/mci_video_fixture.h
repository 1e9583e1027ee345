// The MCI video devices' tests: a top-level window with a child window to
// show videos in, the commands as the callers send them, and pixels of a
// window compared with ffmpeg's own decoding of a frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/mm/mci.h"
#include "platform/user/user.h"
#include "tests/platform/vfw/avi_files.h"
#include "tests/support/test_window.h"

namespace orv::test {

// Draws no picture of its own, so the video pixels found in a test window come from the device.
inline LRESULT CALLBACK VideoTestProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// The clock that notice times are compared with: a test notes it before a play and subtracts it
// from the notice's time.
inline DWORD VideoNow() { return orv::platform::Backend::Get().Now(); }

// The parts of an MM_MCINOTIFY message: the result code from wParam, the device id from lParam and
// the time the message was posted.
struct VideoNotice {
  WPARAM code = 0;
  LPARAM device = 0;
  DWORD time = 0;
};

// Each helper fills a zeroed parameter block and sends one MCI command. Plays name the child
// window as the receiver of notices, which Wait and Posted then take from the queue. Devices
// opened through Open are tracked, so a test may end or fail without closing them.
class MciVideoTest : public testing::Test {
 protected:
  void SetUp() override {
    top = MakeTestWindow("MCI_VIDEO_TOP", VideoTestProc, "video", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    child = MakeTestWindow("MCI_VIDEO_CHILD", VideoTestProc, "", WS_CHILD | WS_VISIBLE, 20, 10, 200, 150, top);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(child, nullptr);
  }

  void TearDown() override {
    // Devices close while their windows still exist. Destroying the top window then takes the
    // child with it.
    for (MCIDEVICEID id : opened) mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0);
    if (top) DestroyWindow(top);
    MSG msg;
    // Empties the queue, so that notices of these closings don't reach the next test.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // MCI_OPEN by the element's extension; 0 with *id, or the error.
  MCIERROR Open(const std::string& element, MCIDEVICEID* id, DWORD extra = 0, HWND parent = nullptr,
                DWORD style = 0) {
    // The animation block starts with the fields of the plain open block, so it serves both
    // devices; the parent and style count only with their flags in `extra`.
    MCI_ANIM_OPEN_PARMS open{};
    open.lpstrElementName = element.c_str();
    open.hWndParent = parent;
    open.dwStyle = style;
    MCIERROR error =
        mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT | extra, reinterpret_cast<DWORD_PTR>(&open));
    *id = open.wDeviceID;
    if (!error) opened.push_back(open.wDeviceID);
    return error;
  }

  MCIERROR Close(MCIDEVICEID id) {
    // Forgotten before the command is sent, so TearDown doesn't close the id a second time.
    std::erase(opened, id);
    return mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0);
  }

  MCIERROR TimeFormat(MCIDEVICEID id, DWORD format) {
    MCI_SET_PARMS set{};
    set.dwTimeFormat = format;
    return mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set));
  }

  // A failed query can look like a real 0; pass `error` to tell them apart.
  DWORD_PTR Status(MCIDEVICEID id, DWORD item, MCIERROR* error = nullptr) {
    MCI_STATUS_PARMS status{};
    status.dwItem = item;
    MCIERROR e = mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status));
    if (error) *error = e;
    return status.dwReturn;
  }

  // Sent without MCI_WAIT unless the caller adds it, so it returns while the video plays. `from`
  // and `to` count only with MCI_FROM and MCI_TO.
  MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD from = 0, DWORD to = 0) {
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(child);
    play.dwFrom = from;
    play.dwTo = to;
    return mciSendCommand(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
  }

  MCIERROR Seek(MCIDEVICEID id, DWORD to) {
    MCI_SEEK_PARMS seek{};
    seek.dwTo = to;
    return mciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
  }

  MCIERROR Simple(MCIDEVICEID id, UINT command, DWORD flags = MCI_WAIT) {
    MCI_GENERIC_PARMS generic{reinterpret_cast<DWORD_PTR>(child)};
    return mciSendCommand(id, command, flags, reinterpret_cast<DWORD_PTR>(&generic));
  }

  // A null window returns the device to its own. `show` counts only with MCI_DGV_WINDOW_STATE,
  // which the default flags leave out.
  MCIERROR Window(MCIDEVICEID id, HWND window, DWORD flags = MCI_DGV_WINDOW_HWND | MCI_WAIT, UINT show = SW_SHOW) {
    MCI_DGV_WINDOW_PARMS parms{};
    parms.hWnd = window;
    parms.nCmdShow = show;
    return mciSendCommand(id, MCI_WINDOW, flags, reinterpret_cast<DWORD_PTR>(&parms));
  }

  // The right and bottom of `r` are a width and a height, as they are in what Where returns.
  MCIERROR Put(MCIDEVICEID id, DWORD which, RECT r) {
    MCI_DGV_RECT_PARMS parms{};
    parms.rc = r;
    return mciSendCommand(id, MCI_PUT, which | MCI_DGV_RECT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
  }

  RECT Where(MCIDEVICEID id, DWORD which, MCIERROR* error = nullptr) {
    MCI_DGV_RECT_PARMS parms{};
    MCIERROR e = mciSendCommand(id, MCI_WHERE, which | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    if (error) *error = e;
    return parms.rc;
  }

  // Only when a notice is due: a headless wait with nothing pending ends
  // the run.
  VideoNotice Wait() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == MM_MCINOTIFY) return VideoNotice{msg.wParam, msg.lParam, msg.time};
      // Other messages are dispatched on the way, so windows go on painting during the wait.
      DispatchMessage(&msg);
    }
    ADD_FAILURE() << "no notice";
    return VideoNotice{};
  }

  std::vector<VideoNotice> Posted() {
    std::vector<VideoNotice> notices;
    MSG msg;
    // The filter leaves paints and other messages queued, and the call never waits.
    while (PeekMessage(&msg, nullptr, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE))
      notices.push_back(VideoNotice{msg.wParam, msg.lParam, msg.time});
    return notices;
  }

  // Paints whatever waits to be painted.
  void Pump() {
    // A notice that is already queued gets dispatched here too and is lost to Wait and Posted, so
    // pump before one is due.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  static COLORREF Pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
  }

  // How many of the frame's pixels differ by more than `tolerance` in a
  // channel from the window's, the frame drawn at (left, top) scaled by
  // `scale`; probes every `step` pixels.
  static int Mismatches(HWND window, const std::vector<uint8_t>& bgr, int width, int height, int left, int top,
                        int scale = 1, int step = 3, int tolerance = 0) {
    // No real count is negative, so a missing or wrongly sized frame can't pass for a match or for
    // a difference.
    if (bgr.size() != size_t(width) * height * 3) return -1;
    HDC dc = GetDC(window);
    int bad = 0;
    for (int y = 0; y < height; y += step) {
      for (int x = 0; x < width; x += step) {
        // Rows run from the top without padding, three bytes a pixel, blue first: in a frame 64
        // wide, pixel (3, 6) starts at (6 x 64 + 3) x 3 = 1161.
        const uint8_t* p = &bgr[(size_t(y) * width + x) * 3];
        // Of each scaled block only the top left pixel is read.
        COLORREF c = GetPixel(dc, left + x * scale, top + y * scale);
        int db = std::abs(int(GetBValue(c)) - p[0]), dg = std::abs(int(GetGValue(c)) - p[1]),
            dr = std::abs(int(GetRValue(c)) - p[2]);
        if (db > tolerance || dg > tolerance || dr > tolerance) ++bad;
      }
    }
    ReleaseDC(window, dc);
    return bad;
  }

  HWND top = nullptr;
  HWND child = nullptr;
  std::vector<MCIDEVICEID> opened;
};

}  // namespace orv::test
