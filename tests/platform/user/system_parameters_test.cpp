/*
 * Queries and sets system parameters, checking both the returned success and what is left in the
 * caller's variable.
 */
#include <gtest/gtest.h>

#include "platform/user/user.h"

namespace {

TEST(SystemParameters, KeyboardSpeedAndFontSmoothing) {
  // Starts away from 31, so a call that succeeds without writing is caught.
  DWORD speed = 99;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, &speed, 0));
  EXPECT_EQ(speed, 31u);  // the platform's default, the fastest repeat

  BOOL smoothing = TRUE;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
  EXPECT_FALSE(smoothing);
  // Switching it on is accepted, but text stays monochrome: still off.
  EXPECT_TRUE(SystemParametersInfo(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0));
  // Set back to TRUE, or the FALSE left by the first query would pass even if this one wrote
  // nothing.
  smoothing = TRUE;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
  EXPECT_FALSE(smoothing);
  EXPECT_TRUE(SystemParametersInfo(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0));
}

TEST(SystemParameters, NoPlaceForTheAnswerOrAnUnknownParameterFails) {
  EXPECT_FALSE(SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, nullptr, 0));
  // A failed call must leave the caller's variable alone, so 7 has to survive.
  DWORD v = 7;
  EXPECT_FALSE(SystemParametersInfo(0xFFFF, 0, &v, 0));
  EXPECT_EQ(v, 7u);
}

}  // namespace
