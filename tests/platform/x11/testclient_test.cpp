// The tests' own X client: a key it cannot type ends the test instead of
// typing nothing, which a check that a key never arrives would take for a pass.
#include <gtest/gtest.h>

#include "xserver.h"

namespace {

// Forked at the statement (the default style), so the child starts no X
// server of its own that its abort would leave behind.
TEST(TestClientDeathTest, AKeyTheMapLacksEndsTheTestRatherThanTypingNothing) {
    auto server = xtest::XServer::start({.windowManager = false});
    ASSERT_TRUE(server);
    xtest::Client client(server->display());
    // Each on a connection of its own, which the parent's never shares.
    const std::string display = server->display();
    EXPECT_DEATH(xtest::Client(display).key("ctrl+shift+Cyrillic_ef"), "no key types \"Cyrillic_ef\"");
    EXPECT_DEATH(xtest::Client(display).key("ctrl+shift+notakey"), "no key types \"notakey\"");
    // Keys the map has still go through.
    client.key("ctrl+shift+c");
}

}  // namespace
