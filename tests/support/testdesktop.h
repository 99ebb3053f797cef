// A fixture for tests that work the headless desktop: an anchor block and a
// message queue for the test's thread, and a clean desktop afterwards.
#pragma once

#include <gtest/gtest.h>

#include "pm.h"
#include "pm/driver.h"

namespace testsupport {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pm::driver::resetDesktop();
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
    }
    void TearDown() override {
        pm::driver::resetDesktop();
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
};

}  // namespace testsupport
