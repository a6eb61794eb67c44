#include "support/environment/ApplicationEnvironment.h"

#include <QCoreApplication>

namespace {

// Test programs without widgets that need an application link this file; gtest takes
// ownership of the environment.
[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<QCoreApplication>);

} // namespace
