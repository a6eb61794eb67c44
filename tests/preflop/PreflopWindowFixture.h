/*
 * Fixture for preflop window tests: SetUp checks the temporary folder, fills the hand tables and
 * opens the settings store; start() builds a fresh parentless window, and TearDown destroys that
 * window before closing the store.
 */
#pragma once

#include "model/cards/HandTables.h"
#include "model/settings/SettingsStore.h"
#include "preflop/PreflopWindow.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <gtest/gtest.h>

#include <memory>

// A preflop window in a fresh working folder and settings store, its dialogs answered by the
// scripted user interface.
class PreflopWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        InitHandTables();
        OpenSettingsStore();
    }
    void TearDown() override
    {
        window_.reset();
        CloseSettingsStore();
    }

    PreflopWindow& start()
    {
        // Destroys any earlier window before the next is built, so two windows never exist at
        // once.
        window_.reset();
        window_ = std::make_unique<PreflopWindow>(nullptr);
        return *window_;
    }

    template <typename T>
    T* named(const QString& name) const
    {
        T* widget = window_->findChild<T*>(name);
        // A missing child fails the test but still returns null.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;

private:
    std::unique_ptr<PreflopWindow> window_;
};
