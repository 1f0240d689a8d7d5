/*
 * Links the model and checks that a default AppState has four themes.
 */
#include "model/app_state.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { EXPECT_EQ(tolvane::AppState().themes.size(), 4); }
