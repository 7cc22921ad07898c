// Hands the frame the account library's screens (the mine tab's root and the
// sign-in container). The program and the tests that boot the application
// call it before the application launches.
#pragma once

void installAccountScreens();
