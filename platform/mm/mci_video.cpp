#include "platform/mm/mci_video.h"

namespace orv::platform {
namespace {

// Not ready yet: every open fails.
class PendingVideoDevice : public MciDevice {
 public:
  MCIERROR Open(DWORD, const MCI_OPEN_PARMS&) override { return MCIERR_DEVICE_NOT_READY; }
  MCIERROR Command(UINT, DWORD, DWORD_PTR) override { return MCIERR_DEVICE_NOT_READY; }
  void Close() override {}
  bool Poll(DWORD) override { return false; }
  bool NextDue(DWORD*) const override { return false; }
};

}  // namespace

std::unique_ptr<MciDevice> MakeAviVideoDevice() { return std::make_unique<PendingVideoDevice>(); }
std::unique_ptr<MciDevice> MakeAnimationDevice() { return std::make_unique<PendingVideoDevice>(); }

}  // namespace orv::platform
