#include "support/environment/ApplicationEnvironment.h"

#include <QApplication>

namespace {

// Every widget test program links this file; gtest takes ownership of the environment.
[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<QApplication>);

} // namespace
