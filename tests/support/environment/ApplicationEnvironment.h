#pragma once

#include <gtest/gtest.h>

#include <memory>

// One Qt application object of the given kind for the whole test program, as Qt wants it:
// QApplication for widgets, QCoreApplication for sockets, timers and event loops.
template <typename Application>
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<Application>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    char name_[16] = "trelvik_tests";
    char* argv_[2] = {name_, nullptr};
    int argc_ = 1;
    std::unique_ptr<Application> application_;
};
